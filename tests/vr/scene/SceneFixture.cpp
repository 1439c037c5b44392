/*
 * Drives a full headset scene one fixed 1/60 s frame at a time. Hand poses are kept as world
 * positions of the tool tips and turned into controller poses again before the frames that Frames
 * steps, so a hand stays where a test put it even when the rig moves under it. Placing a tip runs
 * no frame by itself; moving, gripping and pressing the menu do. SetUp must come first, then
 * LoadScene, which fills in the manager and rests both hands beside the head.
 */
#include "tests/vr/scene/SceneFixture.h"

#include "content/Scenes.h"
#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/MatchServices.h"
#include "tests/match/TableFixture.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/interaction/VRMeatInteractor.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

void VRSceneTest::SetUp() {
    ResetTableWorld();
    GameDeltaTime::ResetPause();

    // Wherever the player's room put the head, turned away from the table: the recentre seats it.
    driver = &InstallScriptedHeadset({0.3f, 1.1f, 0.2f}, Math::Euler(25, 70, 0));
    content::RegisterScenes();
    content::UseHeadsetTables();
}

void VRSceneTest::TearDown() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    MatchServices::ResetProviders();
    GameDeltaTime::ResetPause();
}

void VRSceneTest::LoadScene(const std::string& name) {
    SceneManager::Load(name);
    FrameLoop::RunFrame(Frame);
    // A game manager waits for the application's start-up, which may wait for its backend.
    for (int i = 0; i < 600 && !(GameManager::Instance() && GameManager::Instance()->IsInitialized()); ++i)
        FrameLoop::RunFrame(Frame);
    // The wait above gives up after 600 frames, 10 s of game time, so a start-up that hangs fails
    // here. A failed assertion leaves this function early, with the hands not yet placed.
    manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->IsInitialized());
    // Hands rest low at the sides until a test moves them.
    const Vec3 seat = HeadPosition();
    PlaceTip(Hand::Left, seat + Vec3(-0.35f, -0.38f, 0.0f), Math::Identity);
    PlaceTip(Hand::Right, seat + Vec3(0.35f, -0.38f, 0.0f), Math::Identity);
    Frames(1);
}

void VRSceneTest::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        // The rig may have moved in the last frame, so the controller poses are worked out anew
        // before the next one.
        Repose();
        FrameLoop::RunFrame(Frame);
    }
}

xr::XrRig& VRSceneTest::Rig() const {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    EXPECT_NE(rig, nullptr);
    return *rig;
}

Object* VRSceneTest::PointFromAfarAtAnOnion() {
    Object* onion = World::Find("Table/Plate_veggies/Onion");
    if (!onion) return nullptr;
    const Vec3 at = onion->GetTransform().Position();
    // The tip ends up about 0.64 m from the onion, above and in front of it, and the rotation aims
    // it straight there.
    const Vec3 from = at + Vec3(-0.05f, 0.45f, -0.45f);
    PlaceTip(Hand::Right, from, Math::LookRotation(at - from));
    Frames(2);
    return onion;
}

void VRSceneTest::PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    tips[hand] = {tip, rotation};
    Repose();
}

Vec3 VRSceneTest::Tip(Hand hand) const {
    return tips[hand].tip;
}

Quat VRSceneTest::Turn(Hand hand) const {
    return tips[hand].rotation;
}

void VRSceneTest::MoveTip(Hand hand, Vec3 to, float seconds) {
    const Vec3 from = Tip(hand);
    // At least one step is taken, so a time of 0 jumps to the target in a single frame; 0.5 s
    // makes 30 steps. The last step has a fraction of exactly 1 and lands on the target.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / Frame)));
    for (int i = 1; i <= steps; ++i) {
        PlaceTip(hand, Math::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)), Turn(hand));
        Frames(1);
    }
}

void VRSceneTest::Grip(Hand hand, bool down) {
    driver->hands[static_cast<size_t>(hand)].grip = down ? 1.0f : 0.0f;
    Frames(1);
}

void VRSceneTest::SwingAndLetGo(Vec3 from, float seconds, Vec3 step) {
    MoveTip(Hand::Right, from, seconds);
    for (int i = 0; i < 8; ++i) {
        // The step is a distance per frame: 0.02 m a frame is a swing of 1.2 m/s.
        PlaceTip(Hand::Right, Tip(Hand::Right) + step, Turn(Hand::Right));
        Frames(1);
    }
    Grip(Hand::Right, false);
}

void VRSceneTest::PressMenu() {
    // The button is down for one frame and up for the next, so a second call is a new press and
    // not a longer hold.
    driver->hands[static_cast<size_t>(Hand::Left)].menu = true;
    Frames(1);
    driver->hands[static_cast<size_t>(Hand::Left)].menu = false;
    Frames(1);
}

std::vector<Meat*> VRSceneTest::Pieces() const {
    return LivePieces();
}

vr::VRMeatInteractor* VRSceneTest::RightHand() {
    for (vr::VRMeatInteractor* hand : World::FindAll<vr::VRMeatInteractor>())
        if (hand->HandSide() == Hand::Right) return hand;
    return nullptr;
}

Meat* VRSceneTest::TakeFromDish() {
    PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Math::Euler(60, 0, 0));
    Frames(2);
    Grip(Hand::Right, true);
    Meat* held = RightHand() ? RightHand()->HeldMeat() : nullptr;
    // An empty hand must not stay closed, or the next Grip would bring no fresh press.
    if (!held) Grip(Hand::Right, false);
    return held;
}

Vec3 VRSceneTest::DishPoint(const char* name) const {
    return TableItemAt(name);
}

Vec3 VRSceneTest::HeadPosition() const {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    // Without a rig or a head the result is NaN, which fails near-comparisons instead of passing
    // for a real place.
    return rig && rig->head ? rig->head->Position() : Vec3(NAN);
}

}  // namespace qz::testing
