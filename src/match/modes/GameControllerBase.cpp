/*
 * Holds the bookkeeping shared by the modes: it resets the counters, counts ten-second periods and
 * turns a piece's cut and grade into meat points.
 */
#include "match/modes/GameControllerBase.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/MathUtil.h"
#include "match/MatchServices.h"

namespace qz {

void GameControllerBase::Initialize() {
    score = perfect_count = time_check = done_count = eat_count = meat_point = 0;
    time_checker = 0.0f;
}

void GameControllerBase::UpdateGame() {
    time_checker += MatchServices::DeltaTime();
    if (time_checker >= 10.0f) {
        time_check = Increment(time_check);
        // Subtracting keeps the remainder, so 10.02 seconds carries 0.02 into the next period.
        time_checker -= 10.0f;
    }
}

void GameControllerBase::AddMeatPoint(int type, Meat::Grade grade) {
    // The base is cut to a whole number before the grade's factor applies.
    int base = 0;
    // Cuts 1 to 5 read rows 100 to 104. Any other cut has a base of 0 and earns nothing.
    if (type >= 1 && type <= 5)
        base = static_cast<int>(std::trunc(MatchServices::CommonData(99 + type).value_or(0)));
    int row = -1;
    switch (grade) {
        case Meat::Grade::Grade_Raw: row = 111; break;
        case Meat::Grade::Grade_Rare: row = 112; break;
        case Meat::Grade::Grade_OK: row = 113; break;
        case Meat::Grade::Grade_Perfect: row = 114; break;
        case Meat::Grade::Grade_Burn: row = 110; break;
    }
    int points = base;
    if (row >= 0) {
        const float factor = MatchServices::CommonData(row).value_or(0);
        points = MathUtil::RoundToIntAwayFromZero(static_cast<float>(base) * factor);
    }
    // Summed in 64 bits so that the addition can't overflow before the clamp.
    const int64_t total = static_cast<int64_t>(meat_point) + points;
    meat_point = static_cast<int>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

}  // namespace qz
