/*
 * Follows the score of a throwing challenge and times the pause between the end of the series and
 * the result.
 */
#include "vr/minigames/ThrowChallengeController.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"

namespace qz::vr {

using namespace engine;

void ThrowChallengeController::FollowSheet(const ThrowScoreSheet* sheet, int points) {
    score = sheet ? sheet->Total() : std::max(0, score + points);
}

void ThrowChallengeController::ShowScore(Label* text) const {
    if (text) text->SetText(std::to_string(score));
}

void ThrowChallengeController::MarkFinished() {
    if (completedAt < 0) completedAt = Time::SinceStart();
}

bool ThrowChallengeController::FinishDelayPassed() const {
    // A series finished at 10.0 s passes from 12.5 s on; before MarkFinished it is false.
    return IsFinished() && Time::SinceStart() - completedAt >= FinishDelay;
}

}  // namespace qz::vr
