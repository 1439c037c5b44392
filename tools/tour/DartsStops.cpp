// Meat darts in the headset, as the seated player sees it: the free table's board called down with
// pieces stuck on it beside its LED scoreboard, and a whole darts challenge thrown to its result.
#include <stdexcept>
#include <string>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "shell/menus/Result.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/SeatedHeadset.h"
#include "tools/tour/Stops.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/VRDartsHanger.h"

namespace qz::tour {

namespace {

using namespace engine;
using namespace seated;
using xr::Hand;

void Need(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("the darts stop did not reach ") + what);
}

void ThrowOne(Context& c, float aside, float rise) {
    ThrowFromDish(c, aside, rise);
    c.player.RunFor(1.2);
}

void VisitFreeBoard(Context& c) {
    Open(c, "GameFree");
    vr::VRDartsHanger* hanger = vr::VRDartsHanger::Current();
    Need(hanger && !vr::VRDartsCallButton::Live().empty(), "the darts hanger");
    // The left hand pokes the call button; the board comes down.
    const Vec3 top = vr::VRDartsCallButton::Live().front()->TopPosition();
    PlaceTip(Hand::Left, top + Vec3(0, 0.10f, 0), Math::Euler(70, 0, 0));
    c.player.Step(5);
    PlaceTip(Hand::Left, top + Vec3(0, 0.004f, 0), Math::Euler(70, 0, 0));
    c.player.Step(5);
    RestHands();
    c.player.RunFor(3.0);
    Need(hanger->IsLowered() && !hanger->IsMoving(), "the lowered board");
    const float asides[] = {-0.012f, -0.004f, 0.002f, -0.008f, 0.0f};
    const float rises[] = {0.05f, 0.046f, 0.048f, 0.045f, 0.051f};
    for (int i = 0; i < 5; ++i) ThrowOne(c, asides[i], rises[i]);
    Need(hanger->Board()->Game()->StuckCount() >= 3, "pieces on the board");
    RestHands();
    Headset().head.rotation = Math::Euler(-6, -14, 0);
    c.player.RunFor(1.0);
}

// The call button on the table, from just above and in front of it: its label and its lamp, lit while
// the board is down.
void VisitCallButton(Context& c) {
    Open(c, "GameFree");
    Need(!vr::VRDartsCallButton::Live().empty(), "the call button");
    vr::VRDartsCallButton* button = vr::VRDartsCallButton::Live().front();
    const Vec3 top = button->TopPosition();
    PlaceTip(Hand::Left, top + Vec3(0, 0.10f, 0), Math::Euler(70, 0, 0));
    c.player.Step(5);
    PlaceTip(Hand::Left, top + Vec3(0, 0.004f, 0), Math::Euler(70, 0, 0));
    c.player.Step(5);
    RestHands();
    c.player.RunFor(3.0);
    Need(button->LampLit(), "the lit lamp");
    // The eye 0.2 m toward the seat from the button and 0.16 m above it, looking down at it.
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    Need(rig != nullptr, "the rig");
    const Transform& origin = rig->GetTransform();
    const Vec3 toSeat = button->GetTransform().Forward();
    const Vec3 eye = top + toSeat * 0.2f + Vec3(0, 0.16f, 0);
    Headset().head.position = origin.InverseTransformPoint(eye);
    Headset().head.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(top - eye, Math::Up);
    c.player.RunFor(0.5);
}

void VisitChallengeResult(Context& c) {
    Open(c, "GameMeatDarts");
    vr::VRDartBoard* board = vr::VRDartBoard::ForScene(&SceneManager::Active());
    Need(board && board->Game(), "the challenge's board");
    for (int i = 0; i < 20 && !board->Game()->Sheet().IsComplete(); ++i)
        ThrowOne(c, -0.016f + 0.004f * static_cast<float>(i % 6),
                 0.045f + 0.003f * static_cast<float>(i % 4));
    Need(board->Game()->Sheet().IsComplete(), "a full sheet");
    Result* result = World::FindFirst<Result>(true);
    Need(result != nullptr, "the result screen");
    Need(c.player.RunUntil([result] { return result->Data().Phase == Result::BoardData::State::Ready; }, 30),
         "the result's leaderboards");
    RestHands();  // the throwing hand down from the last throw, out of the view of the board
    Headset().head.rotation = Math::Euler(-6, 0, 0);  // the LED board with the result
    c.player.RunFor(1.0);
}

}  // namespace

std::vector<Stop> DartsStops() {
    return {{"vr-darts-board", VisitFreeBoard, {}, TakeOff},
            {"vr-darts-button", VisitCallButton, {}, TakeOff},
            {"vr-darts-result", VisitChallengeResult, {}, TakeOff}};
}

}  // namespace qz::tour
