/*
 * Runs one challenge by listening to the game component of the scene's board. Initialize finds the
 * board, builds a fresh layout and starts the challenge; from then on the Scored event brings in
 * results, ApplyResult counts them and passes on the sheet's total, and a complete sheet marks the
 * finish from which IsGameOver measures its delay. Without a board IsGameOver stays false.
 */
#include "vr/minigames/pachinko/GameController_MeatPachinko.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::vr {

using namespace engine;

void GameController_MeatPachinko::OnEnabled() {
    scoredSubscription = VRPachinkoGame::Scored().Subscribe(
        this, [this](VRPachinkoGame* from, const MeatPachinkoScoring::Result& result, Meat*) {
            // The event is shared by all games, so results from another board are dropped here.
            if (!from || from != game.Get()) return;
            ApplyResult(result);
            // The result is applied first, so the last score is counted before the finish is
            // marked.
            if (from->Sheet().IsComplete()) MarkFinished();
        });
}

void GameController_MeatPachinko::OnDisabled() {
    VRPachinkoGame::Scored().Unsubscribe(scoredSubscription);
}

void GameController_MeatPachinko::Initialize() {
    GameControllerBase::Initialize();
    pocketCount = topCount = holeCount = 0;
    completedAt = -1;
    VRPachinkoBoard* b = FindBoard<VRPachinkoBoard>();
    board = b ? Ref<VRPachinkoBoard>(*b) : Ref<VRPachinkoBoard>();
    game = {};
    if (b) {
        b->Build(VRPachinkoBoard::TickCount());
        if (VRPachinkoGame* g = b->Game()) {
            game = Ref<VRPachinkoGame>(*g);
            g->BeginChallenge(ThrowNum);
        }
    } else {
        Log::Error("[MeatPachinko] 釘板(VRPachinkoBoard)がシーンにありません");
    }
    if (Image* gauge = uiParam.imageTimeGauge.Get()) gauge->GetObject().SetActive(false);
    ShowScore(uiParam.textScore.Get());
}

void GameController_MeatPachinko::ApplyResult(const MeatPachinkoScoring::Result& result) {
    if (result.IsHit()) {
        ++pocketCount;
        eat_count = pocketCount;
    }
    // Tested apart from IsHit and IsHole: a hole that pays as much as the first pocket raises both
    // topCount and holeCount.
    if (result.BasePoints >= MeatPachinkoScoring::BasePoints[0]) {
        ++topCount;
        perfect_count = topCount;
    }
    if (result.IsHole()) {
        ++holeCount;
        done_count = holeCount;
    }
    FollowSheet(game ? &game->Sheet() : nullptr, result.Points);
    ShowScore(uiParam.textScore.Get());
}

int GameController_MeatPachinko::ThrowCount() const {
    return game ? game->Entered() : 0;
}

bool GameController_MeatPachinko::IsGameOver() {
    VRPachinkoGame* g = game.Get();
    return g && g->Sheet().IsComplete() && FinishDelayPassed();
}

}  // namespace qz::vr
