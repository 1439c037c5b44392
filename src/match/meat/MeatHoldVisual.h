// How a piece looks in someone's grip, without touching the piece itself: the grab attach rule (a short
// hold or a clear hand movement before a grabbed piece goes with the hand), and a component that moves
// only the piece's "Visual" child to a socket (tongs, a face), glides it back when let go, shrinks it
// when eaten, and turns it with the wrist so that a roll of the hand reads as turning the piece over.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qz {

class Meat;

struct MeatGrabAttachState {
    static constexpr float Delay = 0.4f;                // s
    static constexpr float MoveThresholdSqr = 0.0009f;  // m², a movement of 0.03 m

    bool IsAttached = false;
    engine::Vec3 startPosition{0.0f};
    float startTime = 0.0f;

    void Begin(engine::Vec3 handPosition, float time, bool immediate);
    bool Evaluate(engine::Vec3 handPosition, float time);
};

class MeatHoldVisual : public engine::Component {
public:
    static constexpr float HeldTwistGain = 3.0f;
    static constexpr float TwistDeadZone = 10.0f;  // degrees
    static constexpr float FullHorizontalAxis = 0.5f;
    static constexpr float MinHorizontalAxis = 0.25f;

    engine::Ref<engine::Transform> visual;
    float returnDuration = 0.15f;  // s
    float attachLerp = 25.0f;      // per second

    bool IsAttached() const { return socket.Get() != nullptr; }
    engine::Transform* Socket() const { return socket.Get(); }
    void AttachTo(engine::Transform* tongsSocket);
    void AttachToFace(engine::Transform* head, engine::Vec3 worldPosition, engine::Quat worldRotation);
    void Detach();
    void BeginEatConsume(float delay, float duration);
    void SetRigidFollow(bool follow, engine::Transform* twistAxisSource);
    engine::Quat HeldRotation() const;

    static engine::Quat AmplifyTwist(const engine::Quat& delta, engine::Vec3 axis, float gain);
    static bool TryHandRoll(const engine::Quat& delta, engine::Vec3 axis, float& angle, float& weight);
    static float TwistResponse(float handTwist, float gain);
    static engine::Vec3 FlipAxis(engine::Vec3 axis);
    static bool ShouldRebaseTwist(const engine::Quat& delta, engine::Vec3 axis);

    // After every ordinary frame step.
    int ExecutionOrder() const override { return 100; }

protected:
    void OnCreated() override;
    void OnLateStep() override;
    void OnDisabled() override;

private:
    void PlaceOnSocket();
    engine::Quat AlignYawToSocket(const engine::Quat& socketRotation) const;
    engine::Quat RigidTarget() const;

    engine::Ref<engine::Transform> socket;
    bool isReturning = false;
    float returnStartTime = 0;
    engine::Vec3 returnStartWorldPosition{0.0f};
    engine::Quat returnStartLocalRotation = engine::Math::Identity;
    bool hasAttachPose = false;
    engine::Vec3 visualBaseScale{1.0f};
    bool isConsuming = false;
    float consumeStartTime = 0, consumeDelay = 0, consumeDuration = 0;
    engine::Ref<Meat> meat;
    bool followSocketPose = false;
    engine::Vec3 socketLocalOffset{0.0f};
    engine::Quat socketLocalRotation = engine::Math::Identity;
    bool rigidFollow = false, hasRigidOffset = false;
    engine::Quat rigidStartSocket = engine::Math::Identity, rigidStartPose = engine::Math::Identity;
    engine::Ref<engine::Transform> twistAxisSource;
};

}  // namespace qz
