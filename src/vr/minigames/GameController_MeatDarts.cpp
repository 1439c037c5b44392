/*
 * Keeps the challenge's counts from events: taking a piece lowers the count shown, an ended piece
 * raises the consumed count, and a miss or a drop goes to RefundThrow. Initialize finds the
 * board's game and resets the counts; darts events are ignored while no game is set. IsGameOver
 * then weighs the sheet against the consumed and refunded pieces.
 */
#include "vr/minigames/GameController_MeatDarts.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "match/table/Dish.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"

namespace qz::vr {

using namespace engine;

void GameController_MeatDarts::OnEnabled() {
    createdSubscription = Meat::OnCreate().Subscribe(this, [this] { OnMeatCreated(); });
    doneSubscription = Meat::OnDone().Subscribe(this, [this] { OnMeatDone(); });
    scoredSubscription = VRDartsGame::Scored().Subscribe(
        this, [this](VRDartsGame* from, const MeatDartsAreaScoring::AreaResult& r, Meat*) {
            // The event is shared by all darts games, so results from any other than this board's
            // are ignored.
            if (!from || from != game.Get()) return;
            ApplyThrowResult(r);
            if (from->Sheet().IsComplete()) MarkFinished();
        });
    missedSubscription = VRDartsGame::Missed().Subscribe(this, [this](VRDartsGame* from, Meat* meat) {
        if (from && from == game.Get()) RefundThrow(meat);
    });
}

void GameController_MeatDarts::OnDisabled() {
    Meat::OnCreate().Unsubscribe(createdSubscription);
    Meat::OnDone().Unsubscribe(doneSubscription);
    VRDartsGame::Scored().Unsubscribe(scoredSubscription);
    VRDartsGame::Missed().Unsubscribe(missedSubscription);
}

void GameController_MeatDarts::Initialize() {
    GameControllerBase::Initialize();
    completedAt = -1;
    meatViewCount = MeatNum;
    consumedCount = refundedCount = boardHitCount = 0;
    refunded.clear();
    VRDartBoard* board = FindBoard<VRDartBoard>();
    game = board && board->Game() ? Ref<VRDartsGame>(*board->Game()) : Ref<VRDartsGame>();
    // Without a board the error is logged and the counts still run, so only running out of meat
    // can end the game.
    if (VRDartsGame* g = game.Get())
        g->BeginChallenge(MeatNum);
    else
        Log::Error("[MeatDarts] 的(VRDartBoard)がシーンにありません");
    ShowCounts();
}

void GameController_MeatDarts::ShowCounts() {
    if (WorldLabel* count = uiParam.textMeatCount.Get())
        count->SetText(std::to_string(std::max(meatViewCount, 0)));
    ShowScore(uiParam.textScore.Get());
}

void GameController_MeatDarts::OnMeatCreated() {
    Dish* d = dish.Get();
    if (d) d->HideViewOneMeat();
    --meatViewCount;
    ShowCounts();
    // The last piece disables the dish; a refund enables it again.
    if (meatViewCount <= 0 && d) d->SetDisable();
}

void GameController_MeatDarts::OnMeatDone() {
    ++consumedCount;
    done_count = consumedCount;
}

void GameController_MeatDarts::OnMeatDropped(Meat* meat) {
    RefundThrow(meat);
}

bool GameController_MeatDarts::RefundThrow(Meat* meat) {
    // A missed piece may be dropped afterwards; it gets its throw back once only.
    if (meat) {
        // References to pieces that no longer exist are removed first, which keeps the list short.
        std::erase_if(refunded, [](const Ref<Meat>& r) { return !r.Get(); });
        if (std::any_of(refunded.begin(), refunded.end(),
                        [meat](const Ref<Meat>& r) { return r.Get() == meat; }))
            return false;
        refunded.emplace_back(*meat);
    }
    // The refund offsets a consumed piece in IsOutOfMeat. With 11 consumed and 1 refunded, 10 is
    // not above 10 and play goes on; once the replacement ends, 12 - 1 = 11 ends it.
    ++refundedCount;
    ++meatViewCount;
    if (Dish* d = dish.Get()) {
        d->ShowViewOneMeat();
        d->SetEnable();
    }
    ShowCounts();
    return true;
}

void GameController_MeatDarts::ApplyThrowResult(const MeatDartsAreaScoring::AreaResult& result) {
    if (result.IsHit()) {
        ++boardHitCount;
        eat_count = boardHitCount;
    }
    // Called for a throw without a hit too, so the score follows the sheet and not a sum kept
    // here.
    FollowSheet(game ? &game->Sheet() : nullptr, result.Points);
    ShowCounts();
}

int GameController_MeatDarts::ThrowCount() const {
    return game ? game->Sheet().Count() : 0;
}

// Either a full sheet or no meat left ends the game, but true is returned only after the finish
// delay.
bool GameController_MeatDarts::IsGameOver() {
    const bool full = game && game->Sheet().IsComplete();
    if (!full && !IsOutOfMeat()) return false;
    MarkFinished();
    return FinishDelayPassed();
}

}  // namespace qz::vr
