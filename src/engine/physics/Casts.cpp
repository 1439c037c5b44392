#include "engine/physics/Casts.h"

#include <algorithm>
#include <limits>

namespace qz::engine::geometry {
namespace {

constexpr float Parallel = 1e-12f;  // squared lengths below this have no direction worth solving for

// Where a line from o along the unit d first enters a ball; nothing when o lies inside it or the line
// misses. The discriminant comes from the line's distance to the centre, not from b * b - c, which loses
// every digit for a small ball seen from afar; the near root is c over the far one, which keeps its
// precision close to the surface.
std::optional<float> EnterBall(const Vec3& o, const Vec3& d, const Vec3& center, float radius) {
    Vec3 m = o - center;
    float c = glm::dot(m, m) - radius * radius;
    if (c < 0.0f) return std::nullopt;
    float b = glm::dot(m, d);
    if (b > 0.0f) return std::nullopt;  // outside and heading away
    Vec3 offLine = m - d * b;
    float discriminant = radius * radius - glm::dot(offLine, offLine);
    if (discriminant < 0.0f) return std::nullopt;
    float far = -b + std::sqrt(discriminant);
    return far > 0.0f ? c / far : 0.0f;
}

// The entry through the round side of the cylinder around the segment a + s * axis, s in [0, length].
std::optional<float> EnterCylinderSide(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& axis,
                                       float length, float radius) {
    Vec3 m = o - a;
    float mAlong = glm::dot(m, axis), dAlong = glm::dot(d, axis);
    Vec3 mAcross = m - axis * mAlong, dAcross = d - axis * dAlong;
    float across = glm::dot(dAcross, dAcross);
    if (across < Parallel) return std::nullopt;  // along the axis: only the end caps can be met
    // The same as a ball, in the plane across the axis, with time measured along the crossing direction.
    float speed = std::sqrt(across);
    Vec3 u = dAcross / speed;
    float c = glm::dot(mAcross, mAcross) - radius * radius;
    float b = glm::dot(mAcross, u);
    if (c < 0.0f || b > 0.0f) return std::nullopt;
    Vec3 offLine = mAcross - u * b;
    float discriminant = radius * radius - glm::dot(offLine, offLine);
    if (discriminant < 0.0f) return std::nullopt;
    float far = -b + std::sqrt(discriminant);
    float t = (far > 0.0f ? c / far : 0.0f) / speed;
    float along = mAlong + t * dAlong;
    if (along < 0.0f || along > length) return std::nullopt;
    return t;
}

std::optional<float> EnterCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float radius) {
    Vec3 ab = b - a;
    float length = glm::length(ab);
    if (length <= 1e-7f) return EnterBall(o, d, (a + b) * 0.5f, radius);
    Vec3 q = ClosestPointOnSegment(a, b, o);
    if (glm::dot(o - q, o - q) < radius * radius) return std::nullopt;
    std::optional<float> best;
    for (std::optional<float> t : {EnterBall(o, d, a, radius), EnterBall(o, d, b, radius),
                                   EnterCylinderSide(o, d, a, ab / length, length, radius)}) {
        if (t && (!best || *t < *best)) best = t;
    }
    return best;
}

struct BoxEntry {
    float t;
    int axis;  // the axis of the face that was entered
};

// Slabs against the box of half extents e around the local origin.
std::optional<BoxEntry> EnterBox(const Vec3& o, const Vec3& d, const Vec3& e) {
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] * d[i] < Parallel) {
            if (o[i] < -e[i] || o[i] > e[i]) return std::nullopt;
            continue;
        }
        float t1 = (-e[i] - o[i]) / d[i], t2 = (e[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) enter = t1, axis = i;
        exit = std::min(exit, t2);
    }
    if (axis < 0 || enter > exit || enter < 0.0f) return std::nullopt;  // a miss, or a start inside
    return BoxEntry{enter, axis};
}

Vec3 FaceNormal(const BoxEntry& entry, const Vec3& localDirection) {
    Vec3 n{0.0f};
    n[entry.axis] = localDirection[entry.axis] > 0.0f ? -1.0f : 1.0f;
    return n;
}

bool Usable(const Ray& ray, float maxDistance) {
    return maxDistance >= 0.0f && glm::dot(ray.direction, ray.direction) > 0.5f;
}

// The unit vector from `from` to `to`, or `fallback` when they coincide.
Vec3 DirectionOr(const Vec3& from, const Vec3& to, const Vec3& fallback) {
    Vec3 v = to - from;
    float lengthSq = glm::dot(v, v);
    return lengthSq > 0.0f ? v / std::sqrt(lengthSq) : fallback;
}

std::optional<ShapeHit> Within(std::optional<ShapeHit> hit, float maxDistance) {
    if (hit && hit->distance > maxDistance) return std::nullopt;
    return hit;
}

// The first touch of a sphere of `radius` moving from the local point o: the box grown by the radius
// is the union of three boxes each grown along one axis and twelve capsules round the edges, and a
// union is entered where its first part is.
std::optional<ShapeHit> SweepLocalBox(const Vec3& o, const Vec3& d, float radius, const Vec3& e) {
    std::optional<ShapeHit> best;
    auto offer = [&](float t, const Vec3& normal) {
        if (!best || t < best->distance) best = ShapeHit{t, {}, normal};
    };
    for (int i = 0; i < 3; ++i) {
        Vec3 grown = e;
        grown[i] += radius;
        if (auto entry = EnterBox(o, d, grown)) offer(entry->t, FaceNormal(*entry, d));
    }
    if (radius > 0.0f) {
        for (int k = 0; k < 3; ++k) {
            int i = (k + 1) % 3, j = (k + 2) % 3;
            for (float si : {-1.0f, 1.0f}) {
                for (float sj : {-1.0f, 1.0f}) {
                    Vec3 a{0.0f};
                    a[i] = si * e[i];
                    a[j] = sj * e[j];
                    Vec3 b = a;
                    a[k] = -e[k];
                    b[k] = e[k];
                    if (auto t = EnterCapsule(o, d, a, b, radius)) offer(*t, {});
                }
            }
        }
    }
    if (!best) return std::nullopt;
    Vec3 center = o + d * best->distance;
    best->point = glm::clamp(center, -e, e);
    if (radius > 0.0f) best->normal = DirectionOr(best->point, center, best->normal);
    if (best->normal == Vec3{0.0f}) best->normal = -d;
    return best;
}

}  // namespace

std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Sphere& sphere) {
    if (!Usable(ray, maxDistance)) return std::nullopt;
    auto t = EnterBall(ray.origin, ray.direction, sphere.center, sphere.radius);
    if (!t) return std::nullopt;
    Vec3 p = ray.At(*t);
    return Within(ShapeHit{*t, p, DirectionOr(sphere.center, p, -ray.direction)}, maxDistance);
}

std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Capsule& capsule) {
    if (!Usable(ray, maxDistance)) return std::nullopt;
    auto t = EnterCapsule(ray.origin, ray.direction, capsule.a, capsule.b, capsule.radius);
    if (!t) return std::nullopt;
    Vec3 p = ray.At(*t);
    Vec3 core = ClosestPointOnSegment(capsule.a, capsule.b, p);
    return Within(ShapeHit{*t, p, DirectionOr(core, p, -ray.direction)}, maxDistance);
}

std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const OrientedBox& box) {
    if (!Usable(ray, maxDistance)) return std::nullopt;
    Vec3 d = glm::conjugate(box.rotation) * ray.direction;
    auto entry = EnterBox(box.ToLocal(ray.origin), d, box.halfExtents);
    if (!entry) return std::nullopt;
    return Within(ShapeHit{entry->t, ray.At(entry->t), box.rotation * FaceNormal(*entry, d)}, maxDistance);
}

std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Shape& shape) {
    return std::visit([&](const auto& s) { return RayCast(ray, maxDistance, s); }, shape);
}

std::optional<ShapeHit> SphereCast(const Ray& path, float radius, float maxDistance, const Shape& shape,
                                   StartOverlap startOverlap) {
    if (!Usable(path, maxDistance) || !(radius >= 0.0f)) return std::nullopt;
    const Vec3& o = path.origin;
    const Vec3& d = path.direction;

    Vec3 nearest = ClosestPoint(shape, o);
    float startDistance = glm::length(nearest - o);
    if (startDistance < radius || startDistance <= 0.0f) {
        if (startOverlap == StartOverlap::Ignore) return std::nullopt;
        return ShapeHit{0.0f, nearest, DirectionOr(nearest, o, -d)};
    }

    if (const auto* sphere = std::get_if<Sphere>(&shape)) {
        auto t = EnterBall(o, d, sphere->center, sphere->radius + radius);
        if (!t) return std::nullopt;
        Vec3 n = DirectionOr(sphere->center, path.At(*t), -d);
        return Within(ShapeHit{*t, sphere->center + n * sphere->radius, n}, maxDistance);
    }
    if (const auto* capsule = std::get_if<Capsule>(&shape)) {
        auto t = EnterCapsule(o, d, capsule->a, capsule->b, capsule->radius + radius);
        if (!t) return std::nullopt;
        Vec3 center = path.At(*t);
        Vec3 core = ClosestPointOnSegment(capsule->a, capsule->b, center);
        Vec3 n = DirectionOr(core, center, -d);
        return Within(ShapeHit{*t, core + n * capsule->radius, n}, maxDistance);
    }
    const auto& box = std::get<OrientedBox>(shape);
    Vec3 localDirection = glm::conjugate(box.rotation) * d;
    auto hit = SweepLocalBox(box.ToLocal(o), localDirection, radius, box.halfExtents);
    if (!hit) return std::nullopt;
    hit->point = box.ToWorld(hit->point);
    hit->normal = box.rotation * hit->normal;
    return Within(hit, maxDistance);
}

}  // namespace qz::engine::geometry
