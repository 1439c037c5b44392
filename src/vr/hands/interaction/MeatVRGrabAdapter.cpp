/*
 * Carries a held piece of meat with the tool and works out how it leaves the hand. BeginGrab
 * records the hand and starts the attach state, and each late step then samples the grab point
 * and, once the attach state allows it, places the piece. The first placement fixes the grip point
 * and the two starting rotations that later frames build on. A release velocity must be read
 * before EndGrab, which drops the attach point and settles the piece flat.
 */
#include "vr/hands/interaction/MeatVRGrabAdapter.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "match/meat/Meat.h"
#include "vr/table/VRPanPlacementAssist.h"

namespace qz::vr {

using namespace engine;

namespace {

float Now() {
    return static_cast<float>(Time::SinceStart());
}

Vec3 Horizontal(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

MeatVRGrabAdapter& MeatVRGrabAdapter::GetOrAdd(Meat& meat) {
    return meat.GetObject().GetOrAddComponent<MeatVRGrabAdapter>();
}

bool MeatVRGrabAdapter::BeginGrab(Transform* attach, bool immediate,
                                  std::shared_ptr<ControllerVelocitySource> source, bool deviceVelocity) {
    // A second grab is refused and leaves the running one untouched.
    if (isHeld) return false;
    attachPoint = Ref<Transform>(attach);
    isHeld = true;
    const Vec3 grabPoint = attach ? attach->Position() : GetTransform().Position();
    const Vec3 handRoot = attach && attach->Parent() ? attach->Parent()->Position() : grabPoint;
    attachState.Begin(handRoot, Now(), immediate);
    meat = Ref<Meat>(GetComponent<Meat>());
    velocitySource = std::move(source);
    useDeviceVelocity = deviceVelocity;
    hasHoldOffset = false;
    lastHeldFlipTime = -INFINITY;
    velocityTracker.Reset();
    // The attach point, the velocity source and the device flag must be set by now, since
    // PushSample reads them, and the tracker must already be reset or this first sample would be
    // lost.
    PushSample(grabPoint);
    if (std::find(held.begin(), held.end(), this) == held.end()) held.push_back(this);
    return true;
}

void MeatVRGrabAdapter::EndGrab() {
    // Without a hold offset the piece never reached the tool, so its rotation is left alone.
    if (hasHoldOffset) {
        const bool flipped = meat && meat->SideValue() == static_cast<int>(Meat::Side::B);
        GetTransform().SetRotation(SettleRotation(heldRotation, flipped));
    }
    isHeld = false;
    hasHoldOffset = false;
    attachPoint = {};
    velocitySource.reset();
    attachState = MeatGrabAttachState{};
    // This changes the list that HeldAdapters returns by reference, so a caller must not end grabs
    // while iterating over it.
    std::erase(held, this);
}

void MeatVRGrabAdapter::OnDestroyed() {
    // The list holds raw pointers; a piece destroyed in the hand would otherwise leave a dangling
    // one.
    std::erase(held, this);
}

Quat MeatVRGrabAdapter::HeldRotation() const {
    return hasHoldOffset ? heldRotation : GetTransform().Rotation();
}

void MeatVRGrabAdapter::NotifyHeldFlip() {
    lastHeldFlipTime = Now();
}

bool MeatVRGrabAdapter::FlippedWithin(float seconds) const {
    // Before any flip the stored time is minus infinity, so the difference is infinite and the
    // answer is false.
    return Now() - lastHeldFlipTime < seconds;
}

void MeatVRGrabAdapter::PushSample(Vec3 position) {
    Transform* attach = attachPoint.Get();
    const Vec3 hand = attach && attach->Parent() ? attach->Parent()->Position() : position;
    std::optional<ReleaseVelocityTracker::DeviceVelocity> device;
    ReleaseVelocityTracker::DeviceVelocity read;
    if (useDeviceVelocity && velocitySource && velocitySource->TryGetDeviceVelocity(read)) device = read;
    velocityTracker.Push(position, hand, device, Now());
}

void MeatVRGrabAdapter::OnLateStep() {
    Transform* attach = attachPoint.Get();
    if (!isHeld || !attach) return;
    // Sampled before the attachment is evaluated, so the velocity history grows even while the
    // piece is still waiting to attach.
    PushSample(attach->Position());
    UpdateAttachment();
}

void MeatVRGrabAdapter::UpdateAttachment() {
    Transform* attach = attachPoint.Get();
    if (!isHeld || !attach) return;
    const Vec3 handRoot = attach->Parent() ? attach->Parent()->Position() : attach->Position();
    if (!attachState.Evaluate(handRoot, Now())) return;

    Transform& piece = GetTransform();
    const Vec3 forward = attach->Forward();
    // Runs once per grab. The grip point stays fixed in the piece from here on, even when the
    // rotations are rebased below.
    if (!hasHoldOffset) {
        attachStartRotation = attach->Rotation();
        meatStartRotation = piece.Rotation();
        pinchLocal = ResolvePinchLocal(forward, meatStartRotation, HandSideReach(forward));
        hasHoldOffset = true;
    }
    const Quat delta = attach->Rotation() * Math::Inverse(attachStartRotation);
    heldRotation = MeatHoldVisual::AmplifyTwist(delta, forward, TwistGain) * meatStartRotation;
    const Vec3 pinch = attach->Position() - forward * TipToAttach + attach->Up() * PinchLift;
    // Solves for the piece's position so that its grip point, turned by the held rotation, lands
    // on the pinch.
    piece.SetPositionAndRotation(pinch - heldRotation * pinchLocal, heldRotation);
    // With the tool near vertical the roll has no meaning: start counting again from here.
    if (MeatHoldVisual::ShouldRebaseTwist(delta, forward)) {
        attachStartRotation = attach->Rotation();
        meatStartRotation = heldRotation;
    }
}

float MeatVRGrabAdapter::HandSideReach(Vec3 forward) const {
    const Meat* piece = meat.Get();
    const Vec3 h = Horizontal(forward);
    // A tool pointing straight up or down has no hand side; zero reach makes the grip fall on the
    // piece's centre.
    if (!piece || glm::dot(h, h) < 0.000001f) return 0.0f;
    const Vec3 towardHand = -glm::normalize(h);
    return VRPanPlacementAssist::GetRadialExtent(*piece, towardHand.x, towardHand.z);
}

Vec3 MeatVRGrabAdapter::ResolvePinchLocal(Vec3 forward, const Quat& meatRotation, float reach) {
    const Vec3 horizontal = Horizontal(forward);
    if (reach <= 0 || glm::length(horizontal) < 0.25f) return Vec3(0.0f);
    const Vec3 dir = glm::normalize(horizontal);
    // Reach 0.05 gives 0.05 - 0.012 = 0.038 from the centre. A small piece with reach 0.02 is
    // gripped halfway, at 0.010, so the grip never passes the centre.
    const float inset = reach - std::min(reach * 0.5f, PinchDepth);
    return Math::Inverse(meatRotation) * (-dir * inset);
}

Quat MeatVRGrabAdapter::SettleRotation(const Quat& held, bool flipped) {
    float yaw = 0.0f;
    const Vec3 f = Horizontal(held * Math::Forward);
    // Turning over about the forward axis leaves forward unchanged, so this heading serves both
    // sides: forward along +x gives atan2(1, 0) = 90 degrees.
    if (glm::dot(f, f) > 0.0001f) {
        yaw = std::atan2(f.x, f.z) * Math::Rad2Deg;
    } else {
        // Forward is nearly vertical, so the heading comes from the right axis. The turn-over
        // reverses that axis, hence the sign change for a flipped piece.
        const Vec3 r = Horizontal(held * (flipped ? -Math::Right : Math::Right));
        if (glm::dot(r, r) > 0.000001f) yaw = std::atan2(-r.z, r.x) * Math::Rad2Deg;
    }
    return Math::AngleAxis(yaw, Math::Up) * Math::AngleAxis(flipped ? FlippedAngle : 0.0f, Math::Forward);
}

Vec3 MeatVRGrabAdapter::GetReleaseVelocity(float peakWindow) {
    Transform* attach = attachPoint.Get();
    if (!isHeld || !attach) return Vec3(0.0f);
    // Adds the hand's position at the moment of release, which the last late step could not yet
    // know.
    PushSample(attach->Position());
    lastAverageVelocity = velocityTracker.ChordVelocity(ReleaseVelocityTracker::Window, false);
    return velocityTracker.ResolvePeak(peakWindow);
}

std::string MeatVRGrabAdapter::LastReleaseDiagnostics() const {
    const auto mode = velocityTracker.LastAngularMode();
    return fmt::format("mode={} err={:.2f} peakSpeed={:.2f}", mode ? AngularModeName(*mode) : "position",
                       velocityTracker.LastDeviceError(), velocityTracker.LastPeakSpeed());
}

}  // namespace qz::vr
