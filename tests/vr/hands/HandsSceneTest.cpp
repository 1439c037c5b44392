// The hands at the real table, driven by poses and buttons alone.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "match/cursor/Cursor.h"
#include "match/table/Dish.h"
#include "match/vr/VRGrabContact.h"
#include "tests/vr/hands/HandsFixture.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/interaction/WristRollFlip.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

// The tool pointing forward and down toward the table.
const Quat Down = Math::Euler(60, 0, 0);
// A level tool, a little down, as a hand holds a piece to turn it.
const Quat Level = Math::Euler(15, 0, 0);

// The roll is multiplied on the right, so it turns the tool about its own length and leaves the
// direction it points in unchanged.
Quat Rolled(float degrees) {
    return Level * Math::AngleAxis(degrees, Math::Forward);
}

// Gives 1 when the piece's own up points up, -1 when it lies turned over and 0 when it stands on
// edge.
float UpDot(const Meat& meat) {
    return glm::dot(meat.GetTransform().Rotation() * Math::Up, Math::Up);
}

}  // namespace

class HandsScene : public HandsTest {
protected:
    // Takes a new piece from the beef dish with the right hand.
    Meat* TakeFromDish() {
        PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
        // The hover must have found the dish before the grip closes, since the grab acts on what
        // is hovered.
        Frames(2);
        EXPECT_NE(dynamic_cast<Dish*>(hands.right->CurrentHoverTarget()), nullptr);
        Grip(Hand::Right, true);
        // Null when nothing was taken. The check above does not stop the test, so callers assert
        // on the result.
        return hands.right->HeldMeat();
    }
};

TEST_F(HandsScene, TakeGrillFlipByTheWristAndEatForItsScore) {
    EXPECT_TRUE(World::FindAll<Cursor>().empty()) << "the hands stand in for the chopstick cursor";
    const int pulses = Pulses(Hand::Right);
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    EXPECT_EQ(meat->MoveStateValue(), static_cast<int>(MoveState::MoveStart));
    EXPECT_TRUE(meat->vrPlacement);
    EXPECT_EQ(Pulses(Hand::Right), pulses + 1) << "a grab buzzes once";
    // The piece goes with the hand.
    MoveTip(Hand::Right, {0.0f, 0.06f, 0.0f}, 0.8f);
    EXPECT_LT(glm::length(meat->GetTransform().Position() - Tip(Hand::Right)), 0.1f);

    // Let go slowly over the grate: laid on it, not thrown.
    Grip(Hand::Right, false);
    // Asked right after the release, because a piece that was thrown and has landed no longer
    // counts as thrown and would slip through a later check.
    EXPECT_FALSE(vr::MeatThrowController::IsThrown(meat));
    Run(0.5f);
    EXPECT_TRUE(meat->IsOnPan());
    EXPECT_NEAR(meat->GetTransform().Position().y, Meat::PAN_Y, 0.002f);
    EXPECT_NEAR(UpDot(*meat), 1.0f, 0.01f) << "side A lies flat";
    Run(2.0f);
    // The piece was let go 2.5 s ago, so a bound of 1.5 leaves room for the drop onto the grate.
    EXPECT_GT(meat->GrillProgress(Meat::Side::A), 1.5f);

    // Pick it off the grate with a level tool and roll the wrist: 70 degrees turns it over.
    PlaceTip(Hand::Right, meat->GetTransform().Position() + Vec3(0.0f, 0.025f, -0.05f), Level);
    Frames(2);
    ASSERT_EQ(hands.right->CurrentHoverTarget(), meat);
    Grip(Hand::Right, true);
    ASSERT_TRUE(hands.right->IsHolding());
    EXPECT_TRUE(manager->OnPanMeats().empty()) << "taken off the grate";
    const int beforeRoll = Pulses(Hand::Right);
    // The wrist turns over 14 frames of 5 degrees each, with the tip held in place. A roll that
    // keeps going past the turning point must still flip the piece just once, which the counts
    // below check.
    for (int degrees = 5; degrees <= 70; degrees += 5) {
        PlaceTip(Hand::Right, Tip(Hand::Right), Rolled(static_cast<float>(degrees)));
        Frames(1);
    }
    EXPECT_EQ(meat->SideValue(), static_cast<int>(Meat::Side::B));
    EXPECT_EQ(Pulses(Hand::Right), beforeRoll + 1) << "one flip, one buzz";

    // Bring it to the mouth, still rolled, and let go there: eaten, and scored by the mode.
    const Vec3 mouth = hands.mouth->GetTransform().Position();
    // The overload without a rotation keeps the last one, so the hand arrives still rolled by 70
    // degrees.
    MoveTip(Hand::Right, mouth + Vec3(0.0f, 0.0f, 0.05f), 1.0f);
    EXPECT_TRUE(hands.mouth->IsInMouthZone(meat->GetTransform().Position()));
    // The mouth zone was checked with the piece still held, so the release is what starts the
    // eating. The bite is looked for only after a further 1.5 s.
    Grip(Hand::Right, false);
    Run(1.5f);
    ASSERT_EQ(mode->bites.size(), 1u);
    EXPECT_EQ(mode->bites[0].eatPos, 0);
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(HandsScene, PiecePutDownOffTheGrateLiesOnTheTableThenGoes) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, {0.3f, 0.08f, -0.1f}, 0.8f);
    Grip(Hand::Right, false);
    Run(0.3f);
    // Checked after 0.3 s, while the piece still lies there. This shows that it drops first and
    // vanishes later, not at the moment of release.
    ASSERT_EQ(Pieces().size(), 1u);
    EXPECT_FALSE(meat->IsOnPan());
    EXPECT_NEAR(meat->GetTransform().Position().y, 0.0f, 0.03f)
        << "dropped onto the table where it was let go";
    Run(2.0f);
    EXPECT_TRUE(Pieces().empty()) << "a solo piece put down off the grate vanishes";
    EXPECT_TRUE(mode->bites.empty());
}

TEST_F(HandsScene, ThrownAtTheWallItSticksSlidesAndIsFinished) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, {0.2f, 0.25f, -0.3f}, 0.6f);
    // A quick swing forward and up, let go mid-swing.
    for (int i = 0; i < 8; ++i) {
        // Each frame adds 0.02 up and 0.06 forward, which at 60 frames a second is 1.2 and 3.6
        // units a second. The bound of 2.0 on the flight's forward speed leaves room for
        // smoothing.
        PlaceTip(Hand::Right, Tip(Hand::Right) + Vec3(0.0f, 0.02f, 0.06f), Turn(Hand::Right));
        Frames(1);
    }
    // The hand does not move in the frame of the release, so the throw has to take its speed from
    // the frames before it.
    driver->hands[static_cast<size_t>(Hand::Right)].grip = 0;
    Frames(1);
    auto* flight = meat->GetComponent<vr::MeatThrowController>();
    ASSERT_NE(flight, nullptr) << "a fast forward swing throws";
    EXPECT_GT(flight->Velocity().z, 2.0f);

    // It flies to the wall and clings there, flat against it.
    for (int i = 0; i < 180 && flight->CurrentPhase() == vr::MeatThrowController::Phase::Flight; ++i)
        Frames(1);
    ASSERT_EQ(flight->CurrentPhase(), vr::MeatThrowController::Phase::WallStick);
    const Vec3 stuck = meat->GetTransform().Position();
    EXPECT_NEAR(stuck.z, WallZ - 0.015f, 0.002f);
    // The piece's up points back into the room, away from the wall, so it clings with its
    // underside.
    EXPECT_NEAR(glm::dot(meat->GetTransform().Rotation() * Math::Up, -Math::Forward), 1.0f, 0.01f);

    // Then it crawls down the wall, never off it.
    Run(2.0f);
    ASSERT_TRUE(meat->IsAlive());
    EXPECT_EQ(flight->CurrentPhase(), vr::MeatThrowController::Phase::WallSlide);
    const Vec3 sliding = meat->GetTransform().Position();
    // Compared with the place where it stuck: it must be lower by more than 0.01, while its
    // distance from the wall stays the same.
    EXPECT_LT(sliding.y, stuck.y - 0.01f);
    EXPECT_NEAR(sliding.z, stuck.z, 0.002f);
    // The limit depends on the stickiness this piece has on the wall, so it is worked out from the
    // flight and not written as one number.
    EXPECT_LE(flight->SlideVelocity(),
              0.35f * vr::MeatStickSlip::SpeedScale(flight->WallStickiness()) + 1e-4f);

    // Down at the floor it rests, shrinks away and is finished for good, not handed back unseen.
    bool done = false;
    int stateAtEnd = -1;
    // A Ref and not the bare pointer, because the piece may be gone by the time the event fires.
    // In that case stateAtEnd keeps its -1 and the check below fails.
    const Ref<Meat> piece(meat);
    const int subscription = Meat::OnDone().Subscribe([&] {
        done = true;
        if (piece) stateAtEnd = piece->MoveStateValue();
    });
    Run(14.0f);
    // The handler holds references to locals of this test, so it must not outlive them.
    Meat::OnDone().Unsubscribe(subscription);
    EXPECT_TRUE(done);
    EXPECT_EQ(stateAtEnd, static_cast<int>(MoveState::MoveStart))
        << "finished where it vanished, never released";
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(mode->bites.empty());
}

TEST_F(HandsScene, ATableLandingKeepsSideBTurnedOverAndRebased) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, {0.02f, 0.1f, 0.0f}, 0.6f);
    Grip(Hand::Right, false);
    Run(0.5f);
    ASSERT_TRUE(meat->IsOnPan());
    meat->Flip();
    Run(0.5f);
    // The landing is only worth checking from side B up. A piece still on side A would pass
    // through the same steps without showing that the turn is kept.
    ASSERT_EQ(meat->SideValue(), static_cast<int>(Meat::Side::B));
    ASSERT_NEAR(UpDot(*meat), -1.0f, 0.01f);
    const float yaw = meat->GetTransform().EulerAngles().y;

    // Tossed straight up from the grate, it tumbles and comes down on the table over the grill.
    meat->StartMove();
    // At ordinary gravity a toss of 1.5 upward is back at its starting height after about 0.3 s,
    // well within the second that is run below.
    auto* flight = vr::MeatThrowController::Launch(meat, {0.0f, 1.5f, 0.0f}, nullptr, -1);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(vr::MeatThrowController::Launch(meat, {0.0f, 1.5f, 0.0f}, nullptr, -1), nullptr)
        << "a flying piece is not launched twice";
    Run(1.0f);
    EXPECT_FALSE(vr::MeatThrowController::IsThrown(meat));
    Run(0.5f);
    EXPECT_TRUE(meat->IsOnPan());
    EXPECT_EQ(meat->SideValue(), static_cast<int>(Meat::Side::B));
    EXPECT_NEAR(UpDot(*meat), -1.0f, 0.01f) << "still lying on side B";
    // Flipping back shows side A up with the same heading: the landing rebased the rotation.
    const float landedYaw = meat->GetTransform().EulerAngles().y;
    meat->Flip();
    Run(0.5f);
    EXPECT_NEAR(UpDot(*meat), 1.0f, 0.01f);
    // DeltaAngle takes the short way round, so headings of 359.5 and 0.2 degrees differ by 0.7 and
    // not by 359.3.
    EXPECT_NEAR(std::abs(Math::DeltaAngle(meat->GetTransform().EulerAngles().y, landedYaw)), 0.0f, 1.0f);
    (void)yaw;
}

TEST_F(HandsScene, TheNearestPieceIsHoveredAndTheHoveredOneKeepsItsLead) {
    Meat* first = TakeFromDish();
    ASSERT_NE(first, nullptr);
    MoveTip(Hand::Right, {-0.06f, 0.06f, 0.0f}, 0.6f);
    Grip(Hand::Right, false);
    Meat* second = TakeFromDish();
    ASSERT_NE(second, nullptr);
    MoveTip(Hand::Right, {0.06f, 0.06f, 0.0f}, 0.6f);
    Grip(Hand::Right, false);
    // Moves the hand well away, so that both pieces settle on the grate without being hovered or
    // held.
    PlaceTip(Hand::Right, Seat + Vec3(0.35f, 0.3f, 0.0f), Math::Identity);
    Run(0.5f);
    ASSERT_TRUE(first->IsOnPan() && second->IsOnPan());

    const Vec3 a = first->GetTransform().Position(), b = second->GetTransform().Position();
    const Vec3 forward = Down * Math::Forward;
    const Scene* scene = first->GetObject().GetScene();
    // Calls the search directly with a chosen tip and a chosen current target, so the preference
    // for the hovered piece can be tried without moving a hand. Both pieces must be listed on
    // every call, the losing one too.
    auto find = [&](Vec3 tip, Component* current) {
        Collider* collider = nullptr;
        std::vector<vr::VRMeatInteractor::MeatHoverDebugEntry> entries;
        Component* found = vr::VRMeatInteractor::FindContactTarget(tip, forward, current, scene, collider,
                                                                   &entries, 0.09f, 0.02f);
        EXPECT_EQ(entries.size(), 2u);
        return found;
    };
    const Vec3 lift{0.0f, 0.03f, -0.04f};
    EXPECT_EQ(find(a + lift, nullptr), first);
    EXPECT_EQ(find(b + lift, nullptr), second);
    // Halfway between the pieces neither is nearer, so the current target decides. Asking once
    // with each of them rules out that the order of the search settles it.
    const Vec3 between = (a + b) * 0.5f + lift;
    EXPECT_EQ(find(between, first), first);
    EXPECT_EQ(find(between, second), second);
    // With the pieces about 0.12 apart, the tip is some 0.05 from the second and 0.13 from the
    // first. Being the current target does not make up for that.
    EXPECT_EQ(find(b + lift, first), second) << "a clearly nearer piece takes the hover";
}

TEST_F(HandsScene, WithoutAToolPointAHandNeitherHoversNorGrabs) {
    // Clears the point the hand grabs with. The hand is then put where a grab would otherwise
    // succeed, so only the missing point can be the reason that nothing happens.
    hands.right->attachPoint = {};
    PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
    Frames(2);
    EXPECT_EQ(hands.right->CurrentHoverTarget(), nullptr);
    Grip(Hand::Right, true);
    Frames(2);
    EXPECT_FALSE(hands.right->IsHolding());
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(HandsScene, OnePressForBothButtonsAndOneHandForOnePiece) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    auto& right = driver->hands[static_cast<size_t>(Hand::Right)];
    // The trigger goes down before the grip comes up, so there is no frame in which both are open.
    // The hold ends only when the last of the two is let go.
    right.trigger = 1;
    Frames(1);
    right.grip = 0;
    Frames(2);
    EXPECT_TRUE(hands.right->IsHolding()) << "the trigger still holds";

    // The other hand reaching for the held piece, away from the dish, does not take it.
    MoveTip(Hand::Right, {0.25f, 0.1f, -0.2f}, 0.5f);
    PlaceTip(Hand::Left, meat->GetTransform().Position() + Vec3(0.0f, 0.02f, -0.03f), Down);
    Frames(1);
    Grip(Hand::Left, true);
    // The piece stays with the hand that took it first; a press by the other hand neither shares
    // it nor pulls it away.
    EXPECT_FALSE(hands.left->IsHolding());
    right.trigger = 0;
    Frames(1);
    EXPECT_FALSE(hands.right->IsHolding());
}

TEST_F(HandsScene, PauseLetsGoAndNothingIsTakenUntilTheGripIsReleased) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    bool paused = true;
    // The callback reads the local flag each time it is asked, so the test opens and closes the
    // pause by assigning to it.
    manager->screens.pauseMenuOpen = [&] { return paused; };
    Frames(1);
    EXPECT_FALSE(hands.right->IsHolding());
    paused = false;
    // The scripted grip is still at 1 from taking the piece, and the hand is over the dish again.
    // Only the lack of a fresh press keeps it from taking another.
    PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
    Frames(3);
    EXPECT_FALSE(hands.right->IsHolding()) << "the grip held through the pause is no new press";
    Grip(Hand::Right, false);
    Grip(Hand::Right, true);
    EXPECT_TRUE(hands.right->IsHolding());
}

TEST_F(HandsScene, TheHoverHighlightFollowsTheTarget) {
    auto* highlighter = hands.right->GetComponent<vr::VRGrabHighlighter>();
    ASSERT_NE(highlighter, nullptr);
    PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
    Frames(2);
    ASSERT_GT(highlighter->ActiveCount(), 0);
    Object* ghost = highlighter->Ghost(0);
    ASSERT_NE(ghost, nullptr);
    // The ghost has to lie on the dish itself and not at the tool's tip, which is 0.03 above it.
    EXPECT_LT(glm::length(ghost->GetTransform().Position() - DishPoint("Dish_Beef")), 0.001f);
    // Destroyed from outside, so the highlighter is left with a ghost that no longer exists and
    // has to notice this by itself.
    ghost->Destroy();
    Frames(2);
    ASSERT_NE(highlighter->Ghost(0), nullptr) << "a lost ghost is made again";
    EXPECT_TRUE(highlighter->Ghost(0)->ActiveSelf());
    PlaceTip(Hand::Right, Seat + Vec3(0.35f, 0.3f, 0.0f), Math::Identity);
    Frames(1);
    EXPECT_EQ(highlighter->ActiveCount(), 0);
}

}  // namespace qz::testing

namespace qz::testing {

// A point 0.4 below the mouth still counts as over its eat area, so a landing need not be at the
// mouth's height. A point off to the side at table height does not count.
TEST_F(HandsTest, OnlineLandingsLookForEatAreasBelow) {
    const engine::Vec3 mouth = hands.mouth->GetTransform().Position();
    EXPECT_TRUE(vr::MeatThrowController::IsOverEatArea(mouth - engine::Vec3(0.0f, 0.4f, 0.0f)));
    EXPECT_FALSE(vr::MeatThrowController::IsOverEatArea({0.3f, 0.0f, 0.1f}));
}

}  // namespace qz::testing

namespace qz::testing {

TEST_F(HandsTest, TheControllersOwnVelocityReachesTheToolTip) {
    auto& input = driver->hands[static_cast<size_t>(engine::xr::Hand::Right)];
    // These are the headset's own readings. The hand is not moved, so a speed worked out from its
    // positions could not give the values expected below.
    input.velocity = {0.5f, 0.0f, 1.0f};
    input.angularVelocity = {0.0f, 2.0f, 0.0f};  // turning right at 2 rad/s
    Frames(1);
    vr::ControllerVelocitySource* source = hands.right->VelocitySource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsLeft());
    vr::ReleaseVelocityTracker::DeviceVelocity device;
    ASSERT_TRUE(source->TryGetDeviceVelocity(device));
    EXPECT_NEAR(glm::length(device.linear - engine::Vec3(0.5f, 0.0f, 1.0f)), 0.0f, 1e-5f);
    // The tip lies ahead of the controller, so turning right swings it toward +x.
    EXPECT_NEAR(device.rotationTracking.x, 2.0f * vr::VRHandRig::ToolTip.z, 1e-4f);

    // One NaN component is enough to refuse the whole reading, although the linear velocity set
    // above is still finite.
    input.angularVelocity = {NAN, 0.0f, 0.0f};
    Frames(1);
    EXPECT_FALSE(source->TryGetDeviceVelocity(device)) << "a broken reading is no reading";
}

}  // namespace qz::testing
