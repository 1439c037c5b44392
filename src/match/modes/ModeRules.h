// What the modes share beyond their base: the wording of an eaten piece's label, the time text, the
// achievements they report, the sounds they play and the shuffle of their order lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "match/MatchServices.h"
#include "match/meat/Meat.h"
#include "match/modes/GameControllerBase.h"

namespace qz::ModeRules {

// a + b, kept within 0 and the largest int.
inline int NonNegativeSum(int a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, 0, INT32_MAX));
}

// "+ 30" for a positive score, "0" or "-10" otherwise.
std::string AddText(int add);
// Burnt is negative, perfect is perfect, the rest common.
ScoreType AddType(Meat::Grade grade);
// A whole number with thousands separated: 2,500.
std::string Thousands(int64_t value);

void SetAchievement(const std::string& key, bool withStore);
void StoreStats();

// Each entry gets a random key from 0 up to the largest int; the entries are sorted by key.
template <typename T>
std::vector<T> Shuffled(const std::vector<T>& entries);
std::vector<int> RandomKeys(size_t count);

template <typename T>
std::vector<T> Shuffled(const std::vector<T>& entries) {
    const std::vector<int> keys = RandomKeys(entries.size());
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; });
    std::vector<T> out;
    out.reserve(entries.size());
    for (size_t i : order) out.push_back(entries[i]);
    return out;
}

}  // namespace qz::ModeRules
