/*
 * Runs a solo score attack against a local match timer. Initialize makes the timer from its
 * template and sets it up without a network, UpdateGame drives it, and IsGameOver ends the match
 * when its time is used up. AddScore adds the points and, for a perfect piece, gives time back to
 * the same timer.
 */
#include "match/modes/GameController_Score.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "match/GameManager.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

void GameController_Score::Initialize() {
    GameControllerBase::Initialize();
    // A networked session is reported, but the setup carries on.
    if (!GameManager::IsStandaloneSession())
        Log::Error(
            "[GameController_Score] シングルプレイ専用のコントローラが通信中に初期化されました。"
            "シーン構成を確認してください。");
    if (gameTimerTemplate) {
        Object& instance = gameTimerTemplate->Instantiate();
        GameUtils::MakeStandalone(&instance);
        // The search includes inactive children and may find nothing. Without a timer IsGameOver
        // stays false.
        gameTimer = Ref<GameTimer>(instance.GetComponentInChildren<GameTimer>(true));
    }
    if (gameTimer)
        gameTimer->InitializeStandalone();
    else
        Log::Error("[GameController_Score] The timer template holds no GameTimer.");
    if (uiParam.textScore) uiParam.textScore->SetText("0");
}

void GameController_Score::UpdateGame() {
    if (gameTimer) gameTimer->UpdateTimer();
    GameControllerBase::UpdateGame();
}

bool GameController_Score::IsGameOver() {
    return gameTimer && gameTimer->RemainingTime() <= 0;
}

void GameController_Score::AddScore(int type, Meat::Grade grade, int add, int, int) {
    eat_count = Increment(eat_count);
    // Penalties cannot take the total below 0.
    score = ModeRules::NonNegativeSum(score, add);
    if (uiParam.textScore) uiParam.textScore->SetText(std::to_string(score));
    if (grade == Meat::Grade::Grade_Perfect) {
        if (gameTimer) gameTimer->AddTimer(PerfectBonusSeconds);
        perfect_count = Increment(perfect_count);
    }
    AddMeatPoint(type, grade);
    ScoreLabelManager::Show(ModeRules::AddText(add), ScorePos::Solo, ModeRules::AddType(grade));
}

int GameController_Score::OnResult() {
    const int result = GetResult();
    if (result >= 1000) {
        // A result of 3,400 sets score1000, score2000 and score3000; above 5,000 there are no
        // further steps. The loop passes false so that one StoreStats call afterwards covers them
        // all.
        for (int step = 1000; step <= 5000 && result >= step; step += 1000)
            ModeRules::SetAchievement("score" + std::to_string(step), false);
        ModeRules::StoreStats();
    }
    return result;
}

}  // namespace qz
