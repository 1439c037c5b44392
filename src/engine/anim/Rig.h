// Constraints that bend a pose after the animation has set it and before the late steps: a rotation that
// follows weighted sources, and a two-bone reach (shoulder, elbow, hand toward a target, the elbow toward
// a hint). A rig builder on the animated root evaluates its rigs (containers of constraints) in order.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qz::engine {

class RigConstraint : public Component {
public:
    float weight = 1;
    // Moves the constrained bones; called by the rig in order.
    virtual void Evaluate() = 0;
};

// Turns an object toward the weighted blend of its sources' world rotations (each times its offset).
class RotationFollowConstraint final : public Cloneable<RotationFollowConstraint, RigConstraint> {
public:
    struct Source {
        Ref<Transform> transform;
        float weight = 1;
    };
    Ref<Transform> constrained;
    std::vector<Source> sources;
    std::array<bool, 3> axes{true, true, true};  // x, y, z of the Euler angles that follow
    Quat offset = Math::Identity;                // applied after the sources' blend

    void Evaluate() override;
    void RemapReferences(const CloneMap& map) override;
};

// Bends root, mid and tip so that the tip reaches the target (position and rotation by their weights),
// with the mid joint turned toward the hint. Bone lengths never change.
class TwoBoneIKConstraint final : public Cloneable<TwoBoneIKConstraint, RigConstraint> {
public:
    Ref<Transform> root, mid, tip, target, hint;
    float targetPositionWeight = 1;
    float targetRotationWeight = 1;
    float hintWeight = 1;

    void Evaluate() override;
    void RemapReferences(const CloneMap& map) override;
};

// A container of constraints: those on its object's children, in hierarchy order.
class Rig final : public Cloneable<Rig> {
public:
    float weight = 1;
    void Evaluate();

private:
    std::vector<RigConstraint*> constraints;  // those of its children, while nothing changed
    uint64_t constraintsVersion = 0;
};

// On the animated root: evaluates its rigs after the animation each frame.
class RigBuilder final : public Cloneable<RigBuilder> {
public:
    std::vector<Ref<Rig>> layers;
    void Evaluate();
    void RemapReferences(const CloneMap& map) override {
        for (auto& layer : layers) map.Remap(layer);
    }
    static void EvaluateAll();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace qz::engine
