/*
 * Measures how long the player takes to fill the score up to MAX_SCORE. UpdateGame adds each
 * frame's time to the timer, AddScore raises the score until IsGameOver sees the target, and
 * GetResult returns the time instead of the points, so a smaller result is better.
 */
#include "match/modes/GameController_TimeAttack.h"

#include <algorithm>
#include <cmath>

#include "match/MatchServices.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"
#include "shell/util/GameUtils.h"

namespace qz {

void GameController_TimeAttack::Initialize() {
    GameControllerBase::Initialize();
    // Must be built before RefreshScore, which appends it to the score text.
    MAX_SCORE_STR = ModeRules::Thousands(MAX_SCORE);
    RefreshScore();
    if (uiParam.textTimer) uiParam.textTimer->SetText("0");
    timer = 0;
}

void GameController_TimeAttack::RefreshScore() {
    if (uiParam.textScore) uiParam.textScore->SetText(ModeRules::Thousands(score) + "/" + MAX_SCORE_STR);
}

void GameController_TimeAttack::UpdateGame() {
    timer += MatchServices::DeltaTime();
    if (uiParam.textTimer) uiParam.textTimer->SetText(GameUtils::TimeToString(timer));
    GameControllerBase::UpdateGame();
}

void GameController_TimeAttack::AddScore(int type, Meat::Grade grade, int add, int, int) {
    eat_count = Increment(eat_count);
    std::string text = ModeRules::AddText(add);
    ScoreType labelType = ScoreType::Common;
    switch (grade) {
        case Meat::Grade::Grade_Raw:
        case Meat::Grade::Grade_Burn:
            // Just the label changes here. Whether the score moves depends on the sign of add
            // below, not on the grade.
            text = "Ewww";
            labelType = ScoreType::Negative;
            break;
        case Meat::Grade::Grade_Perfect:
            perfect_count = Increment(perfect_count);
            labelType = ScoreType::Perfect;
            break;
        default: break;
    }
    // A negative add is skipped, so progress is not lost. The sum is capped at the target: 2,450
    // plus 100 shows 2,500.
    if (add >= 0) {
        score = std::min(ModeRules::NonNegativeSum(score, add), MAX_SCORE);
        RefreshScore();
    }
    AddMeatPoint(type, grade);
    ScoreLabelManager::Show(text, ScorePos::Solo, labelType);
}

int GameController_TimeAttack::GetResult() {
    // Fractions of a millisecond are cut off, not rounded: 83.4567 seconds give 83456.
    return static_cast<int>(std::trunc(static_cast<double>(timer) * 1000.0));
}

int GameController_TimeAttack::OnResult() {
    const int result = GetResult();
    const double t = result / 1000.0;
    // The limits are inclusive and build on each other: 100 seconds earn time1 and time2, exactly
    // 90 earn all three.
    if (t <= 180) {
        ModeRules::SetAchievement("time1", false);
        if (t <= 120) ModeRules::SetAchievement("time2", false);
        if (t <= 90) ModeRules::SetAchievement("time3", false);
        ModeRules::StoreStats();
    }
    return result;
}

}  // namespace qz
