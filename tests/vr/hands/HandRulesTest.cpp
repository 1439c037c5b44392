// The hands' rules as plain functions: release velocity, throw gestures, aiming, the wrist flip and how a
// released piece lies.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/interaction/WristRollFlip.h"
#include "vr/hands/throwing/ReleaseVelocity.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz::vr {

using namespace engine;
using Tracker = ReleaseVelocityTracker;

namespace {

// Samples of a point moving at `velocity` from t0, one every `step` seconds.
void Move(Tracker& tracker, Vec3& at, Vec3 velocity, float& t, int samples, float step = 1.0f / 60) {
    // The position and the clock belong to the caller, so a second call goes on where the first
    // stopped and one track can hold several speeds. Both advance before the push, so the starting
    // point itself is never a sample.
    for (int i = 0; i < samples; ++i) {
        at += velocity * step;
        t += step;
        // No device velocity is given, so the tracker has only the positions to work from.
        tracker.Push(at, at, std::nullopt, t);
    }
}

}  // namespace

TEST(ReleaseVelocity, ChordAndPeak) {
    Tracker empty;
    EXPECT_EQ(empty.ChordVelocity(0.1f, false), Vec3(0.0f));
    EXPECT_EQ(empty.ResolvePeak(0.12f), Vec3(0.0f));

    Tracker close;
    close.Push({0, 0, 0}, 0.0f);
    // Taken at face value this would be 100 m/s. Two samples so close together must give zero
    // instead of a wild throw.
    close.Push({0, 0, 1}, 0.01f);
    EXPECT_EQ(close.ResolvePeak(0.12f), Vec3(0.0f)) << "a span under 0.02 s says nothing";

    // An even swing: the chord is the velocity; no peak window returns the chord and no diagnostics.
    Tracker even;
    Vec3 at(0.0f);
    float t = 0;
    // Twelve samples span 11/60, about 0.18 s, which is more than the 0.1 s chord window needs.
    Move(even, at, {0, 0, 2}, t, 12);
    EXPECT_NEAR(even.ChordVelocity(0.1f, false).z, 2.0f, 1e-3f);
    EXPECT_NEAR(even.ResolvePeak(0).z, 2.0f, 1e-3f);
    EXPECT_EQ(even.LastPeakSpeed(), 0.0f);

    // Speeding up: the result points along the chord with the peak's length.
    Tracker faster;
    at = Vec3(0.0f);
    t = 0;
    Move(faster, at, {0, 0, 1}, t, 4);
    Move(faster, at, {0, 0, 3}, t, 4);
    const Vec3 peak = faster.ResolvePeak(0.12f);
    EXPECT_NEAR(peak.x, 0.0f, 1e-4f);
    EXPECT_NEAR(peak.z, faster.LastPeakSpeed(), 1e-4f);
    // The chord mixes slow and fast steps and comes to roughly 2.3 to 2.6 m/s, while the last
    // steps run at 3. The margin of 0.3 shows that the peak was used and not the average.
    EXPECT_GT(peak.z, faster.ChordVelocity(0.1f, false).z + 0.3f);

    // A swing that stops dead before the release is a placement: the slow chord comes back.
    Tracker stopped;
    at = Vec3(0.0f);
    t = 0;
    Move(stopped, at, {0, 0, 3}, t, 3);
    // The last five steps stand still for about 0.083 s. The 3 m/s steps are still inside the 0.12
    // s peak window, so without the stop rule this placement would leave the hand as a throw.
    Move(stopped, at, {0, 0, 0}, t, 5);
    EXPECT_NEAR(glm::length(stopped.ResolvePeak(0.12f)), glm::length(stopped.ChordVelocity(0.1f, false)),
                1e-4f);
}

TEST(ReleaseVelocity, RingKeepsTheNewest32) {
    Tracker tracker;
    // The 33rd push overwrites the first sample, x = 0. Index 0 is then the oldest one left, x =
    // 1, and index 31 the newest, x = 32.
    for (int i = 0; i < 33; ++i) tracker.Push({static_cast<float>(i), 0, 0}, static_cast<float>(i));
    EXPECT_EQ(tracker.Count(), 32);
    EXPECT_EQ(tracker.At(0).position.x, 1.0f);
    EXPECT_EQ(tracker.At(31).position.x, 32.0f);
}

TEST(ReleaseVelocity, DeviceVelocityWinsOnlyWhenItFits) {
    // The device reports the motion the positions show, but faster at the end: its peak is used.
    Tracker fits;
    Vec3 at(0.0f);
    float t = 0;
    for (int i = 0; i < 8; ++i) {
        at += Vec3(0, 0, 2) / 60.0f;
        t += 1.0f / 60;
        Tracker::DeviceVelocity device;
        // Only the last reading is above the 2 m/s of the positions, so the device agrees with the
        // track as a whole and its 2.5 can come through as the peak.
        device.linear = {0, 0, i == 7 ? 2.5f : 2.0f};
        fits.Push(at, at, device, t);
    }
    const Vec3 v = fits.ResolvePeak(0.12f);
    ASSERT_TRUE(fits.LastAngularMode().has_value());
    // Both pushed points are the same and no angular velocity is set, so the modes have nothing to
    // differ by.
    EXPECT_EQ(*fits.LastAngularMode(), Tracker::AngularMode::None) << "ties keep the earliest mode";
    EXPECT_NEAR(v.z, 2.5f, 1e-3f);

    // A device that disagrees with the positions is ignored.
    Tracker wrong;
    at = Vec3(0.0f);
    t = 0;
    for (int i = 0; i < 8; ++i) {
        at += Vec3(0, 0, 2) / 60.0f;
        t += 1.0f / 60;
        Tracker::DeviceVelocity device;
        // Twice the speed the positions show is too far off, and no angular mode is recorded for
        // it.
        device.linear = {0, 0, 4.0f};
        wrong.Push(at, at, device, t);
    }
    // The call is needed although its result is dropped, because resolving is what settles the
    // mode checked next.
    wrong.ResolvePeak(0.12f);
    EXPECT_FALSE(wrong.LastAngularMode().has_value());
}

TEST(ReleaseVelocity, HandSideFromNames) {
    struct Case {
        const char* top;
        const char* parent;
        bool left;
    } cases[] = {
        {"Rig", "Left Controller", true},
        {"Rig", "RIGHT CONTROLLER", false},
        {"Left Rig", "Hand", false},                    // nothing named as a controller: right
        {"Left Controller", "Controller Mount", true},  // a controller naming no side asks its parents
    };
    for (const Case& c : cases) {
        Object& top = Object::Create(c.top);
        Object& parent = Object::Create(c.parent, &top);
        Object& tip = Object::Create("Tip", &parent);
        // Only the tip is passed in, and it names neither a side nor a controller, so the answer
        // has to come from its parents.
        EXPECT_EQ(ControllerVelocitySource::IsLeftHand(&tip.GetTransform()), c.left) << c.parent;
    }
}

TEST(ThrowTuning, Gestures) {
    MeatThrowSettings settings;
    // The downward case keeps the full 2.5 m/s of the level one, about 1.6 down and 1.9 ahead, so
    // the direction alone makes it no throw.
    const float down40 = 40.0f * Math::Deg2Rad;
    struct Case {
        Vec3 velocity;
        bool isThrow;
    } cases[] = {
        {{0, 2.0f, 0}, true}, {{0, 1.6f, 0}, false},
        {{0, 0, 2.5f}, true}, {{0, -2.5f * std::sin(down40), 2.5f * std::cos(down40)}, false},
        {{0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings.IsThrowGesture(c.velocity), c.isThrow) << c.velocity.y << " " << c.velocity.z;

    // The scale goes as one over the speed: 1 / 1.4 is 0.714. For 0.05 that would be 20, but the
    // result is held at 10, so a nearly still piece gets no runaway factor.
    EXPECT_FLOAT_EQ(MeatStickSlip::SpeedScale(0.05f), 10.0f);
    EXPECT_NEAR(MeatStickSlip::SpeedScale(1.4f), 0.714f, 1e-3f);
}

TEST(ThrowTuning, SlowOverTheTableIsAPlacement) {
    // The aim points downward on purpose. The cases below with forward speed come out right only
    // if that speed is measured along the level part of the aim.
    const Vec3 forward{0, -0.5f, 1};
    // Slow and level over a surface: suppressed. Upward, fast or forward enough: a throw.
    EXPECT_TRUE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(true, {1.5f, 0, 0}, 0.3f, 2.75f, forward, 1.6f));
    EXPECT_FALSE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(false, {1.5f, 0, 0}, 0.3f, 2.75f, forward, 1.6f));
    EXPECT_FALSE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(true, {0, 0.4f, 0}, 0.3f, 2.75f, forward, 1.6f));
    EXPECT_FALSE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(true, {2.8f, 0, 0}, 0.3f, 2.75f, forward, 1.6f));
    // Along the level aim this is 1.7, over the limit of 1.6. Measured along the tilted aim it
    // would be about 1.52 and wrongly be held back.
    EXPECT_FALSE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(true, {0, 0, 1.7f}, 0.3f, 2.75f, forward, 1.6f));
    // The level part is 1.5, under 1.6, so it is a placement. Along the tilted aim the downward
    // motion would count as well, giving about 1.79 and a throw.
    EXPECT_TRUE(
        VRMeatInteractor::ShouldSuppressThrowOverSurface(true, {0, -1.0f, 1.5f}, 0.3f, 2.75f, forward, 1.6f));
}

// A target whose aim point, availability and scene are set by the test, so each reason to pass
// over a board can be tried alone.
class FakeBoard : public IVRThrowTarget {
public:
    FakeBoard(Vec3 aimAt, bool on, const Scene* in) : aim(aimAt), available(on), scene(in) {}
    Vec3 aim;
    bool available = true;
    const Scene* scene = nullptr;
    Vec3 AimPoint() const override { return aim; }
    VRThrowProfile Profile() const override { return VRThrowProfile::Default(); }
    bool IsAvailable() const override { return available; }
    const Scene* TargetScene() const override { return scene; }
};

TEST(ThrowTuning, AimingAndAssist) {
    // The registry is static, so boards left by an earlier test could win the aim here.
    VRThrowTargets::ResetRegistry();
    const Scene* scene = &SceneManager::Active();
    // Points 2 m out and 1 m up, turned by the given angle from straight ahead (+z).
    auto at = [](float degrees) {
        return Vec3(2 * std::sin(degrees * Math::Deg2Rad), 1, 2 * std::cos(degrees * Math::Deg2Rad));
    };
    FakeBoard near12{at(12), true, scene}, near10{at(10), true, scene}, wide{at(30), true, scene};
    // Both stand dead ahead and would beat every other board if the availability or the scene were
    // not looked at.
    FakeBoard off{at(0), false, scene}, elsewhere{at(0), true, nullptr};
    // near10 is passed twice. Its single Unregister below must remove it fully, or the last search
    // would still find it.
    for (FakeBoard* board : {&near12, &near10, &wide, &off, &elsewhere, &near10})
        VRThrowTargets::Register(board);
    VRThrowTargets::Register(nullptr);
    // near12 was registered first, so the smaller angle decides and not the order.
    EXPECT_EQ(VRThrowTargets::FindAimed(scene, Vec3(0.0f), {0, 1, 3}), &near10);
    EXPECT_EQ(VRThrowTargets::FindAimed(scene, Vec3(0.0f), {0, 5, 0}), nullptr)
        << "straight up aims at nothing";
    VRThrowTargets::Unregister(&near10);
    VRThrowTargets::Unregister(&near12);
    EXPECT_EQ(VRThrowTargets::FindAimed(scene, Vec3(0.0f), {0, 1, 3}), nullptr)
        << "30 degrees is outside the cone";
    // The registry holds the addresses of boards that are locals of this test, so it has to be
    // emptied before they go.
    VRThrowTargets::ResetRegistry();

    // Steering within the 25-degree cone: half way at 10 degrees, 0.24 of the way at 22, none at 26.
    const Vec3 ideal = Math::Forward;
    // With strength 0.5, 10 degrees off turns by 5. At 22 degrees the pull has faded to 0.24, a
    // turn of about 5.3 degrees. The speed stays 3 in each case.
    for (auto [off, turned] : {std::pair{10.0f, 5.0f}, {22.0f, 22.0f * 0.24f}, {26.0f, 0.0f}}) {
        const Vec3 v = Math::AngleAxis(off, Math::Up) * Vec3(0, 0, 3);
        const Vec3 out = MeatThrowAimAssist::Steer(v, ideal, 25, 0.5f);
        EXPECT_NEAR(glm::length(out), 3.0f, 1e-4f);
        EXPECT_NEAR(Math::Angle(v, out), turned, 0.05f) << off;
    }
    // With a strength of 0 the velocity must come back exactly, hence the comparison without a
    // tolerance.
    EXPECT_EQ(MeatThrowAimAssist::ApplyToward(Vec3(0.0f), {0, 0, 3}, 3, 25, 0, {1, 0, 2}), Vec3(0, 0, 3));
    // The general tuning's own form: off by default, else bent by the tuning's strength within its cone.
    auto& tuning = Object::Create("Tuning").AddComponent<MeatThrowSettings>();
    const Vec3 aside = Math::AngleAxis(10, Math::Up) * Vec3(0, 0, 3), ahead{0, 0, 20};
    EXPECT_EQ(MeatThrowAimAssist::ApplyToward(Vec3(0.0f), aside, tuning, ahead), aside);
    tuning.aimAssistStrength = 0.5f;
    // Without gravity the ideal direction is the straight line to the target, which makes the
    // expected turn simply half of the 10 degrees.
    tuning.gravity = 0;
    EXPECT_NEAR(Math::Angle(aside, MeatThrowAimAssist::ApplyToward(Vec3(0.0f), aside, tuning, ahead)), 5.0f,
                0.05f);
    // The throw is 10 degrees off, so a cone of 8 leaves it outside and unbent.
    tuning.aimAssistConeAngle = 8;
    EXPECT_EQ(MeatThrowAimAssist::ApplyToward(Vec3(0.0f), aside, tuning, ahead), aside);
    EXPECT_EQ(MeatThrowAimAssist::Apply(Vec3(0.0f), aside, tuning, nullptr), aside) << "no board, no bend";
    Vec3 direction;
    // At 1 m/s a level throw reaches at most 1 / 9.81, about 0.1 m, so no launch angle gets to 10
    // m.
    EXPECT_FALSE(MeatThrowAimAssist::TrySolveLaunchDirection(Vec3(0.0f), {0, 0, 10}, 1.0f, 9.81f, direction));
    // The throw rises 0.6 with 0.8 ahead along z. Only the heading turns toward the target, so the
    // 0.8 moves over to x.
    const Vec3 kept = MeatThrowAimAssist::IdealDirection(Vec3(0.0f), {10, 0, 0}, {0, 0.6f, 0.8f}, 9.81f);
    EXPECT_NEAR(kept.y, 0.6f, 1e-4f) << "out of reach keeps the thrower's elevation";
    EXPECT_NEAR(kept.x, 0.8f, 1e-4f);
}

TEST(WristFlip, FlipsOnceAtTheAngleAndWaitsForTheSide) {
    WristRollFlipDetector detector;
    const auto roll = [](float degrees) { return Math::AngleAxis(degrees, Math::Forward); };
    detector.Begin(false);
    EXPECT_FALSE(detector.Update(roll(97), 0.0f, false));
    EXPECT_TRUE(detector.Update(roll(98.5f), 0.1f, false));
    EXPECT_FALSE(detector.Update(roll(100), 0.2f, false)) << "waiting for the side to change";
    // For a piece on side B the tilt is counted from its own flat pose, 180 - 100 = 80, which is
    // under the flip angle.
    EXPECT_FALSE(detector.Update(roll(100), 0.3f, true)) << "on side B a tilt of 100 is 80 from flat";
    // A side change that never comes: after 0.5 s it may fire again.
    detector.Begin(false);
    EXPECT_TRUE(detector.Update(roll(120), 0.0f, false));
    EXPECT_FALSE(detector.Update(roll(120), 0.4f, false));
    EXPECT_TRUE(detector.Update(roll(120), 0.6f, false));

    detector.Begin(true);
    // Before any rotation is seen, a piece on side B starts at 180, lying flat on its other face,
    // and not at 0.
    EXPECT_FLOAT_EQ(detector.Tilt(), 180.0f);
    detector.Begin(false);
    // Observe only records the tilt. The release rule splits at 90, lower than the angle for a
    // flip in the hand: 91 turns on release, though even 97 did not flip while held.
    detector.Observe(roll(91));
    EXPECT_TRUE(detector.ShouldFlipOnRelease(false));
    detector.Observe(roll(90));
    EXPECT_FALSE(detector.ShouldFlipOnRelease(false));
    detector.End();
    // 150 would call for a flip if it were recorded, so this shows that nothing is taken in after
    // End.
    detector.Observe(roll(150));
    EXPECT_FALSE(detector.ShouldFlipOnRelease(false));
}

TEST(GrabAdapter, SettledPiecesLieFlatOnTheirSide) {
    for (float yaw : {0.0f, 35.0f, -120.0f}) {
        // The piece is held pitched by 25 and rolled by 40 degrees on top of its heading. Settling
        // must drop both tilts and keep the yaw.
        const Quat held = Math::AngleAxis(yaw, Math::Up) * Math::Euler(25, 0, 40);
        const Quat a = MeatVRGrabAdapter::SettleRotation(held, false);
        const Quat b = MeatVRGrabAdapter::SettleRotation(held, true);
        EXPECT_NEAR(glm::dot(a * Math::Up, Math::Up), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(b * Math::Up, Math::Up), -1.0f, 1e-4f);
        // DeltaAngle wraps around, so a heading read back as 240 still matches -120.
        EXPECT_NEAR(Math::DeltaAngle(Math::EulerAngles(a).y, yaw), 0.0f, 0.1f) << "heading kept";
    }
    // A tool pointing steeply down grips at the pivot.
    EXPECT_EQ(MeatVRGrabAdapter::ResolvePinchLocal({0, -1, 0.1f}, Math::Identity, 0.04f), Vec3(0.0f));
    // The tool points along +z, so the hand is on the -z side: 0.04 - 0.012 = 0.028 back from the
    // pivot.
    const Vec3 pinch = MeatVRGrabAdapter::ResolvePinchLocal({0, 0, 1}, Math::Identity, 0.04f);
    EXPECT_NEAR(pinch.z, -0.028f, 1e-5f) << "12 mm in from the hand-side edge";
}

TEST(MouthZone, ToleranceAndYawOnly) {
    Object& head = Object::Create("Head");
    head.GetTransform().SetPositionAndRotation({0, 1, 0}, Math::Euler(40, 90, 0));
    Object& mouthObject = Object::Create("Mouth");
    mouthObject.SetTag("eat_area");
    mouthObject.AddComponent<BoxCollider>().isTrigger = true;
    auto& mouth = mouthObject.AddComponent<VRHeadFollower>();
    mouth.head = Ref<Transform>(head.GetTransform());
    // Called by hand, so the pose is up to date without running a frame.
    mouth.Follow();
    ASSERT_EQ(VRHeadFollower::Mouth(), &mouth);
    // Facing +x: the mouth is 0.11 below and 0.1 ahead along x, whatever the pitch.
    const Vec3 center = mouthObject.GetTransform().Position();
    EXPECT_NEAR(center.x, 0.1f, 1e-4f);
    EXPECT_NEAR(center.y, 0.89f, 1e-4f);
    // The box is 0.25 deep along the facing direction: 0.125 from the centre to its face.
    EXPECT_TRUE(mouth.IsInMouthZone(center + Vec3(0.125f + 0.099f, 0, 0)));
    EXPECT_FALSE(mouth.IsInMouthZone(center + Vec3(0.125f + 0.101f, 0, 0)));
    // Mouth() is a static lookup, so this mouth must not stay behind for other tests to find.
    mouthObject.Destroy();
}

}  // namespace qz::vr
