/*
 * Adjusts the pose after the animators have written it. One frame hook runs every enabled builder,
 * which runs its rigs in order, and each rig runs the constraints on its direct children.
 * Constraints write world rotations straight to the transforms, so a later one builds on the
 * results of those before it.
 */
#include "engine/anim/Rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReusedList.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace qz::engine {
namespace {

std::vector<RigBuilder*>& Live() {
    static std::vector<RigBuilder*> live;
    return live;
}

// 0 until the first builder is enabled; the one hook then serves all builders.
int hookId = 0;

}  // namespace

void RotationFollowConstraint::Evaluate() {
    Transform* self = constrained.Get();
    if (!self || weight <= 0) return;
    Quat blended = Math::Identity;
    float total = 0;
    for (const Source& s : sources) {
        Transform* t = s.transform.Get();
        if (!t || s.weight <= 0) continue;
        total += s.weight;
        // A running weighted average: the first source gets factor 1 and replaces the identity,
        // and a second of equal weight gets 0.5. Dividing by the final total instead would let the
        // identity leak in.
        blended = Math::Slerp(blended, t->Rotation(), s.weight / total);
    }
    if (total <= 0) return;
    Quat goal = blended * offset;
    if (!(axes[0] && axes[1] && axes[2])) {
        Vec3 now = Math::EulerAngles(self->Rotation()), want = Math::EulerAngles(goal);
        // Axes that are not followed keep their present world Euler angle.
        for (int i = 0; i < 3; ++i)
            if (!axes[i]) want[i] = now[i];
        goal = Math::Euler(want);
    }
    self->SetRotation(Math::Slerp(self->Rotation(), goal, std::min(weight, 1.0f)));
}

// Every object reference has to pass through the map; a new reference field needs a line here, or
// the clone keeps the old reference.
void RotationFollowConstraint::RemapReferences(const CloneMap& map) {
    map.Remap(constrained);
    for (auto& s : sources) map.Remap(s.transform);
}

void TwoBoneIKConstraint::Evaluate() {
    Transform *a = root.Get(), *b = mid.Get(), *c = tip.Get(), *goal = target.Get();
    if (!a || !b || !c || !goal || weight <= 0) return;
    const float w = std::min(weight, 1.0f);
    Vec3 pa = a->Position(), pb = b->Position(), pc = c->Position();
    // Saved before the parents turn, as they carry the tip along; the final blend starts from this
    // rotation.
    Quat tipRotation = c->Rotation();
    float upper = glm::length(pb - pa), lower = glm::length(pc - pb);
    // A segment without length has no direction and would divide by zero in the law of cosines.
    if (upper < 1e-6f || lower < 1e-6f) return;

    Vec3 wanted = glm::mix(pc, goal->Position(), w * targetPositionWeight);
    Vec3 toGoal = wanted - pa;
    // Limbs of 0.3 and 0.25 can reach from about 0.05 to 0.55, so a target 0.8 away gives 0.55.
    // The small margin keeps the joint just short of fully straight or folded.
    float reach = std::clamp(glm::length(toGoal), std::abs(upper - lower) + 1e-5f, upper + lower - 1e-5f);

    // Bend the elbow so the shoulder-to-hand distance equals the reach (law of cosines).
    auto interior = [](float x, float y, float opposite) {
        // Sides 3 and 4 with 5 opposite give a cosine of 0, a right angle. The clamp below absorbs
        // rounding that would make acos return NaN.
        float cosine = (x * x + y * y - opposite * opposite) / (2 * x * y);
        return std::acos(std::clamp(cosine, -1.0f, 1.0f));
    };
    float currentAngle = interior(upper, lower, glm::length(pc - pa));
    float wantedAngle = interior(upper, lower, reach);
    // Bend within the arm's own plane; a straight arm bends toward the hint, or any way at all.
    Vec3 bendAxis = glm::cross(pb - pa, pc - pb);
    if (glm::dot(bendAxis, bendAxis) < 1e-12f && hint)
        bendAxis = glm::cross(pb - pa, glm::cross(hint->Position() - pa, pb - pa));
    if (glm::dot(bendAxis, bendAxis) < 1e-12f) bendAxis = glm::cross(pb - pa, Math::Up);
    // An upper limb parallel to Up gives a zero cross product, so Right stands in; the axis must
    // have length before it is normalised.
    if (glm::dot(bendAxis, bendAxis) < 1e-12f) bendAxis = glm::cross(pb - pa, Math::Right);
    bendAxis = Math::Normalized(bendAxis);
    // A positive difference bends further: from a straight 180 degrees to a wanted 90, the lower
    // limb turns by 90.
    b->SetRotation(glm::angleAxis(currentAngle - wantedAngle, bendAxis) * b->Rotation());

    // Turn the whole chain so the hand lies on the line to the goal.
    pc = c->Position();
    // Bending first set the distance, and turning the root keeps it. The tip was read again
    // because the bend moved it.
    a->SetRotation(Math::FromToRotation(pc - pa, wanted - pa) * a->Rotation());

    // Swing the elbow about that line toward the hint.
    if (Transform* h = hint.Get(); h && hintWeight > 0) {
        Vec3 line = Math::Normalized(wanted - pa);
        // Removes the part along the line, leaving the offset sideways from it: (3, 4, 0) along x
        // becomes (0, 4, 0).
        auto across = [&](Vec3 p) { return (p - pa) - line * glm::dot(p - pa, line); };
        Vec3 elbowOut = across(b->Position()), hintOut = across(h->Position());
        // An elbow or hint on the line itself gives no direction to swing toward.
        if (glm::dot(elbowOut, elbowOut) > 1e-10f && glm::dot(hintOut, hintOut) > 1e-10f) {
            float swing = Math::SignedAngle(elbowOut, hintOut, line) * std::min(hintWeight, 1.0f) * w;
            a->SetRotation(Math::AngleAxis(swing, line) * a->Rotation());
        }
    }

    // Finally the hand's own rotation toward the target's.
    c->SetRotation(Math::Slerp(tipRotation, goal->Rotation(), w * targetRotationWeight));
}

void TwoBoneIKConstraint::RemapReferences(const CloneMap& map) {
    map.Remap(root);
    map.Remap(mid);
    map.Remap(tip);
    map.Remap(target);
    map.Remap(hint);
}

void Rig::Evaluate() {
    if (weight <= 0) return;
    // Found again only once something came, went, woke or slept since.
    if (const uint64_t version = World::ActivityVersion(); version != constraintsVersion) {
        constraintsVersion = version;
        constraints.clear();
        Object& self = GetObject();
        for (size_t i = 0; i < self.ChildCount(); ++i) {
            Object& child = self.Child(i);
            if (!child.ActiveInHierarchy()) continue;
            child.GetComponents(constraints);
        }
    }
    for (RigConstraint* c : constraints) {
        if (!c->Enabled()) continue;
        float own = c->weight;
        // Scaled for this call only: 0.8 in a rig at 0.5 acts as 0.4. Without the restore it would
        // shrink again every frame.
        c->weight = own * std::min(weight, 1.0f);
        c->Evaluate();
        c->weight = own;
    }
}

void RigBuilder::Evaluate() {
    for (auto& layer : layers)
        if (Rig* rig = layer.Get(); rig && rig->IsActiveAndEnabled()) rig->Evaluate();
}

void RigBuilder::OnEnabled() {
    Live().push_back(this);
    // After the animators (order -100) and before the late steps of components.
    if (hookId == 0) hookId = FrameLoop::AddHook(FrameLoop::Phase::LateStep, [] { EvaluateAll(); }, -50);
}

void RigBuilder::OnDisabled() {
    std::erase(Live(), this);
}

void RigBuilder::EvaluateAll() {
    static thread_local ReusedList<RigBuilder*> lists;
    auto live = lists.Take();
    // Iterates over a copy, since enabling or disabling a builder changes the shared list.
    live->assign(Live().begin(), Live().end());
    for (RigBuilder* builder : *live)
        if (builder->IsActiveAndEnabled()) builder->Evaluate();
}

}  // namespace qz::engine
