// The tour's stop at the best-friend table in the headset: the three guests across the table with their
// order bubbles, one of them leaning toward a piece held out to it, its bubble glowing.
#include <memory>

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

namespace qz::tour {

using namespace engine;
using xr::Hand;

namespace {

xr::ScriptedDriver* headset = nullptr;

void PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    if (!rig || !headset) return;
    const Transform& origin = rig->GetTransform();
    auto& input = headset->hands[static_cast<size_t>(hand)];
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

void VisitGuests(Context& c) {
    auto driver = std::make_unique<xr::ScriptedDriver>(IVec2{640, 720});
    driver->renderEyes = false;
    driver->head.position = {0.0f, 1.2f, 0.0f};
    driver->head.rotation = Math::Euler(12, 0, 0);  // across the table at the guests
    headset = driver.get();
    xr::XrSystem::SetDriver(std::move(driver));
    content::UseHeadsetTables();

    StartApplication(c);
    c.player.Load("GameBestFriend");
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
    PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
    c.player.RunFor(4.5);  // the countdown, then every guest's first order

    // A piece from the dish, held out to the right-hand guest.
    Object* dish = World::Find("Table/Dish_Tongue");
    const Vec3 from = (dish ? dish->GetTransform().Position() : Vec3(0.57f, 0, 0.10f)) + Vec3(0, 0.03f, 0);
    const Quat down = Math::Euler(60, 0, 0);
    PlaceTip(Hand::Right, from, down);
    c.player.Step(2);
    headset->hands[1].grip = 1.0f;
    c.player.Step(1);
    const Vec3 to{0.36f, 0.16f, 0.30f};
    for (int i = 1; i <= 40; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(from, to, i / 40.0f), Math::Euler(20, 10, 0));
        c.player.Step(1);
    }
    c.player.RunFor(0.8);
}

void LeaveGuests() {
    GameDeltaTime::ResetPause();
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    headset = nullptr;
}

}  // namespace

std::vector<Stop> GuestStops() {
    return {{"vr-guests", VisitGuests, {}, LeaveGuests}};
}

}  // namespace qz::tour
