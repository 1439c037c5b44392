/*
 * Drives a scripted headset for tour stops by writing head and hand poses straight into its
 * driver. PutOn hands the driver to XrSystem and keeps a raw pointer, through which the other
 * functions move the head and hands until TakeOff clears it. Poses and grips are just stored
 * values, so the game must be stepped between changes to act on them.
 */
#include "tools/tour/SeatedHeadset.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "tests/play/GamePlayer.h"
#include "vr/hands/interaction/VRHandRig.h"

namespace qz::tour::seated {

using namespace engine;
using xr::Hand;

namespace {

// Borrowed: PutOn moves ownership to XrSystem, so this must be cleared whenever that driver is
// removed.
xr::ScriptedDriver* headset = nullptr;

}  // namespace

void PutOn(IVec2 eyes, Quat look) {
    auto driver = std::make_unique<xr::ScriptedDriver>(eyes);
    driver->renderEyes = false;
    driver->head.position = {0.0f, 1.2f, 0.0f};
    driver->head.rotation = look;
    headset = driver.get();
    xr::XrSystem::SetDriver(std::move(driver));
    content::UseHeadsetTables();
}

void TakeOff() {
    GameDeltaTime::ResetPause();
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    headset = nullptr;
}

xr::ScriptedDriver& Headset() {
    if (!headset) throw std::logic_error("the tour's headset is not on");
    return *headset;
}

void PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    if (!rig || !headset) return;
    const Transform& origin = rig->GetTransform();
    auto& input = headset->hands[static_cast<size_t>(hand)];
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    // The pose is the hand's, not the tip's: the turned tool offset is subtracted in world space,
    // then the result is brought into the rig's space.
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

void RestHands() {
    PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
    PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
}

void Open(Context& c, const char* scene) {
    // Must precede StartApplication, which checks for an active headset to choose a headset start.
    PutOn();
    StartApplication(c);
    c.player.Load(scene);
    if (!c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); },
                           8))
        throw std::runtime_error(std::string("the stop did not reach the table of ") + scene);
    RestHands();
    c.player.RunFor(1.0);
}

void ThrowFromDish(Context& c, float aside, float rise) {
    const Quat down = Math::Euler(60, 0, 0);
    const Vec3 dish = World::Find("Table/Dish_Beef")->GetTransform().Position() + Vec3(0.0f, 0.03f, 0.0f);
    PlaceTip(Hand::Right, dish, down);
    c.player.Step(2);
    Headset().hands[1].grip = 1;
    c.player.Step(1);
    const Vec3 start{0.15f, 0.20f, -0.45f};
    for (int i = 1; i <= 24; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(dish, start, i / 24.0f), down);
        c.player.Step(1);
    }
    Vec3 tip = start;
    for (int i = 0; i < 8; ++i) {
        // With a rise of 0.05, eight frames lift the tip from 0.20 to 0.60 and carry it from -0.45
        // to 0.27 in z.
        tip += Vec3(aside, rise, 0.09f);
        PlaceTip(Hand::Right, tip, down);
        c.player.Step(1);
    }
    // No step follows, so the release takes effect once the caller advances the game.
    Headset().hands[1].grip = 0;
}

}  // namespace qz::tour::seated
