/*
 * Builds random spheres, capsules and oriented boxes, and answers plain geometric questions about
 * them. RandomShape draws a pose and local sizes and hands them to WorldBox, WorldSphere or
 * WorldCapsule; the functions below it take the finished shape. All randomness comes from the
 * Random passed in, so adding, dropping or reordering a draw changes what later calls get from the
 * same seed.
 */
#include "RandomShapes.h"

#include <algorithm>

namespace qz::engine::geometry::sample {

Vec3 RandomPoint(Random& random, float range) {
    return {random.Range(-range, range), random.Range(-range, range), random.Range(-range, range)};
}

// Draws until a point falls between radius 0.1 and 1, then scales it to unit length. Dropping the
// cube's corners keeps the directions even, and dropping short vectors keeps the divisor away from
// zero.
Vec3 RandomDirection(Random& random) {
    for (;;) {
        Vec3 v = RandomPoint(random, 1.0f);
        float lengthSq = glm::dot(v, v);
        if (lengthSq > 0.01f && lengthSq <= 1.0f) return v / std::sqrt(lengthSq);
    }
}

Quat RandomRotation(Random& random) {
    return Math::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f));
}

Shape RandomShape(Random& random) {
    Pose pose{RandomPoint(random, 0.5f),
              RandomRotation(random),
              {random.Range(0.3f, 2.0f), random.Range(0.3f, 2.0f), random.Range(0.3f, 2.0f)}};
    for (int i = 0; i < 3; ++i) {
        if (random.Value() < 0.2f) pose.scale[i] = -pose.scale[i];  // mirrored transforms are legal
    }
    bool thin = random.Value() < 0.25f;
    int thinAxis = random.Range(0, 3);
    Vec3 center = RandomPoint(random, 0.1f);
    switch (random.Range(0, 3)) {
        case 0: {
            Vec3 size{random.Range(0.05f, 0.8f), random.Range(0.05f, 0.8f), random.Range(0.05f, 0.8f)};
            // Divided by the scale's magnitude so that the pose restores 3 mm: at a scale of -1.5
            // the local size is 0.002, and 0.002 * 1.5 = 0.003.
            if (thin) size[thinAxis] = 0.003f / std::abs(pose.scale[thinAxis]);
            return WorldBox(pose, center, size);
        }
        case 1: {
            float radius = thin ? 0.0015f / 2.0f : random.Range(0.02f, 0.3f);
            // An even scale of 2 replaces the random one, mirroring included, and undoes the
            // halving of the radius above.
            if (thin) pose.scale = Vec3{2.0f};
            return WorldSphere(pose, center, radius);
        }
        default: {
            int axis = random.Range(0, 3);
            float radius = random.Range(0.01f, 0.2f);
            float height = random.Value() < 0.1f ? 0.0f : random.Range(0.0f, 1.0f);
            if (thin) {  // a 3 mm rod
                float across =
                    std::max(std::abs(pose.scale[(axis + 1) % 3]), std::abs(pose.scale[(axis + 2) % 3]));
                // The larger scale across the axis decides: with 0.5 and 1.5 the local radius is
                // 0.001, which 1.5 brings to 0.0015.
                radius = 0.0015f / across;
            }
            return WorldCapsule(pose, center, radius, height, axis);
        }
    }
}

namespace {

// Projects p onto the line and clamps to the ends: for a = (0,0,0), b = (2,0,0), p = (3,1,0), t =
// 6 / 4 is held to 1, giving b. A segment of zero length yields a instead of a division by zero.
Vec3 NearestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float lengthSq = glm::dot(ab, ab);
    float t = lengthSq > 0.0f ? std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

}  // namespace

bool Inside(const Shape& shape, const Vec3& p, float slack) {
    if (const auto* s = std::get_if<Sphere>(&shape)) return glm::length(p - s->center) <= s->radius + slack;
    if (const auto* c = std::get_if<Capsule>(&shape)) {
        return glm::length(p - NearestOnSegment(c->a, c->b, p)) <= c->radius + slack;
    }
    const auto& box = std::get<OrientedBox>(shape);
    // The conjugate undoes the rotation only if the quaternion has unit length. Slack is added per
    // axis, so a grown box keeps its sharp corners.
    Vec3 local = glm::conjugate(box.rotation) * (p - box.center);
    return glm::all(glm::lessThanEqual(glm::abs(local), box.halfExtents + slack));
}

Sphere Enclosing(const Shape& shape) {
    if (const auto* s = std::get_if<Sphere>(&shape)) return *s;
    if (const auto* c = std::get_if<Capsule>(&shape)) {
        return {(c->a + c->b) * 0.5f, glm::length(c->b - c->a) * 0.5f + c->radius};
    }
    const auto& box = std::get<OrientedBox>(shape);
    return {box.center, glm::length(box.halfExtents)};
}

std::vector<Vec3> SamplePoints(const Shape& shape, Random& random, int count) {
    std::vector<Vec3> points;
    auto inBall = [&](const Vec3& center, float radius) {
        for (;;) {
            Vec3 v = RandomPoint(random, 1.0f);
            if (glm::dot(v, v) <= 1.0f) return center + v * radius;
        }
    };
    // The number of points depends on the shape: 2 * count for a sphere, count for a capsule, 8 +
    // count for a box.
    if (const auto* s = std::get_if<Sphere>(&shape)) {
        for (int i = 0; i < count; ++i) points.push_back(inBall(s->center, s->radius));
        for (int i = 0; i < count; ++i) points.push_back(s->center + RandomDirection(random) * s->radius);
    } else if (const auto* c = std::get_if<Capsule>(&shape)) {
        for (int i = 0; i < count; ++i) {
            Vec3 core = c->a + (c->b - c->a) * random.Value();
            points.push_back(core + RandomDirection(random) * (c->radius * (i % 2 ? 1.0f : random.Value())));
        }
    } else {
        const auto& box = std::get<OrientedBox>(shape);
        const Vec3& e = box.halfExtents;
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 local{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
            points.push_back(box.ToWorld(local));
        }
        for (int i = 0; i < count; ++i) {
            Vec3 local{random.Range(-e.x, e.x), random.Range(-e.y, e.y), random.Range(-e.z, e.z)};
            // Steps 0 to 2 take the negative faces and 3 to 5 the positive ones; step 4 lands on
            // +y and is then pinned to +z as well.
            local[i % 3] = (i / 3) % 2 ? e[i % 3] : -e[i % 3];    // on a face, where nearest points lie
            if (i % 4 == 0) local[(i + 1) % 3] = e[(i + 1) % 3];  // and on an edge now and then
            points.push_back(box.ToWorld(local));
        }
    }
    return points;
}

// Gives 6 * (perSide + 1)^2 points, 54 for perSide = 2, with those on shared edges and corners
// repeated. perSide divides, so it must be at least 1.
std::vector<Vec3> SampleBoxSurface(const OrientedBox& box, int perSide) {
    std::vector<Vec3> points;
    const Vec3& e = box.halfExtents;
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            for (int i = 0; i <= perSide; ++i) {
                for (int j = 0; j <= perSide; ++j) {
                    Vec3 local;
                    local[axis] = side * e[axis];
                    local[u] = -e[u] + 2.0f * e[u] * i / perSide;
                    local[v] = -e[v] + 2.0f * e[v] * j / perSide;
                    points.push_back(box.ToWorld(local));
                }
            }
        }
    }
    return points;
}

}  // namespace qz::engine::geometry::sample
