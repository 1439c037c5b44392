/*
 * Tests four separate pieces of the flat-screen table: the tongs' arm, the limits of the
 * first-person look, the switch between shared and seat cups, and the cups that slide between a
 * docked place and home. Each test builds just the objects it needs in an empty scene and calls
 * the component directly, passing the time step itself where motion is involved.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "match/table/EatAreaCollider.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/avatars/TongsVisual.h"
#include "online/flat/CupProximitySlideDriver.h"
#include "online/flat/FlatOnlineSetup.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz {
namespace {

using namespace engine;

using FlatOnlineSetupTest = engine::testing::EmptySceneTest;

TEST_F(FlatOnlineSetupTest, TongsCloseOnlyToTheHoldingAngleAndFollowTheGripAtTheirSpeed) {
    Object& tongs = Object::Create("Tongs");
    Object& arm = Object::Create("Arm", &tongs);
    Object& socket = Object::Create("MeatSocket", &tongs);
    auto& visual = tongs.AddComponent<TongsVisual>();
    visual.SetMovableArm(&arm.GetTransform());
    EXPECT_EQ(visual.MeatSocket(), &socket.GetTransform());
    visual.holdOpenAngle = 6;
    // The same full grip gives two angles: 0 with nothing held, and holdOpenAngle, here 6, as soon
    // as something is.
    visual.SetGrip01(1);
    EXPECT_FLOAT_EQ(visual.PosedAngle(), 0);
    visual.SetHolding(true);
    EXPECT_NEAR(visual.PosedAngle(), 6, 1e-4f);  // the grip capped at 2/3
    EXPECT_NEAR(Math::EulerAngles(arm.GetTransform().LocalRotation()).x, 6, 1e-3f);

    // SetGrip01 sets the grip at once, while SetGripTarget only names where Step shall take it. At
    // 8 per second a step of 0.0625 s moves it by 0.5.
    visual.SetGrip01(0);
    visual.SetGripTarget(1);
    visual.Step(0.0625f);
    EXPECT_FLOAT_EQ(visual.Grip(), 0.5f);
    visual.Step(0.0625f);
    EXPECT_FLOAT_EQ(visual.Grip(), 1.0f);  // 0 to 1 in 0.125 s
    // Targets are clamped to the range 0 to 1, so 7 becomes 1.
    visual.SetGripTarget(7);
    EXPECT_FLOAT_EQ(visual.GripTarget(), 1.0f);

    Object& bare = Object::Create("Bare");
    // Without a child named MeatSocket the tongs' own transform serves, so the caller gets a
    // usable socket either way.
    EXPECT_EQ(bare.AddComponent<TongsVisual>().MeatSocket(), &bare.GetTransform());
}

TEST_F(FlatOnlineSetupTest, TheLookStopsAtItsLimits) {
    Object& rigObject = Object::Create("Rig");
    Object& cameraObject = Object::Create("Camera", &rigObject);
    auto& rig = rigObject.AddComponent<PCFirstPersonRig>();
    rig.SetCamera(&cameraObject.AddComponent<Camera>());
    rig.ApplyLook(70, 0);
    // 70 + 20 would be 90, but the yaw stops at 75.
    rig.ApplyLook(20, 0);
    EXPECT_FLOAT_EQ(rig.Yaw(), 75);
    rig.ApplyLook(1, 0);
    EXPECT_FLOAT_EQ(rig.Yaw(), 75);
    rig.ApplyLook(0, 100);
    EXPECT_FLOAT_EQ(rig.Pitch(), -60);  // the mouse moving up looks up
    rig.ApplyLook(0, -200);
    EXPECT_FLOAT_EQ(rig.Pitch(), 60);
    // Placing the rig also clears the look gathered so far, for the yaw as well as for the
    // camera's own rotation.
    rig.PlaceAt({1, 2, 3}, Math::Identity);
    EXPECT_FLOAT_EQ(rig.Yaw(), 0);
    EXPECT_EQ(cameraObject.GetTransform().LocalRotation(), Math::Identity);
}

TEST_F(FlatOnlineSetupTest, TheSharedCupShowsOnlyWhileNoSeatCupDoes) {
    auto& cups = Object::Create("Cups").AddComponent<FreeMultiCupManager>();
    Object& shared = Object::Create("SharedCup");
    Object& sharedArea = Object::Create("EatArea", &shared);
    auto& sharedRenderer = shared.AddComponent<MeshRenderer>();
    cups.sharedCupEatArea = &sharedArea;
    cups.sharedCupRenderer = &sharedRenderer;
    // Only seats 0 and 1 get a cup, and both start inactive, so the first update has to show the
    // shared one.
    for (int i = 0; i < 2; ++i) {
        Object& root = Object::Create("Cup_" + std::to_string(i));
        root.AddComponent<MeshRenderer>();
        Object& mine = Object::Create("Mine", &root);
        root.SetActive(false);
        cups.seatCups[static_cast<size_t>(i)] = {&root, &mine};
    }
    cups.UpdateSharedCup();
    EXPECT_TRUE(sharedArea.ActiveSelf());
    EXPECT_TRUE(sharedRenderer.Enabled());
    cups.SetSeatCupActive(1, true, true);
    EXPECT_FALSE(sharedArea.ActiveSelf());
    EXPECT_FALSE(sharedRenderer.Enabled());
    EXPECT_TRUE(cups.seatCups[1].MineText->ActiveSelf());
    cups.SetSeatCupActive(0, true, false);
    EXPECT_FALSE(cups.seatCups[0].MineText->ActiveSelf());
    // Seat 0 still has its cup, so the shared one must stay hidden. It returns only when the last
    // seat cup is switched off.
    cups.SetSeatCupActive(1, false, false);
    EXPECT_FALSE(sharedArea.ActiveSelf());
    cups.SetSeatCupActive(0, false, false);
    EXPECT_TRUE(sharedArea.ActiveSelf());
    cups.SetSeatCupActive(-1, true, true);  // ignored
    cups.SetSeatCupActive(9, true, true);

    // With this flag even the player's own active cup shows neither its label nor its renderer.
    cups.hideSeatCupVisuals = true;
    cups.SetSeatCupActive(0, true, true);
    EXPECT_FALSE(cups.seatCups[0].MineText->ActiveSelf());
    EXPECT_FALSE(cups.seatCups[0].CupRoot->GetComponent<MeshRenderer>()->Enabled());
}

TEST_F(FlatOnlineSetupTest, CupsSlideHomeForMeatAndOwnPointersOnly) {
    // One seat cup on the near side, its eat area a child trigger.
    Object& cup = Object::Create("Cup");
    cup.GetTransform().SetPosition({0.3f, 0.0f, -0.25f});
    Object& area = Object::Create("EatArea", &cup);
    area.AddComponent<EatAreaCollider>().id = 1;
    area.AddComponent<BoxCollider>().size = {0.1f, 0.1f, 0.1f};
    auto& driver = Object::Create("Driver").AddComponent<CupProximitySlideDriver>();
    driver.Initialize(0.1f, 0);
    ASSERT_EQ(driver.Entries().size(), 1u);
    // A reference to the live entry, so slideT can be read after each run without fetching it
    // again. 1 means docked and 0 means home.
    const auto& e = driver.Entries()[0];
    const Vec3 docked = cup.GetTransform().Position();
    EXPECT_LT(docked.z, -0.25f);                                   // toward its own edge
    // The area is a child of the cup, so it would move along with it unless the driver made up for
    // the slide.
    EXPECT_NEAR(area.GetTransform().Position().z, -0.25f, 1e-5f);  // the area stays where it is

    using Probe = CupProximitySlideDriver::Probe;
    const Vec3 over{0.3f, 0.1f, -0.25f};
    double now = 1;
    // The clock carries on from one run to the next, so time never jumps back between them. Half a
    // second makes 30 ticks.
    const auto run = [&](std::vector<Probe> probes, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            driver.Tick(probes, now += 1.0 / 60, 1.0f / 60);
    };
    run({{over, false, false}}, 0.5f);  // someone else's empty pointer
    EXPECT_EQ(e.slideT, 1);
    run({{over, true, false}}, 0.5f);  // someone else's pointer with meat
    EXPECT_EQ(e.slideT, 0);
    run({}, 1.0f);
    EXPECT_EQ(e.slideT, 1);
    run({{over, false, true}}, 0.5f);  // the player's own pointer over the own cup
    EXPECT_EQ(e.slideT, 0);
    EXPECT_NEAR(cup.GetTransform().Position().z, -0.25f, 1e-4f);
    // Just outside the enter margin but inside the exit margin: an out cup stays out.
    run({{{0.3f, 0.1f, -0.25f + 0.05f + 0.15f}, false, true}}, 0.5f);
    EXPECT_EQ(e.slideT, 0);
    run({}, 1.0f);
    // The same point at z = -0.05, 0.15 past the area's edge, leaves a docked cup docked. Only the
    // state before differs, so a pointer resting between the two margins cannot make the cup go
    // back and forth.
    run({{{0.3f, 0.1f, -0.25f + 0.05f + 0.15f}, false, true}}, 0.5f);
    EXPECT_EQ(e.slideT, 1);

    driver.GetObject().Destroy();
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_NEAR(cup.GetTransform().Position().z, -0.25f, 1e-5f);  // home again

    // Asked to dock further than its eat area reaches, the cup stops over the area's edge: a piece let go
    // over it where it shows is still eaten.
    auto& far = Object::Create("FarDriver").AddComponent<CupProximitySlideDriver>();
    // Set before Initialize, because that call already moves the cup to its docked place.
    far.dockDistance = 0.3f;
    far.Initialize(0.1f, 0);
    EXPECT_LT(cup.GetTransform().Position().z, -0.25f);
    // The area is 0.1 deep, so the slide ends after 0.05 at z = -0.30, not after the 0.3 asked
    // for.
    EXPECT_NEAR(cup.GetTransform().Position().z, -0.25f - 0.05f, 1e-4f);
}

}  // namespace
}  // namespace qz
