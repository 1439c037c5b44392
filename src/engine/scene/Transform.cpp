/*
 * Keeps a local pose per transform and derives the world pose from it on demand. A setter that
 * changes something stamps the transform and marks its branch stale; LocalToWorld later rebuilds a
 * stale world, ancestors first, and clears the mark. A fresh world therefore implies fresh
 * ancestors, which is what lets the marking stop early. The world setters convert their value into
 * the parent's space and go through the local setters.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/Object.h"

namespace qz::engine {
namespace {
// Shared by all transforms so that their stamps can be compared; the first move takes 2, above the
// initial version of 1.
uint64_t movedCounter = 1;
}

Transform* Transform::Parent() const {
    Object* parent = GetObject().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

// The stamp is renewed even on a transform that is already stale, so Version still grows when only
// the walk below is skipped.
void Transform::MarkMoved() {
    version = ++movedCounter;
    MarkMovedBy(version);
}

void Transform::MarkMovedBy(uint64_t) {
    // Everything below moves with a transform. A transform whose world is stale has a stale world below
    // it too (a world is worked out from its parent's), so a marked branch is not walked again.
    if (dirty) return;
    dirty = true;
    Object& object = GetObject();
    for (size_t i = 0; i < object.ChildCount(); ++i) object.Child(i).GetTransform().MarkMovedBy(0);
}

// A move stamps only the transform itself, so the chain is searched: with an own version of 5 and
// a parent moved at 9, the result is 9.
uint64_t Transform::Version() const {
    uint64_t newest = version;
    for (const Transform* t = Parent(); t; t = t->Parent()) newest = std::max(newest, t->version);
    return newest;
}

// A value set again as it is moves nothing: what is below keeps its world, and animation that holds a
// pose frame after frame costs no walk of the branch.
void Transform::SetLocalPosition(const Vec3& value) {
    if (value == localPosition) return;
    localPosition = value;
    MarkMoved();
}

void Transform::SetLocalRotation(const Quat& value) {
    const Quat normalized = Math::Normalized(value);
    // Compared after normalizing, because the stored rotation is normalized too.
    if (normalized == localRotation) return;
    localRotation = normalized;
    MarkMoved();
}

void Transform::SetLocalScale(const Vec3& value) {
    if (value == localScale) return;
    localScale = value;
    MarkMoved();
}

void Transform::SetLocalPositionAndRotation(const Vec3& position, const Quat& rotation) {
    const Quat normalized = Math::Normalized(rotation);
    if (position == localPosition && normalized == localRotation) return;
    localPosition = position;
    localRotation = normalized;
    MarkMoved();
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty) {
        Mat4 local = Math::TRS(localPosition, localRotation, localScale);
        Transform* parent = Parent();
        world = parent ? parent->LocalToWorld() * local : local;
        // Carried beside the matrix, since scale mixed into the matrix would spoil a rotation read
        // back from it.
        worldRotation = parent ? Math::Normalized(parent->Rotation() * localRotation) : localRotation;
        dirty = false;
    }
    return world;
}

// Needs non-zero scales up to the root, as the matrix has no inverse otherwise;
// InverseTransformPoint has no such need.
Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorld()[3]);
}

Quat Transform::Rotation() const {
    // Called only for its effect of refreshing worldRotation.
    LocalToWorld();
    return worldRotation;
}

// Multiplies the local scales up the chain and ignores rotations between them.
Vec3 Transform::LossyScale() const {
    Transform* parent = Parent();
    if (!parent) return localScale;
    return parent->LossyScale() * localScale;
}

void Transform::SetPosition(const Vec3& value) {
    Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(value) : value);
}

void Transform::SetRotation(const Quat& value) {
    Transform* parent = Parent();
    SetLocalRotation(parent ? Math::Inverse(parent->Rotation()) * value : value);
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    Transform* parent = Parent();
    if (!parent) return SetLocalPositionAndRotation(position, rotation);
    // Both conversions depend on the parent alone, and one combined setter walks the branch at
    // most once.
    SetLocalPositionAndRotation(parent->InverseTransformPoint(position),
                                Math::Inverse(parent->Rotation()) * rotation);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 direction = target - Position();
    // A direction that normalizes to zero gives nothing to face, so the rotation stays.
    if (Math::Normalized(direction) == Vec3(0.0f)) return;
    SetRotation(Math::LookRotation(direction, up));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Quat turn = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    Quat turn = Math::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Translate(const Vec3& offset, Space space) {
    // TransformDirection leaves out scale, so an offset of length 2 moves 2 world units even under
    // a scale of 3.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Without the inverse matrix, so that a zero scale gives zero rather than NaN.
    Transform* parent = Parent();
    Vec3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    // Undoes position, rotation and scale in that order, the reverse of how they apply. Without a
    // parent or rotation, position x 1 and scale x 2 take world x 5 to 4, then to 2.
    Vec3 unrotated = Math::Inverse(localRotation) * (inParent - localPosition);
    auto safeDivide = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDivide(unrotated.x, localScale.x), safeDivide(unrotated.y, localScale.y),
            safeDivide(unrotated.z, localScale.z)};
}

Vec3 Transform::TransformVector(const Vec3& local) const {
    // The zero w drops the translation but keeps rotation and scale.
    return Vec3(LocalToWorld() * Vec4(local, 0.0f));
}

}  // namespace qz::engine
