// Meat pachinko in the headset, as the seated player sees it: the challenge's board lit before the
// wall, pucks falling through its pegs, and its LED scoreboard beside it.
#include <memory>
#include <stdexcept>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::tour {

namespace {

using namespace engine;
using xr::Hand;

xr::ScriptedDriver* headset = nullptr;

void Need(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("the pachinko stop did not reach ") + what);
}

void PutOnHeadset() {
    auto driver = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
    driver->renderEyes = false;  // the head camera draws the picture
    driver->head.position = {0.0f, 1.2f, 0.0f};
    headset = driver.get();
    xr::XrSystem::SetDriver(std::move(driver));
    content::UseHeadsetTables();
}

void TakeOffHeadset() {
    GameDeltaTime::ResetPause();
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    headset = nullptr;
}

void PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    if (!rig || !headset) return;
    const Transform& origin = rig->GetTransform();
    auto& input = headset->hands[static_cast<size_t>(hand)];
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

// Takes a piece from the beef dish and throws it up at the board ahead, `aside` a frame to the right.
void ThrowOne(Context& c, float aside, float rise) {
    const Vec3 dish = World::Find("Table/Dish_Beef")->GetTransform().Position() + Vec3(0.0f, 0.03f, 0.0f);
    PlaceTip(Hand::Right, dish, Math::Euler(60, 0, 0));
    c.player.Step(2);
    headset->hands[1].grip = 1;
    c.player.Step(1);
    const Vec3 start{0.15f, 0.20f, -0.45f};
    for (int i = 1; i <= 24; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(dish, start, i / 24.0f), Math::Euler(60, 0, 0));
        c.player.Step(1);
    }
    Vec3 tip = start;
    for (int i = 0; i < 8; ++i) {
        tip += Vec3(aside, rise, 0.09f);
        PlaceTip(Hand::Right, tip, Math::Euler(60, 0, 0));
        c.player.Step(1);
    }
    headset->hands[1].grip = 0;
    c.player.Step(20);
}

}  // namespace

std::vector<Stop> PachinkoStops() {
    std::vector<Stop> stops;
    stops.push_back(
        {"vr-pachinko-board",
         [](Context& c) {
             PutOnHeadset();  // first, so that the game starts as in a headset
             StartApplication(c);
             c.player.Load("GameMeatPachinko");
             Need(c.player.RunUntil(
                      [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 8),
                  "its table");
             PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
             PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
             c.player.RunFor(1.0);
             vr::VRPachinkoBoard* board = vr::VRPachinkoBoard::ForScene(&SceneManager::Active());
             Need(board && board->Game() && board->Game()->IsActive(), "the challenge's board");
             const float asides[] = {-0.012f, 0.0f, 0.008f, -0.006f, 0.004f, -0.016f};
             for (int i = 0; i < 6; ++i) ThrowOne(c, asides[i], 0.05f);
             Need(board->Game()->Entered() >= 3, "pucks on the board");
             PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
             headset->head.rotation = Math::Euler(-4, 0, 0);
             c.player.RunFor(0.6);
         },
         {},
         TakeOffHeadset});
    return stops;
}

}  // namespace qz::tour
