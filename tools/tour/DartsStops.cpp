// Meat darts in the headset, as the seated player sees it: the free table's board called down with
// pieces stuck on it beside its LED scoreboard, and a whole darts challenge thrown to its result.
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
#include "match/meat/Meat.h"
#include "shell/menus/Result.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/VRDartsHanger.h"

namespace qz::tour {

namespace {

using namespace engine;
using xr::Hand;

xr::ScriptedDriver* headset = nullptr;

void Need(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("the darts stop did not reach ") + what);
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

void Open(Context& c, const char* scene) {
    PutOnHeadset();  // first, so that the game starts as in a headset
    StartApplication(c);
    c.player.Load(scene);
    Need(c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); },
                           8),
         "its table");
    PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
    PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
    c.player.RunFor(1.0);
}

// Takes a piece from the beef dish and throws it up at the wall ahead, `aside` a frame to the right.
void ThrowOne(Context& c, float aside, float rise) {
    const Vec3 dish = World::Find("Table/Dish_Beef")->GetTransform().Position() + Vec3(0.0f, 0.03f, 0.0f);
    PlaceTip(Hand::Right, dish, Math::Euler(60, 0, 0));
    c.player.Step(2);
    headset->hands[1].grip = 1;
    c.player.Step(1);
    Vec3 tip = dish;
    const Vec3 start{0.15f, 0.20f, -0.45f};
    for (int i = 1; i <= 24; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(dish, start, i / 24.0f), Math::Euler(60, 0, 0));
        c.player.Step(1);
    }
    tip = start;
    for (int i = 0; i < 8; ++i) {
        tip += Vec3(aside, rise, 0.09f);
        PlaceTip(Hand::Right, tip, Math::Euler(60, 0, 0));
        c.player.Step(1);
    }
    headset->hands[1].grip = 0;
    c.player.RunFor(1.2);
}

}  // namespace

std::vector<Stop> DartsStops() {
    std::vector<Stop> stops;
    stops.push_back({"vr-darts-board",
                     [](Context& c) {
                         Open(c, "GameFree");
                         vr::VRDartsHanger* hanger = vr::VRDartsHanger::Current();
                         Need(hanger && !vr::VRDartsCallButton::Live().empty(), "the darts hanger");
                         // The left hand pokes the call button; the board comes down.
                         const Vec3 top = vr::VRDartsCallButton::Live().front()->TopPosition();
                         PlaceTip(Hand::Left, top + Vec3(0, 0.10f, 0), Math::Euler(70, 0, 0));
                         c.player.Step(5);
                         PlaceTip(Hand::Left, top + Vec3(0, 0.004f, 0), Math::Euler(70, 0, 0));
                         c.player.Step(5);
                         PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
                         c.player.RunFor(3.0);
                         Need(hanger->IsLowered() && !hanger->IsMoving(), "the lowered board");
                         const float asides[] = {-0.012f, -0.004f, 0.002f, -0.008f, 0.0f};
                         const float rises[] = {0.05f, 0.046f, 0.048f, 0.045f, 0.051f};
                         for (int i = 0; i < 5; ++i) {
                             ThrowOne(c, asides[i], rises[i]);
                         }
                         Need(hanger->Board()->Game()->StuckCount() >= 3, "pieces on the board");
                         PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
                         headset->head.rotation = Math::Euler(-6, -14, 0);
                         c.player.RunFor(1.0);
                     },
                     {},
                     TakeOffHeadset});
    stops.push_back(
        {"vr-darts-result",
         [](Context& c) {
             Open(c, "GameMeatDarts");
             vr::VRDartBoard* board = vr::VRDartBoard::ForScene(&SceneManager::Active());
             Need(board && board->Game(), "the challenge's board");
             for (int i = 0; i < 20 && !board->Game()->Sheet().IsComplete(); ++i)
                 ThrowOne(c, -0.016f + 0.004f * static_cast<float>(i % 6),
                          0.045f + 0.003f * static_cast<float>(i % 4));
             Need(board->Game()->Sheet().IsComplete(), "a full sheet");
             Result* result = World::FindFirst<Result>(true);
             Need(result != nullptr, "the result screen");
             Need(c.player.RunUntil(
                      [result] { return result->Data().Phase == Result::BoardData::State::Ready; }, 30),
                  "the result's leaderboards");
             headset->head.rotation = Math::Euler(-6, 0, 0);  // the LED board with the result
             c.player.RunFor(1.0);
         },
         {},
         TakeOffHeadset});
    return stops;
}

}  // namespace qz::tour
