/*
 * Turns local measures and a pose into world-space shapes, then finds closest points, distances
 * and bounds for them. The builders take absolute values, so a mirrored scale or negative size
 * still yields radii and extents of zero or more, which the clamping and radius tests rely on. The
 * functions that take a Shape dispatch on the type it holds.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>

namespace qz::engine::geometry {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

OrientedBox WorldBox(const Pose& pose, const Vec3& center, const Vec3& size) {
    return {pose.TransformPoint(center), Math::Normalized(pose.rotation), glm::abs(pose.scale * size) * 0.5f};
}

Sphere WorldSphere(const Pose& pose, const Vec3& center, float radius) {
    Vec3 s = glm::abs(pose.scale);
    return {pose.TransformPoint(center), std::abs(radius) * std::max({s.x, s.y, s.z})};
}

Capsule WorldCapsule(const Pose& pose, const Vec3& center, float radius, float height, int axis) {
    // The axis arrives as a plain int and is used as a subscript, so it must stay within the
    // vector.
    axis = std::clamp(axis, 0, 2);
    Vec3 s = glm::abs(pose.scale);
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float worldRadius = std::abs(radius) * across;
    // Holding the half height to at least the radius keeps the segment from turning inside out.
    // Radius 0.5, height 2 and scale (1, 3, 2) along Y give world radius 1, half height 3 and ends
    // 2 from the middle. Under scale (4, 1, 1) the ends coincide, leaving a sphere of radius 2.
    float halfHeight = std::max(std::abs(height) * 0.5f * s[axis], worldRadius);
    Vec3 localAxis{0.0f};
    localAxis[axis] = 1.0f;
    Vec3 mid = pose.TransformPoint(center);
    Vec3 half = Math::Normalized(pose.rotation) * localAxis * (halfHeight - worldRadius);
    return {mid - half, mid + half, worldRadius};
}

Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float lengthSq = glm::dot(ab, ab);
    // With both ends at one place, the division below would be by zero.
    if (lengthSq <= 0.0f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return a + ab * t;
}

namespace {

// The point at `radius` from `core` toward p, or p when it is nearer than that.
Vec3 Inflate(const Vec3& core, float radius, const Vec3& p) {
    Vec3 offset = p - core;
    float distanceSq = glm::dot(offset, offset);
    // This also catches p lying exactly on the core, where the division below would be by zero.
    if (distanceSq <= radius * radius) return p;
    return core + offset * (radius / std::sqrt(distanceSq));
}

}  // namespace

Vec3 ClosestPoint(const Sphere& sphere, const Vec3& p) {
    return Inflate(sphere.center, sphere.radius, p);
}

Vec3 ClosestPoint(const Capsule& capsule, const Vec3& p) {
    return Inflate(ClosestPointOnSegment(capsule.a, capsule.b, p), capsule.radius, p);
}

Vec3 ClosestPoint(const OrientedBox& box, const Vec3& p) {
    Vec3 local = box.ToLocal(p);
    Vec3 clamped = glm::clamp(local, -box.halfExtents, box.halfExtents);
    if (clamped == local) return p;  // inside: the caller's point, untouched by the round trip
    return box.ToWorld(clamped);
}

// Each type a Shape can hold needs its own overload: without one, the value would convert back to
// a Shape and this function would call itself without end.
Vec3 ClosestPoint(const Shape& shape, const Vec3& p) {
    return std::visit([&](const auto& s) { return ClosestPoint(s, p); }, shape);
}

float Distance(const Shape& shape, const Vec3& p) {
    return glm::length(ClosestPoint(shape, p) - p);
}

Bounds WorldBounds(const Shape& shape) {
    return std::visit(Overloaded{
                          [](const Sphere& s) { return Bounds{s.center - s.radius, s.center + s.radius}; },
                          [](const Capsule& c) {
                              return Bounds{glm::min(c.a, c.b) - c.radius, glm::max(c.a, c.b) + c.radius};
                          },
                          [](const OrientedBox& b) {
                              Mat3 axes = glm::mat3_cast(b.rotation);
                              // Along each world axis the box reaches as far as its three half
                              // edges add up to there. A cube with half extents of 1, turned 45
                              // degrees about Z, gets about 1.41 in x and y and 1 in z.
                              Vec3 extents = glm::abs(axes[0]) * b.halfExtents.x +
                                             glm::abs(axes[1]) * b.halfExtents.y +
                                             glm::abs(axes[2]) * b.halfExtents.z;
                              return Bounds{b.center - extents, b.center + extents};
                          },
                      },
                      shape);
}

}  // namespace qz::engine::geometry
