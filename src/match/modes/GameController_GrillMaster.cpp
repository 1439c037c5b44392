/*
 * Scores a solo run as a time part that falls with the clock plus the points of the eaten pieces.
 * Two counts run down apart from each other: a created piece lowers the shown count and in the end
 * shuts the dish, while a finished piece lowers the count that ends the match. UpdateGame and
 * AddScore each rebuild current_score from time_score and score, and GetResult reads that sum.
 */
#include "match/modes/GameController_GrillMaster.h"

#include <algorithm>

#include "engine/core/NumberFormat.h"
#include "match/MatchServices.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

void GameController_GrillMaster::Initialize() {
    meat_amount = meat_amount_view = MEAT_NUM;
    GameControllerBase::Initialize();
    time_score = SCORE_DEFAULT;
    timer = 0;
    current_score = time_score;
    if (uiParam.textMeatCount) uiParam.textMeatCount->SetText(std::to_string(MEAT_NUM));
    RefreshScore();
}

void GameController_GrillMaster::OnEnabled() {
    createHandler = Meat::OnCreate().Subscribe(this, [this] { OnMeatCreated(); });
    doneHandler = Meat::OnDone().Subscribe(this, [this] { OnMeatDone(); });
}

void GameController_GrillMaster::OnDisabled() {
    // A handle of -1 means no subscription, so disabling twice or before enabling does nothing.
    if (createHandler != -1) Meat::OnCreate().Unsubscribe(createHandler);
    if (doneHandler != -1) Meat::OnDone().Unsubscribe(doneHandler);
    createHandler = doneHandler = -1;
}

void GameController_GrillMaster::OnMeatCreated() {
    if (dish) dish->HideViewOneMeat();
    meat_amount_view = std::max(0, meat_amount_view - 1);
    if (uiParam.textMeatCount) uiParam.textMeatCount->SetText(std::to_string(meat_amount_view));
    // The dish closes when the last piece is taken, but meat_amount may still be above 0, so play
    // goes on until that piece is done.
    if (meat_amount_view == 0 && dish) dish->SetDisable();
}

void GameController_GrillMaster::OnMeatDone() {
    meat_amount = std::max(0, meat_amount - 1);
    done_count = Increment(done_count);
}

void GameController_GrillMaster::RefreshScore() {
    if (uiParam.textScore) uiParam.textScore->SetText(engine::FormatNumber(current_score, "#,0"));
}

void GameController_GrillMaster::UpdateGame() {
    timer += MatchServices::DeltaTime();
    // After 30 seconds 220,000 is left; from 250 seconds on the time part stays at 0 and does not
    // eat into the points earned.
    time_score = std::clamp(static_cast<float>(SCORE_DEFAULT) - 1000.0f * timer, 0.0f,
                            static_cast<float>(SCORE_DEFAULT));
    current_score = time_score + static_cast<float>(score);
    RefreshScore();
    GameControllerBase::UpdateGame();
}

void GameController_GrillMaster::AddScore(int type, Meat::Grade grade, int add, int, int) {
    score = ModeRules::NonNegativeSum(score, add);
    eat_count = Increment(eat_count);
    current_score = time_score + static_cast<float>(score);
    RefreshScore();
    if (grade == Meat::Grade::Grade_Perfect) perfect_count = Increment(perfect_count);
    AddMeatPoint(type, grade);
    ScoreLabelManager::Show(ModeRules::AddText(add), ScorePos::Solo, ModeRules::AddType(grade));
}

int GameController_GrillMaster::OnResult() {
    const int result = GetResult();
    // The time part gives at most 250,000, so this needs at least 350,000 from eaten pieces.
    if (result >= 600000) ModeRules::SetAchievement("grill_master", true);
    return result;
}

}  // namespace qz
