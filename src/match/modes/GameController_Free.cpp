/*
 * Runs the table without an end: it steps the beer, adds up the session's time for the long-play
 * achievements and answers each eaten piece with meat points and a word. While a battle is waiting
 * for its match, the session's time and the meat points stand still, but the beer, the words and
 * the shared ten-second counter carry on.
 */
#include "match/modes/GameController_Free.h"

#include <limits>

#include "match/GameManager.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"
#include "shell/app/SystemManager.h"

namespace qz {

namespace {

bool InBattleWait() {
    const GameManager* manager = GameManager::Instance();
    // Without a manager this counts as not waiting, so time and points run normally.
    return manager && manager->IsBattleMatchingWait();
}

}  // namespace

bool GameController_Free::IsFreeModeTextOn() {
    if (FreeModeTextEnabled) return FreeModeTextEnabled();
    const SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return true;
    return system->SaveData->settings->isEnableFreeModeText;
}

void GameController_Free::Initialize() {
    GameControllerBase::Initialize();
    is1hOver = is2hOver = is3hOver = is8hOver = false;
    timer = 0;
}

void GameController_Free::UpdateGame() {
    if (beer) beer->UpdateGame();
    if (!InBattleWait()) {
        const float next = timer + MatchServices::DeltaTime();
        timer = std::min(std::max(next, 0.0f), std::numeric_limits<float>::max());
        const struct {
            // A reference, so setting it in the loop below marks the member itself and each
            // achievement is requested once per Initialize.
            bool& flag;
            float seconds;
            const char* key;
        } marks[] = {{is1hOver, 3600, "free1h"},
                     {is2hOver, 7200, "free2h"},
                     {is3hOver, 10800, "free3h"},
                     {is8hOver, 28800, "free8h"}};
        // The marks are checked independently: at 7200 seconds the one-hour flag is long set and
        // only free2h is requested.
        for (const auto& mark : marks)
            if (!mark.flag && timer >= mark.seconds) {
                mark.flag = true;
                ModeRules::SetAchievement(mark.key, true);
            }
    }
    GameControllerBase::UpdateGame();
}

void GameController_Free::AddScore(int type, Meat::Grade grade, int, int, int) {
    if (!InBattleWait()) AddMeatPoint(type, grade);
    // The setting silences only the words; the meat points above are already counted.
    if (!IsFreeModeTextOn()) return;
    if (grade == Meat::Grade::Grade_Perfect)
        ScoreLabelManager::Show("Perfect!", ScorePos::Solo, ScoreType::Common);
    else if (grade == Meat::Grade::Grade_Burn)
        ScoreLabelManager::Show("Ewww", ScorePos::Solo, ScoreType::Negative);
    else
        ScoreLabelManager::Show("Yum!", ScorePos::Solo, ScoreType::Common);
}

}  // namespace qz
