#include "vr/minigames/pachinko/GameController_MeatPachinko.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::vr {

using namespace engine;

void GameController_MeatPachinko::OnEnabled() {
    scoredSubscription = VRPachinkoGame::Scored().Subscribe(
        this, [this](VRPachinkoGame* from, const MeatPachinkoScoring::Result& result, Meat*) {
            if (!from || from != game.Get()) return;
            ApplyResult(result);
            if (from->Sheet().Count() >= from->Sheet().MaxThrows() && completedAt < 0)
                completedAt = Time::SinceStart();
        });
}

void GameController_MeatPachinko::OnDisabled() {
    VRPachinkoGame::Scored().Unsubscribe(scoredSubscription);
}

void GameController_MeatPachinko::Initialize() {
    GameControllerBase::Initialize();
    pocketCount = topCount = holeCount = 0;
    completedAt = -1;
    VRPachinkoBoard* b = VRPachinkoBoard::ForScene(GetObject().GetScene());
    if (!b && !VRPachinkoBoard::Boards().empty()) b = VRPachinkoBoard::Boards().front();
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
    ShowScore();
}

void GameController_MeatPachinko::ApplyResult(const MeatPachinkoScoring::Result& result) {
    if (result.IsHit()) {
        ++pocketCount;
        eat_count = pocketCount;
    }
    if (result.BasePoints >= MeatPachinkoScoring::BasePoints[0]) {
        ++topCount;
        perfect_count = topCount;
    }
    if (result.IsHole()) {
        ++holeCount;
        done_count = holeCount;
    }
    score = game ? game->Sheet().Total() : std::max(0, score + result.Points);
    ShowScore();
}

void GameController_MeatPachinko::ShowScore() {
    if (Label* text = uiParam.textScore.Get()) text->SetText(std::to_string(score));
}

int GameController_MeatPachinko::ThrowCount() const {
    return game ? game->Entered() : 0;
}

bool GameController_MeatPachinko::IsGameOver() {
    VRPachinkoGame* g = game.Get();
    if (!g || g->Sheet().Count() < g->Sheet().MaxThrows() || completedAt < 0) return false;
    return Time::SinceStart() - completedAt >= FinishDelay;
}

}  // namespace qz::vr
