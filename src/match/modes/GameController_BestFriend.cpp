/*
 * Drives the guests' cups and judges each eaten piece against the order of the cup it was served
 * to. Each frame steps the cups first and the shared counter after them. The match ends through
 * the cups' callback, once the last of them reports its finish.
 */
#include "match/modes/GameController_BestFriend.h"

#include <cmath>

#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

void GameController_BestFriend::Initialize() {
    GameControllerBase::Initialize();
    is_trophy = true;
    is_game_over = false;
    if (textScore) textScore->SetText("0");
    for (auto& cup : friendCups)
        if (cup) cup->ready([this](int id) { OnCupFinish(id); });
}

void GameController_BestFriend::UpdateGame() {
    for (auto& cup : friendCups)
        if (cup) cup->process();
    GameControllerBase::UpdateGame();
}

void GameController_BestFriend::OnCupFinish(int) {
    // Runs at each cup's finish, but gets past this loop only when no cup is still active. Empty
    // references are skipped.
    for (auto& cup : friendCups)
        if (cup && !cup->IsFinished()) return;
    if (is_trophy) ModeRules::SetAchievement("best_friend", true);
    is_game_over = true;
}

void GameController_BestFriend::RefreshScore() {
    if (textScore) textScore->SetText(std::to_string(score));
}

void GameController_BestFriend::AddScore(int type, Meat::Grade grade, int, int eat_pos_id, int input_level) {
    if (eat_pos_id < 1 || eat_pos_id > static_cast<int>(friendCups.size())) return;
    FriendCup* cup = friendCups[static_cast<size_t>(eat_pos_id - 1)].Get();
    if (!cup) return;
    // Areas 1 to 3 have the same numbers as Friend1 to Friend3, so the id converts directly.
    const ScorePos pos = static_cast<ScorePos>(eat_pos_id);

    if (!cup->HasRemain()) {
        ScoreLabelManager::Show("No thanks!", pos, ScoreType::Common);
        is_trophy = false;
        return;
    }
    const std::optional<FriendCup::Order> order = cup->GetCurrentOrder();
    // A wrong cut, or a piece served during the cooldown, costs the trophy but leaves the order
    // and its clock as they are. A piece of unacceptable doneness, below, uses the order up.
    if (!order || order->first != type) {
        ScoreLabelManager::Show("No thanks!", pos, ScoreType::Negative);
        is_trophy = false;
        return;
    }
    // A burnt piece is refused whatever its levels say.
    const std::optional<int> doneness =
        grade == Meat::Grade::Grade_Burn ? std::nullopt : FriendCup::DonenessOf(input_level);
    if (!doneness) {
        ScoreLabelManager::Show("Ewww", pos, ScoreType::Negative);
        is_trophy = false;
        cup->clear_current_order();
        return;
    }
    if (*doneness == order->second) {
        perfect_count = Increment(perfect_count);
        // Must be read before the order is cleared, which sets the time to zero. With 20.4 seconds
        // left the bonus is 20 and the piece scores 120.
        const int bonus = static_cast<int>(std::nearbyint(cup->timeleft()));  // halves to even
        done_count = ModeRules::NonNegativeSum(done_count, bonus);
        ScoreLabelManager::Show("+" + std::to_string(100 + bonus), pos, ScoreType::Perfect);
        score = ModeRules::NonNegativeSum(score, 100 + bonus);
    } else {
        eat_count = Increment(eat_count);
        ScoreLabelManager::Show("+50", pos, ScoreType::Common);
        score = ModeRules::NonNegativeSum(score, 50);
    }
    RefreshScore();
    AddMeatPoint(type, grade);
    // Comes last because clearing the last order can end the match from inside this call, by which
    // time the score and counters must be complete.
    cup->clear_current_order();
}

}  // namespace qz
