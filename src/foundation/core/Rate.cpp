#include "foundation/core/Rate.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace qz::Rate {
namespace {

// Running sums into every entry; the total, or nothing when no entry carries a weight.
std::optional<float> Accumulate(std::span<LotData> datas) {
    float total = 0;
    bool weighted = false;
    for (LotData& entry : datas) {
        total += entry.rate;
        entry.comulativeWeight = total;
        weighted = weighted || entry.rate != 0;
    }
    if (!weighted) {
        engine::Log::Warning("[Rate] Lottery over {} entries, none of them with a weight: nothing is drawn",
                             datas.size());
        return std::nullopt;
    }
    return total;
}

int FirstWeighted(std::span<const LotData> datas) {
    for (size_t i = 0; i < datas.size(); ++i)
        if (datas[i].rate != 0) return static_cast<int>(i);
    return 0;  // not reached: callers have checked that one exists
}

int Search(std::span<const LotData> datas, float r) {
    int lo = 0, hi = static_cast<int>(datas.size()) - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (r > datas[mid].comulativeWeight) {
            lo = mid + 1;
            continue;
        }
        float prev = mid >= 1 ? datas[mid - 1].comulativeWeight : 0;
        hi = mid;
        if (r < prev) continue;
        // A zero-weight entry hands the draw back to the nearest earlier one that has a weight.
        for (int i = mid; i >= 0; --i)
            if (datas[i].rate != 0) return i;
        return FirstWeighted(datas);
    }
    return hi;
}

}  // namespace

std::optional<int> LotteryAt(std::span<LotData> datas, float r) {
    if (!Accumulate(datas)) return std::nullopt;
    return Search(datas, r);
}

std::optional<int> Lottery(std::span<LotData> datas) {
    std::optional<float> total = Accumulate(datas);
    if (!total) return std::nullopt;
    return Search(datas, engine::Random::Shared().Range(0.0f, *total));
}

}  // namespace qz::Rate
