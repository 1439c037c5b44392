// Meat pachinko in the headset, as the seated player sees it: the challenge's board lit before the
// wall, pucks falling through its pegs, and its LED scoreboard beside it.
#include <stdexcept>
#include <string>

#include "engine/scene/Scene.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/SeatedHeadset.h"
#include "tools/tour/Stops.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::tour {

namespace {

using namespace engine;
using namespace seated;

void Need(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("the pachinko stop did not reach ") + what);
}

void VisitBoard(Context& c) {
    Open(c, "GameMeatPachinko");
    vr::VRPachinkoBoard* board = vr::VRPachinkoBoard::ForScene(&SceneManager::Active());
    Need(board && board->Game() && board->Game()->IsActive(), "the challenge's board");
    const float asides[] = {-0.012f, 0.0f, 0.008f, -0.006f, 0.004f, -0.016f};
    for (float aside : asides) {
        ThrowFromDish(c, aside, 0.05f);
        c.player.Step(20);
    }
    Need(board->Game()->Entered() >= 3, "pucks on the board");
    RestHands();
    Headset().head.rotation = Math::Euler(-4, 0, 0);
    c.player.RunFor(0.6);
}

}  // namespace

std::vector<Stop> PachinkoStops() {
    return {{"vr-pachinko-board", VisitBoard, {}, TakeOff}};
}

}  // namespace qz::tour
