// Weighted draws: each entry is drawn with a chance in proportion to its weight. The collectible lottery
// stands on this.
#pragma once

#include <any>
#include <optional>
#include <span>

namespace qz::Rate {

struct LotData {
    LotData(float rate, std::any data = {}) : rate(rate), data(std::move(data)) {}

    float rate = 0;              // the weight; 0 is never drawn
    std::any data;               // the caller's payload, found again through the drawn index
    float comulativeWeight = 0;  // the running sum of the weights up to this entry, written by each draw
};

// The drawn index, or nothing (logged) when no entry has a weight: the caller then draws nothing and
// charges nothing. Draws from the shared random generator.
std::optional<int> Lottery(std::span<LotData> datas);

// The same draw for a given point r in [0, total weight]. Each entry owns the interval from the previous
// running sum to its own; a point on a boundary may go to either neighbour, and one that lands on a
// zero-weight entry goes to the nearest earlier entry with a weight, or else to the first one.
std::optional<int> LotteryAt(std::span<LotData> datas, float r);

}  // namespace qz::Rate
