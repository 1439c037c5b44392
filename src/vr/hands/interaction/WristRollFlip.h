// Two gestures of a seated player: rolling the wrist until the held piece's top faces away from the sky
// turns it over, and bringing it below and in front of the eyes eats it. The detector watches the tilt
// of a held piece; the head follower keeps an object under the head, turned with its yaw alone, and as
// the mouth it is the zone a piece is eaten in.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace qz {
class EatAreaCollider;
}

namespace qz::vr {

struct WristRollFlipDetector {
    static constexpr float FlipAngle = 98.0f;      // degrees away from lying flat on the current side
    static constexpr float ReleaseAngle = 90.0f;   // past this a release still turns the piece
    static constexpr float PendingTimeout = 0.5f;  // s: a side change that never shows up

    float tilt = 0;
    bool active = false;
    bool pending = false;
    bool pendingFlipped = false;
    float pendingUntil = 0;

    void Begin(bool flipped);
    void End() { active = pending = false; }
    // True when the piece is to turn over now.
    bool Update(const engine::Quat& heldRotation, float time, bool flipped);
    void Observe(const engine::Quat& heldRotation);
    bool ShouldFlipOnRelease(bool flipped) const {
        return active && FaceDistance(tilt, flipped) > ReleaseAngle;
    }
    bool IsActive() const { return active; }
    float Tilt() const { return tilt; }

    // Degrees between the rotated up axis and world up.
    static float TiltAngle(const engine::Quat& rotation);
    // How far the piece is turned away from lying flat with its current side up.
    static float FaceDistance(float tilt, bool flipped) { return flipped ? 180.0f - tilt : tilt; }
};

class VRHeadFollower : public engine::Component {
public:
    static inline const engine::Vec3 MouthOffset{0.0f, -0.11f, 0.1f};
    static inline const engine::Vec3 MouthSize{0.3f, 0.16f, 0.25f};
    static constexpr float MouthTolerance = 0.1f;  // m outside the box that still counts

    engine::Vec3 localOffsetFromHead{0.0f, -0.22f, 0.08f};  // in the head's yaw frame
    engine::Ref<engine::Transform> head;
    engine::Ref<engine::BoxCollider> mouthBox;
    engine::Ref<EatAreaCollider> eatArea;

    static VRHeadFollower* Mouth() { return mouth.Get(); }
    bool IsInMouthZone(engine::Vec3 position) const;
    int EatPosId() const;
    void Follow();

    int ExecutionOrder() const override { return 50; }

protected:
    void OnCreated() override;
    void OnLateStep() override { Follow(); }
    void OnDestroyed() override;

private:
    static inline engine::Ref<VRHeadFollower> mouth;
};

}  // namespace qz::vr
