// The head-following canvases: when they first place themselves, their dead zones and catch-ups, the
// clocks they run on and what a recentre does.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "foundation/core/GameDeltaTime.h"
#include "tests/vr/hud/HudFixture.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRLazyHud.h"
#include "vr/scene/hud/VRUIFollower.h"

namespace qz::testing {

using namespace engine;
using vr::HudLayer;
using vr::VRHudLock;
using vr::VRLazyHud;
using vr::VRUIFollower;

TEST_F(HudTest, TheHeadLockedCanvasHangsRigidlyInFrontOfTheEyes) {
    EXPECT_FLOAT_EQ(VRHudLock::CanvasUnitsForAngle(0), 0);
    EXPECT_NEAR(VRHudLock::CanvasUnitsForAngle(-10), -352.6f, 0.1f);
    VRHudLock& lock = VRHudLock::GetOrCreate();
    lock.GetObject().SetActive(false);
    EXPECT_EQ(&VRHudLock::GetOrCreate(), &lock) << "an inactive lock is still the scene's";
    lock.GetObject().SetActive(true);
    EXPECT_EQ(lock.GetObject().Layer(), 5);
    EXPECT_EQ(lock.GetComponent<Canvas>()->sortingOrder, 100);

    Look(40, -15);
    Step();
    const Transform& head = Head();
    EXPECT_TRUE(Near(lock.GetTransform().Position(), head.Position() + head.Forward() * 1.2f, 1e-4f));
    EXPECT_LT(Math::Angle(lock.GetTransform().Rotation(), head.Rotation()), 0.01f);
}

TEST_F(HudTest, ALazyHudWaitsForAPoseThenFollowsOnlyPastItsDeadZone) {
    VRLazyHud& gameplay = VRLazyHud::GetOrCreate(HudLayer::Gameplay);
    VRLazyHud& popup = VRLazyHud::GetOrCreate(HudLayer::Popup);
    EXPECT_NE(&gameplay, &popup);
    EXPECT_EQ(&VRLazyHud::GetOrCreate(HudLayer::Gameplay), &gameplay);
    EXPECT_EQ(gameplay.GetComponent<Canvas>()->sortingOrder, 90);
    EXPECT_EQ(popup.GetComponent<Canvas>()->sortingOrder, 95);
    EXPECT_FLOAT_EQ(popup.Distance(), 0.9f);

    // A headset still at the tracking origin: nothing for two seconds, then whatever pose there is.
    Look(30, 0, {0, 0, 0});
    Step(1.9f);
    EXPECT_FALSE(gameplay.HasSnapped());
    Step(0.15f);
    ASSERT_TRUE(gameplay.HasSnapped());
    EXPECT_NEAR(gameplay.CurrentYaw(), 30, 1e-3);

    Look(50);  // 20 degrees on: inside the dead zone
    Step(1);
    EXPECT_NEAR(gameplay.CurrentYaw(), 30, 1e-3);
    Look(56);  // 26: a catch-up that ends exactly on the head
    Step(0.1f);
    EXPECT_GT(gameplay.CurrentYaw(), 30.5f);
    EXPECT_LT(gameplay.CurrentYaw(), 56);
    Step(2);
    EXPECT_FLOAT_EQ(gameplay.CurrentYaw(), 56);
    const Transform& head = Head();
    EXPECT_TRUE(Near(gameplay.GetTransform().Position(), head.Position() + head.Forward() * 1.2f, 1e-3f));

    // Pitch has a dead zone of its own, 12 degrees.
    Look(56, 10);
    Step(1);
    EXPECT_NEAR(gameplay.CurrentPitch(), 0, 1e-3);
    Look(56, 14);
    Step(2);
    EXPECT_FLOAT_EQ(gameplay.CurrentPitch(), 14);
}

TEST_F(HudTest, TheLazyHudFollowsOnRealTimeAndTheMenuFollowerOnGameTime) {
    VRLazyHud& hud = VRLazyHud::GetOrCreate(HudLayer::Gameplay);
    Object& menu = Object::Create("Menu");
    auto& canvas = menu.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    VRUIFollower* follower = VRUIFollower::Attach(&canvas, 1.25f, -0.3f, 40, 10);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(VRUIFollower::Attach(nullptr, 1, 0, 0, 0), nullptr);
    Step();
    ASSERT_TRUE(hud.HasSnapped() && follower->HasSnapped());
    // The follower: 1.25 m out horizontally, 0.3 m under the eyes, pitched 10 degrees, whatever the
    // head's own pitch.
    Look(0, 30);
    Step();
    EXPECT_TRUE(Near(menu.GetTransform().Position(), Vec3(0, 0.2f, 1.25f), 1e-4f));
    EXPECT_NEAR(vr::VRHeadPose::NormalizedPitch(menu.GetTransform().EulerAngles().x), 10, 1e-3);

    Time::SetTimeScale(0);
    GameDeltaTime::IsPause = true;
    Look(90);
    Step(2);
    EXPECT_FLOAT_EQ(hud.CurrentYaw(), 90) << "the lazy HUD keeps up while the game is paused";
    EXPECT_NEAR(follower->CurrentYaw(), 0, 1e-3) << "the menu follower waits for game time";
    Time::SetTimeScale(1);
    Step(2);
    EXPECT_FLOAT_EQ(follower->CurrentYaw(), 90);

    // Height: a change under 0.2 m is ignored, a larger one caught up.
    Look(90, 0, {0, 0.65f, 0});
    Step(1);
    EXPECT_NEAR(follower->CurrentHeight(), 0.2f, 1e-4);
    Look(90, 0, {0, 0.8f, 0});
    Step(3);
    EXPECT_FLOAT_EQ(follower->CurrentHeight(), 0.5f);
}

TEST_F(HudTest, ARecentreSnapsOnlyWhatHasPlacedItselfBefore) {
    VRLazyHud& hud = VRLazyHud::GetOrCreate(HudLayer::Popup);
    Look(0, 0, {0, 0, 0});
    Step();
    vr::VRSceneBootstrap::Recentered().Raise();
    EXPECT_FALSE(hud.HasSnapped());
    Look(10);
    Step();
    ASSERT_TRUE(hud.HasSnapped());
    Look(20);  // inside the dead zone: only a recentre moves it there
    Step();
    EXPECT_NEAR(hud.CurrentYaw(), 10, 1e-3);
    vr::VRSceneBootstrap::Recentered().Raise();
    EXPECT_NEAR(hud.CurrentYaw(), 20, 1e-3);
}

}  // namespace qz::testing
