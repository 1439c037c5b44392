/*
 * Moves the drawn child of a piece apart from the piece's own transform, so it can ride a tongs
 * socket or a head while the piece itself stays where the game logic has it. Attaching only
 * records the socket and resets flags; the late step then sets the pose each frame. Detaching
 * starts a timed glide from the current pose back to the piece. While rigid follow is on, the
 * wrist's roll since a stored start pose is amplified, so a modest twist can turn the piece right
 * over.
 */
#include "match/meat/MeatHoldVisual.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "match/meat/Meat.h"
#include "match/vr/VRTabletop.h"

namespace qz {

using namespace engine;

void MeatGrabAttachState::Begin(Vec3 handPosition, float time, bool immediate) {
    startPosition = handPosition;
    startTime = time;
    IsAttached = immediate;
}

// Attachment latches: once the delay has passed or the hand has moved far enough, later calls
// return true until Begin resets it, even if the hand comes back.
bool MeatGrabAttachState::Evaluate(Vec3 handPosition, float time) {
    const Vec3 moved = handPosition - startPosition;
    if (time - startTime >= Delay || glm::dot(moved, moved) > MoveThresholdSqr) IsAttached = true;
    return IsAttached;
}

namespace {

float GameTime() {
    return static_cast<float>(Time::SinceStart());
}

float Yaw(const Quat& q) {
    const Vec3 f = q * Math::Forward;
    return std::atan2(f.x, f.z) * Math::Rad2Deg;
}

}  // namespace

void MeatHoldVisual::OnCreated() {
    meat = Ref<Meat>(GetComponent<Meat>());
    if (!visual)
        if (Object* child = GetObject().Find("Visual")) visual = Ref<Transform>(child->GetTransform());
    if (visual) visualBaseScale = visual->LocalScale();
}

void MeatHoldVisual::AttachTo(Transform* tongsSocket) {
    // A repeated call with the same socket changes nothing, so it doesn't restart the smoothing or
    // drop the rigid start pose.
    if (!visual || !tongsSocket || socket.Get() == tongsSocket) return;
    socket = Ref<Transform>(tongsSocket);
    followSocketPose = isReturning = hasAttachPose = hasRigidOffset = false;
}

void MeatHoldVisual::AttachToFace(Transform* head, Vec3 worldPosition, Quat worldRotation) {
    if (!visual || !head) return;
    socket = Ref<Transform>(head);
    followSocketPose = true;
    // The pose is stored in the head's own frame, so it keeps its place on the face as the head
    // moves and turns.
    const Quat inverse = Math::Inverse(head->Rotation());
    socketLocalOffset = inverse * (worldPosition - head->Position());
    socketLocalRotation = inverse * worldRotation;
    isReturning = hasAttachPose = false;
}

void MeatHoldVisual::Detach() {
    rigidFollow = hasRigidOffset = false;
    if (!socket) return;
    socket = nullptr;
    if (!visual) return;
    isReturning = true;
    returnStartTime = GameTime();
    // Position is kept in world space and rotation in local space: the glide aims at a target read
    // afresh each frame, while the rotation ends at the local identity.
    returnStartWorldPosition = visual->Position();
    returnStartLocalRotation = visual->LocalRotation();
}

void MeatHoldVisual::BeginEatConsume(float delay, float duration) {
    if (!visual) return;
    consumeStartTime = GameTime();
    consumeDelay = std::max(delay, 0.0f);
    // The floor keeps the late step from dividing by zero.
    consumeDuration = std::max(duration, 0.0001f);
    isConsuming = true;
}

void MeatHoldVisual::SetRigidFollow(bool follow, Transform* axisSource) {
    // Set before the early return, so the axis can change while rigid follow is already on.
    twistAxisSource = Ref<Transform>(axisSource);
    if (follow == rigidFollow) return;
    rigidFollow = follow;
    hasRigidOffset = false;
}

Quat MeatHoldVisual::HeldRotation() const {
    // The drawn rotation may lag behind through smoothing, so the unsmoothed target is given
    // instead.
    if (rigidFollow && hasRigidOffset && socket) return RigidTarget();
    return visual ? visual->Rotation() : GetTransform().Rotation();
}

// Swaps the piece's yaw for the socket's and keeps its tilt, and so which side is up. With the
// piece at 30 degrees and the socket at 90, 30 is taken off and 90 put on.
Quat MeatHoldVisual::AlignYawToSocket(const Quat& socketRotation) const {
    const Quat piece = GetTransform().Rotation();
    return Math::AngleAxis(Yaw(socketRotation), Math::Up) *
           Math::Inverse(Math::AngleAxis(Yaw(piece), Math::Up)) * piece;
}

Quat MeatHoldVisual::RigidTarget() const {
    const Quat delta = socket->Rotation() * Math::Inverse(rigidStartSocket);
    const Transform* source = twistAxisSource ? twistAxisSource.Get() : socket.Get();
    return AmplifyTwist(delta, source->Forward(), HeldTwistGain) * rigidStartPose;
}

void MeatHoldVisual::OnLateStep() {
    if (!visual) return;
    Transform& v = *visual;
    // Runs before the socket branch, so a piece shrinks whether held or not. With a delay of 0.2 s
    // and a duration of 0.4 s, it is at 75% size after 0.3 s. It stays at zero scale afterwards
    // until OnDisabled restores it.
    if (isConsuming) {
        float t = GameTime() - consumeStartTime - consumeDelay;
        if (t > 0) {
            t = std::clamp(t / consumeDuration, 0.0f, 1.0f);
            v.SetLocalScale(visualBaseScale * (1.0f - t));
            if (t >= 1.0f) isConsuming = false;
        }
    }
    if (socket) {
        PlaceOnSocket();
        return;
    }
    Vec3 target = GetTransform().Position();
    if (meat && meat->IsNetworkSpawned())
        target = VRTabletopPresentation::ToDisplay(GetObject().GetScene(), target);
    if (!isReturning) {
        v.SetPosition(target);
        return;
    }
    const float s =
        returnDuration <= 0 ? 1.0f : std::clamp((GameTime() - returnStartTime) / returnDuration, 0.0f, 1.0f);
    v.SetLocalRotation(Math::Slerp(returnStartLocalRotation, Math::Identity, s));
    v.SetPosition(returnStartWorldPosition + (target - returnStartWorldPosition) * s);
    if (s >= 1.0f) {
        v.SetPosition(target);
        v.SetLocalRotation(Math::Identity);
        isReturning = false;
    }
}

void MeatHoldVisual::PlaceOnSocket() {
    Transform& v = *visual;
    const Transform& s = *socket;
    if (followSocketPose) {
        v.SetPositionAndRotation(s.Position() + s.Rotation() * socketLocalOffset,
                                 s.Rotation() * socketLocalRotation);
        return;
    }
    Quat target;
    if (rigidFollow) {
        if (!hasRigidOffset) {
            rigidStartSocket = s.Rotation();
            rigidStartPose = AlignYawToSocket(s.Rotation());
            hasRigidOffset = true;
        }
        target = RigidTarget();
        const Transform* source = twistAxisSource ? twistAxisSource.Get() : &s;
        // The present target becomes the new start pose, so the piece doesn't jump: with no turn
        // since the start, RigidTarget returns exactly that pose.
        if (ShouldRebaseTwist(s.Rotation() * Math::Inverse(rigidStartSocket), source->Forward())) {
            rigidStartSocket = s.Rotation();
            rigidStartPose = target;
        }
    } else {
        target = AlignYawToSocket(s.Rotation());
    }
    if (hasAttachPose && attachLerp > 0) {
        // The exponential makes the smoothing independent of frame rate: two steps of half the
        // length cover the same share as one. The first frame after AttachTo snaps instead, as
        // hasAttachPose is still false.
        const float a = std::clamp(1.0f - std::exp(-attachLerp * Time::DeltaTime()), 0.0f, 1.0f);
        v.SetPositionAndRotation(Math::Lerp(v.Position(), s.Position(), a),
                                 Math::Slerp(v.Rotation(), target, a));
    } else {
        v.SetPositionAndRotation(s.Position(), target);
        hasAttachPose = true;
    }
}

void MeatHoldVisual::OnDisabled() {
    socket = nullptr;
    rigidFollow = hasRigidOffset = followSocketPose = isReturning = isConsuming = false;
    if (!visual) return;
    visual->SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    visual->SetLocalScale(visualBaseScale);
}

// ---- The wrist twist ----

float MeatHoldVisual::TwistResponse(float handTwist, float gain) {
    // With a gain of 2 the span past the dead zone is 90 - 10 = 80 degrees, so a twist 40 degrees
    // beyond it gives 90 and one of 80 or more gives the full 180.
    const float r = std::clamp(
        (std::fabs(handTwist) - TwistDeadZone) / std::max(180.0f / std::max(gain, 1.0f) - 10.0f, 1.0f), 0.0f,
        1.0f);
    return handTwist >= 0 ? 180.0f * r : -180.0f * r;
}

// Measures roll about the axis by carrying the level direction square to it at the start through
// delta, then taking the signed angle from today's level direction. Near vertical there is no
// usable level direction, so it fails; weight rises from 0 to 1 just past that limit.
bool MeatHoldVisual::TryHandRoll(const Quat& delta, Vec3 axis, float& angle, float& weight) {
    angle = weight = 0.0f;
    const Vec3 local = Math::Inverse(delta) * axis;
    const Vec3 crossLocal = glm::cross(Math::Up, local), p = glm::cross(Math::Up, axis);
    if (glm::length(crossLocal) < MinHorizontalAxis || glm::length(p) < MinHorizontalAxis) return false;
    const Vec3 q = delta * crossLocal;
    const float lengths = glm::length(p) * glm::length(q);
    if (lengths >= 1e-15f) {
        angle = std::acos(std::clamp(glm::dot(p, q) / lengths, -1.0f, 1.0f)) * Math::Rad2Deg;
        if (glm::dot(axis, glm::cross(p, q)) < 0) angle = -angle;
    }
    weight = std::clamp((glm::length(p) - MinHorizontalAxis) * 4.0f, 0.0f, 1.0f);
    return true;
}

// Levels the axis so the amplified turn flips the piece about a horizontal line; a steep axis is
// kept, with a blend between to avoid a jump.
Vec3 MeatHoldVisual::FlipAxis(Vec3 axis) {
    axis = Math::Normalized(axis);
    const float h = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    if (h < MinHorizontalAxis) return axis;
    const Vec3 horizontal{axis.x / h, 0.0f, axis.z / h};
    if (h >= FullHorizontalAxis) return horizontal;
    return Math::Normalized(Math::Slerp(axis, horizontal, (h - MinHorizontalAxis) * 4.0f));
}

Quat MeatHoldVisual::AmplifyTwist(const Quat& delta, Vec3 axis, float gain) {
    if (glm::dot(axis, axis) < 1e-8f) return delta;
    axis = Math::Normalized(axis);
    float roll, weight;
    if (!TryHandRoll(delta, axis, roll, weight)) return delta;
    const float response = TwistResponse(roll, gain);
    // Read right to left: the hand's motion, its own roll removed, then the amplified roll put in
    // its place.
    const Quat result = Math::AngleAxis(response, FlipAxis(axis)) * Math::AngleAxis(-roll, axis) * delta;
    return weight < 1.0f ? Math::Slerp(delta, result, weight) : result;
}

// True when the axis, at the start or now, is too near vertical for TryHandRoll to measure.
bool MeatHoldVisual::ShouldRebaseTwist(const Quat& delta, Vec3 axis) {
    if (glm::dot(axis, axis) < 1e-8f) return false;
    const Vec3 n = Math::Normalized(axis);
    return glm::length(glm::cross(Math::Up, Math::Inverse(delta) * n)) < MinHorizontalAxis ||
           glm::length(glm::cross(Math::Up, axis)) < MinHorizontalAxis;
}

}  // namespace qz
