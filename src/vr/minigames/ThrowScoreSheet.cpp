/*
 * Collects one series of throws and refuses those beyond its limit.
 */
#include "vr/minigames/ThrowScoreSheet.h"

namespace qz::vr {

bool ThrowScoreSheet::Add(std::string label, int points, bool highlight) {
    if (IsComplete()) return false;
    entries.push_back({std::move(label), points, highlight});
    total += points;
    // A broken-off series never sets the best.
    if (IsComplete() && total > best) best = total;
    return true;
}

void ThrowScoreSheet::Reset() {
    entries.clear();
    total = 0;
}

}  // namespace qz::vr
