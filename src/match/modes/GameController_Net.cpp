/*
 * Keeps one score per seat, fed by the events of a shared match timer. AddScore does not touch the
 * scores: the server hands the piece to the timer, whose ScoreReceived event leads to
 * AddScoreReceive, where the sum, the own score text and the label are updated. The server spawns
 * the timer in Initialize and the other peers look for it frame by frame; both ways end in
 * Subscribe, and OnDestroyed undoes it.
 */
#include "match/modes/GameController_Net.h"

#include "backend/WorldMeatCounter.h"
#include "engine/core/Log.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

using namespace engine;

void GameController_Net::Initialize() {
    GameControllerBase::Initialize();
    if (GameManager::NetIsServer()) {
        net::NetworkManager* network = World::FindFirst<net::NetworkManager>();
        if (network && !gameTimerTemplate.empty()) {
            Object& instance = net::NetworkTemplates::Instantiate(gameTimerTemplate);
            gameTimer = Ref<GameTimer>(instance.GetComponentInChildren<GameTimer>(true));
            network->Server().Spawn(instance);
        }
        if (gameTimer)
            Subscribe(*gameTimer);
        else
            Log::Error("[GameController_Net] The match timer could not be spawned.");
    } else {
        // Initialize does not wait for the search, so gameTimer can be null for some frames; until
        // it is found, IsGameOver returns false.
        FindTimerAsync().Forget();
    }
    if (uiParam.textScore) uiParam.textScore->SetText("0");
    scores.fill(0);
    // Mark the own seat.
    if (Object* seat = World::FindWithTag("eat_pos_f" + std::to_string(myId), true))
        if (Object* parent = seat->Parent(); parent && parent->ChildCount() > 3)
            parent->Child(3).SetActive(true);
}

Task<> GameController_Net::FindTimerAsync() {
    // The token ties the wait to this controller's life, so that the loop does not resume on a
    // destroyed object.
    const CancellationToken token = DestroyToken();
    for (;;) {
        if (gameTimer) {
            Subscribe(*gameTimer);
            co_return;
        }
        // A timer found here is subscribed in the same frame, as the loop goes round again without
        // waiting.
        if (GameTimer* found = World::FindFirst<GameTimer>())
            gameTimer = Ref<GameTimer>(found);
        else
            co_await NextFrame(token);
    }
}

void GameController_Net::Subscribe(GameTimer& timer) {
    // A second call with the same timer must not add handlers, or each announced piece would count
    // twice. With another timer, the old handlers are removed first.
    if (subscribed.Get() == &timer) return;
    Unsubscribe();
    subscribed = Ref<GameTimer>(timer);
    scoreHandler = timer.ScoreReceived.Subscribe(
        this, [this](int id, int add, int gradeInt) { AddScoreReceive(id, add, gradeInt); });
    gameOverHandler = timer.GameOverPhaseEntered.Subscribe(this, [] {
        // ShowResultNet is looked up when the event fires, so it may be set after subscribing.
        if (ShowResultNet) ShowResultNet();
    });
}

void GameController_Net::Unsubscribe() {
    // The handles belong to the timer held in subscribed, which is why gameTimer is not used here.
    // If that timer is gone, the handles are just reset.
    if (GameTimer* timer = subscribed.Get()) {
        if (scoreHandler != -1) timer->ScoreReceived.Unsubscribe(scoreHandler);
        if (gameOverHandler != -1) timer->GameOverPhaseEntered.Unsubscribe(gameOverHandler);
    }
    subscribed = nullptr;
    scoreHandler = gameOverHandler = -1;
}

void GameController_Net::OnDestroyed() {
    Unsubscribe();
}

void GameController_Net::UpdateGame() {
    // The server alone advances the clock; the other peers just read the remaining time in
    // IsGameOver.
    if (GameManager::NetIsServer() && gameTimer) gameTimer->UpdateTimer();
    GameControllerBase::UpdateGame();
}

void GameController_Net::EnterGameOverPhase() {
    if (gameTimer) gameTimer->ServerEnterGameOverPhase();
}

// An id out of range falls back to the first position of its layout. Any player count other than 3
// or 4, the default 1 included, uses the two-seat layout: with 3 players id 2 gives NetP3_3, with
// 2 it gives NetP2_1.
ScorePos GameController_Net::ResolveScorePos(int id) const {
    if (playerNum == 4) {
        static constexpr ScorePos four[] = {ScorePos::NetP4_1, ScorePos::NetP4_2, ScorePos::NetP4_3,
                                            ScorePos::NetP4_4};
        return id >= 0 && id < 4 ? four[id] : ScorePos::NetP4_1;
    }
    if (playerNum == 3) {
        static constexpr ScorePos three[] = {ScorePos::NetP3_1, ScorePos::NetP3_2, ScorePos::NetP3_3};
        return id >= 0 && id < 3 ? three[id] : ScorePos::NetP3_1;
    }
    return id == 1 ? ScorePos::NetP2_2 : ScorePos::NetP2_1;
}

void GameController_Net::AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int) {
    // Seat areas count from 1 and scores from 0, so area 3 is seat 2.
    const int seat = eat_pos_id - 1;
    // The meat point is booked here because the timer's event carries the grade but not the type
    // of meat.
    if (seat == static_cast<int>(myId)) AddMeatPoint(type, grade);
    // The own eat area of a solo table (0) belongs to no seat; such a piece is not announced.
    if (GameManager::NetIsServer() && gameTimer)
        gameTimer->ServerNotifyScore(seat, add, static_cast<int>(grade));
}

void GameController_Net::AddScoreReceive(int id, int add, int gradeInt) {
    // The id comes from an event and is used as an index; anything outside 0 to 3 is dropped.
    if (id < 0 || id >= static_cast<int>(scores.size())) return;
    const ScorePos pos = ResolveScorePos(id);
    // A penalty stops at zero: 20 points and an add of -50 give 0, not -30.
    scores[static_cast<size_t>(id)] = ModeRules::NonNegativeSum(scores[static_cast<size_t>(id)], add);
    const GameManager* manager = GameManager::Instance();
    // Just the own seat's pieces go to the counter, and not during the matching wait. Having no
    // manager counts as not waiting.
    if (id == static_cast<int>(myId) && !(manager && manager->IsBattleMatchingWait()))
        WorldMeatCounter::AddEaten(false, true);
    Log::Info("AddScore [{}] : {} -> {}", id, add, scores[static_cast<size_t>(id)]);
    if (uiParam.textScore) uiParam.textScore->SetText(std::to_string(GetResult()));
    ScoreType type = ScoreType::Common;
    // Perfect is tested first, so a perfect piece keeps its label type even if it adds nothing;
    // any other piece with 0 or less is negative.
    if (gradeInt == static_cast<int>(Meat::Grade::Grade_Perfect))
        type = ScoreType::Perfect;
    else if (gradeInt == static_cast<int>(Meat::Grade::Grade_Burn) || add <= 0)
        type = ScoreType::Negative;
    ScoreLabelManager::Show(ModeRules::AddText(add), pos, type);
}

}  // namespace qz
