// A humanoid avatar seated at the table: the builder gives a freshly loaded model the seated pose, scales
// it to a common head height, sinks it onto the seat by finding where its buttocks are, and adds
// constraints so that its head and hands follow three anchors. The rig then moves those constraints'
// targets each frame: the anchors' poses, elbow hints that keep the elbows down and back, a reach limit,
// a lean of the spine toward a far reach, breathing, and reaction nods. A hand poser curls the fingers
// round the tool each hand holds.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Rig.h"
#include "engine/scene/Component.h"

namespace qz {

class SeatedAvatarRig final : public engine::Component {
public:
    static constexpr float LeanStartReach = 0.6f;  // arm lengths
    static constexpr float LeanFullReach = 1.0f;
    static constexpr float MaxLeanAngle = 24.0f;  // degrees
    static constexpr float LeanInSpeed = 4.0f;
    static constexpr float LeanOutSpeed = 2.2f;
    static constexpr float BreathAngle = 1.6f;   // degrees
    static constexpr float BreathPeriod = 4.0f;  // seconds
    static constexpr float ReactionLerpSpeed = 6.0f;
    static constexpr float ArmFadeSpeed = 4.0f;

    struct Parts {
        engine::Animator* animator = nullptr;
        engine::Transform* headBone = nullptr;
        engine::Transform *headTarget = nullptr, *handLTarget = nullptr, *handRTarget = nullptr;
        engine::Transform *handLHint = nullptr, *handRHint = nullptr;
        engine::Quat leftHandRest = engine::Math::Identity, rightHandRest = engine::Math::Identity;
        engine::TwoBoneIKConstraint *leftArmIK = nullptr, *rightArmIK = nullptr;
        engine::Transform *headSource = nullptr, *handLSource = nullptr, *handRSource = nullptr;
        engine::Transform *spineBone = nullptr, *spineTarget = nullptr;
    };
    // Called by the builder only.
    void Initialize(const Parts& parts);

    // Lean (degrees forward) and head pitch (degrees, down positive) of a reaction; 0, 0 ends it.
    void SetReaction(float leanDegrees, float headPitchDegrees);
    // True hides every renderer of the avatar (the local player's own), false shows them all.
    void SetFirstPerson(bool firstPerson);

    engine::Transform* HeadBone() const { return headBone.Get(); }
    engine::Transform* HeadTarget() const { return headTarget.Get(); }
    engine::Transform* HandLTarget() const { return handLTarget.Get(); }
    engine::Transform* HandRTarget() const { return handRTarget.Get(); }
    engine::Vec3 HandRVisualReachOffset() const { return handRVisualReachOffset; }
    engine::Vec3 HandLVisualReachOffset() const { return handLVisualReachOffset; }
    engine::Quat LeftHandRestRotation() const { return leftHandRest; }
    engine::Quat RightHandRestRotation() const { return rightHandRest; }
    float LeanAngle() const { return leanAngle; }
    float ExternalHeadPitch() const { return externalHeadPitch; }
    float LeftArmLength() const { return leftArmLength; }
    float RightArmLength() const { return rightArmLength; }
    engine::TwoBoneIKConstraint* LeftArmIK() const { return leftArmIK.Get(); }
    engine::TwoBoneIKConstraint* RightArmIK() const { return rightArmIK.Get(); }
    engine::Animator* GetAnimator() const { return animator.Get(); }

    // The frame's work; the frame loop calls it after every step. Public so that tools can drive it.
    void Tick(float deltaTime, double time);

protected:
    void OnLateStep() override;

private:
    void UpdateArm(engine::TwoBoneIKConstraint* ik, engine::Transform* hint, engine::Transform* target,
                   float length, float dt);
    engine::Quat BodyRotation() const;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> headBone, leftShoulder, rightShoulder, handLHint, handRHint;
    engine::Ref<engine::TwoBoneIKConstraint> leftArmIK, rightArmIK;
    float leftArmLength = 0, rightArmLength = 0;
    engine::Ref<engine::Transform> headSource, handLSource, handRSource;
    engine::Quat headNeutralOffset = engine::Math::Identity;
    engine::Quat leftHandGripOffset = engine::Math::Identity, rightHandGripOffset = engine::Math::Identity;
    engine::Ref<engine::Transform> spineBone, spineTarget;
    engine::Quat spineRestDelta = engine::Math::Identity;
    engine::Vec3 rightShoulderRestLocal{0.0f};
    engine::Vec3 rawRightHandPosition{0.0f};
    bool hasRawRightHand = false;
    float leanAngle = 0;
    float breathPhase = 0, breathPeriod = BreathPeriod;
    float externalLeanGoal = 0, externalHeadPitchGoal = 0, externalHeadPitch = 0;
    engine::Ref<engine::Transform> headTarget, handLTarget, handRTarget;
    engine::Vec3 handRVisualReachOffset{0.0f}, handLVisualReachOffset{0.0f};
    engine::Quat leftHandRest = engine::Math::Identity, rightHandRest = engine::Math::Identity;
};

// Curls each hand's fingers round the tool it holds, after the animation and the rig: a fist round the
// tongs' handles, the pen grip of chopsticks with the index and middle finger forward, or a loose,
// empty hand. The thumb bends toward the palm and across it in every grip.
class HandGripPoser final : public engine::Component {
public:
    enum class Grip { Empty, Tongs, Chopsticks };
    enum class Side { Left = 0, Right = 1 };
    // Degrees of the three joints of index, middle, ring and little finger, then the thumb; and how far
    // the thumb's root turns across toward the fingers.
    struct Curl {
        std::array<std::array<float, 3>, 5> joints;
        float thumbAcross;
    };
    static const Curl& CurlFor(Grip grip);

    struct BonePose {
        engine::Ref<engine::Transform> Bone;
        engine::Quat RestLocalRotation = engine::Math::Identity;
        engine::Vec3 LocalAxis{1.0f, 0.0f, 0.0f};
        engine::Vec3 LocalAcrossAxis{0.0f};  // the thumb's root only
        Side HandSide = Side::Left;
        int Finger = 0, Joint = 0;  // finger 4 is the thumb
    };

    bool TryInitialize(engine::Animator* animator);
    void SetGrip(Side side, Grip grip) { grips[static_cast<size_t>(side)] = grip; }
    Grip GripOf(Side side) const { return grips[static_cast<size_t>(side)]; }
    const std::vector<BonePose>& Poses() const { return poses; }
    void Apply();

protected:
    void OnLateStep() override { Apply(); }
    // After the seated rig's late step.
    int ExecutionOrder() const override { return 10; }

private:
    std::vector<BonePose> poses;
    std::array<Grip, 2> grips{Grip::Empty, Grip::Empty};
};

class AvatarIKRigBuilder {
public:
    static constexpr float MaxArmReachScale = 1.12f;
    static constexpr float MaxHeadHandDistance = 1.5f;  // m
    static constexpr float HipsSeatOffset = 0.05f;      // m
    static constexpr float SeatSinkDepth = 0.01f;       // m
    static constexpr float ButtSearchRadiusRatio = 0.15f;
    static constexpr float ButtMaxDropRatio = 0.15f;
    static constexpr float BoneWeightThreshold = 0.4f;
    static constexpr int MinCandidateVertices = 16;
    static constexpr float MinHeadHeight = 1.0f;
    static constexpr float MaxHeadHeight = 1.857f;

    static SeatedAvatarRig* Build(engine::Object& avatarRoot,
                                  const std::shared_ptr<engine::AnimatorController>& seatedController,
                                  float targetHeadHeight, engine::Transform* headSource,
                                  engine::Transform* leftHandSource, engine::Transform* rightHandSource);

    struct ButtMeasure {
        bool found = false;
        float bottomY = 0;
        std::string mode = "none";  // "weights", "geom" or "none"
        int counted = 0;
    };
    static ButtMeasure TryMeasureButtBottomY(engine::Object& root, engine::Animator& animator,
                                             engine::Transform& hips, float headHeight);
};

}  // namespace qz
