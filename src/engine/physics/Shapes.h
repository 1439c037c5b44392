// The three collision shapes in world space, how a scaled transform produces them, and the questions that
// need no second shape: closest point, containment and bounds. Plain values; nothing here allocates.
#pragma once

#include <variant>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace qz::engine::geometry {

struct Sphere {
    Vec3 center{0.0f};
    float radius = 0.0f;
};

// All points within `radius` of the segment from a to b; a == b makes it a sphere.
struct Capsule {
    Vec3 a{0.0f}, b{0.0f};
    float radius = 0.0f;
};

// A box turned by `rotation`; halfExtents are along the box's own axes.
struct OrientedBox {
    Vec3 center{0.0f};
    Quat rotation = Math::Identity;
    Vec3 halfExtents{0.0f};

    Vec3 ToLocal(const Vec3& world) const { return glm::conjugate(rotation) * (world - center); }
    Vec3 ToWorld(const Vec3& local) const { return center + rotation * local; }
};

using Shape = std::variant<Sphere, Capsule, OrientedBox>;

// Where a transform puts a collider: its world position, rotation and scale (the scale may hold zeros
// and negative values).
struct Pose {
    Vec3 position{0.0f};
    Quat rotation = Math::Identity;
    Vec3 scale{1.0f};

    Vec3 TransformPoint(const Vec3& local) const { return position + rotation * (scale * local); }
};

// A box of `size` around the local point `center`. The scale stretches it along its own axes.
OrientedBox WorldBox(const Pose& pose, const Vec3& center, const Vec3& size);
// A sphere stays round: its radius grows with the largest of the three scales.
Sphere WorldSphere(const Pose& pose, const Vec3& center, float radius);
// A capsule along the local axis `axis` (0 x, 1 y, 2 z) with its full `height` from tip to tip. The axis's
// scale stretches the height, the larger of the other two the radius; it never gets shorter than a sphere.
Capsule WorldCapsule(const Pose& pose, const Vec3& center, float radius, float height, int axis);

// The point of the segment nearest to p.
Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);

// The nearest point of the solid shape to p: p itself when it lies inside.
Vec3 ClosestPoint(const Shape& shape, const Vec3& p);
Vec3 ClosestPoint(const Sphere& sphere, const Vec3& p);
Vec3 ClosestPoint(const Capsule& capsule, const Vec3& p);
Vec3 ClosestPoint(const OrientedBox& box, const Vec3& p);

// The distance from p to the solid shape, 0 inside.
float Distance(const Shape& shape, const Vec3& p);

// The smallest axis-aligned box around the shape.
Bounds WorldBounds(const Shape& shape);

}  // namespace qz::engine::geometry
