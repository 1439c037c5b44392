// Where an object is: position, rotation and scale relative to its parent, with the world pose worked
// out on demand and cached until something above it moves. Every object has exactly one, made with it.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace qz::engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform* Parent() const;

    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    Vec3 LocalEulerAngles() const { return Math::EulerAngles(localRotation); }
    void SetLocalPosition(const Vec3& value);
    void SetLocalRotation(const Quat& value);
    void SetLocalScale(const Vec3& value);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Math::Euler(degrees)); }
    void SetLocalPositionAndRotation(const Vec3& position, const Quat& rotation);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    // The world scale, as well as a matrix with rotation and non-uniform scale can tell it.
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& value);
    void SetRotation(const Quat& value);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Math::Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);

    Vec3 Forward() const { return Rotation() * Math::Forward; }
    Vec3 Right() const { return Rotation() * Math::Right; }
    Vec3 Up() const { return Rotation() * Math::Up; }
    void LookAt(const Vec3& target, const Vec3& up = Math::Up);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void Translate(const Vec3& offset, Space space = Space::Self);

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Directions turn but keep their length; vectors also scale.
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return Math::Inverse(Rotation()) * world; }
    Vec3 TransformVector(const Vec3& local) const;

    // Grows each time this transform or one above it moves; caches compare it.
    uint64_t Version() const;

private:
    friend class Object;
    void MarkMoved();

public:
    void MarkMovedBy(uint64_t stamp);  // internal: marks this transform and all below it as stale

private:
    Vec3 localPosition{0.0f};
    Quat localRotation = Math::Identity;
    Vec3 localScale{1.0f};
    mutable Mat4 world{1.0f};
    mutable Quat worldRotation = Math::Identity;
    mutable bool dirty = true;
    uint64_t version = 1;  // when this transform itself last moved
};

}  // namespace qz::engine
