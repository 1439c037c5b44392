/*
 * Decides whether two solid shapes meet, mostly by comparing squared distances, which saves a
 * root. A sphere is treated as a point with a radius and a capsule as a segment with a radius, so
 * the radii are added and held against the distance between those cores. Two boxes go through a
 * separating-axis test instead. The Overlaps overloads fix the query's type, and the other shape's
 * type is resolved at run time.
 */
#include "engine/physics/Overlaps.h"

#include <algorithm>
#include <array>

namespace qz::engine::geometry {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

float DistanceSq(const Vec3& a, const Vec3& b) {
    return glm::dot(a - b, a - b);
}

}  // namespace

// Finds the fractions s and t at which the two infinite lines come closest, then brings them into
// 0..1. A segment shorter than about 1e-6 counts as a point, which keeps a near-zero a or e out of
// the divisions.
float SegmentSegmentDistanceSq(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    constexpr float Tiny = 1e-12f;
    Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= Tiny && e <= Tiny) return DistanceSq(p0, q0);
    if (a <= Tiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= Tiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denominator = a * e - b * b;  // zero for parallel segments: any s will do, take 0
            // Scaling the limit by a * e makes it depend on the angle between the segments, not on
            // their lengths.
            s = denominator > Tiny * a * e ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the point on the second segment, so s must be solved again for that
            // end. With p from (0,0,0) to (4,0,0) and q from (1,1,0) to (2,2,0), s is 0 and t is
            // -1. Then t becomes 0 and s becomes 4/16 = 0.25, for a squared distance of 1; the old
            // s would give 2.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return DistanceSq(p0 + d1 * s, q0 + d2 * t);
}

float SegmentBoxDistanceSq(const Vec3& a, const Vec3& b, const OrientedBox& box) {
    Vec3 p = box.ToLocal(a);
    Vec3 d = box.ToLocal(b) - p;
    const Vec3& e = box.halfExtents;

    // Where the segment crosses a face plane, the set of clamped axes changes; in between, the squared
    // distance is one quadratic in t.
    std::array<float, 8> cuts{0.0f, 1.0f};
    size_t count = 2;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the segment crosses neither, and the division would be
        // by zero.
        if (d[i] == 0.0f) continue;
        for (float plane : {-e[i], e[i]}) {
            float t = (plane - p[i]) / d[i];
            if (t > 0.0f && t < 1.0f) cuts[count++] = t;
        }
    }
    // Two ends and at most six crossings fit the array. Only the used part is sorted, or the
    // unused zeros would come first.
    std::sort(cuts.begin(), cuts.begin() + count);

    auto distanceSqAt = [&](float t) {
        Vec3 x = p + d * t;
        Vec3 outside = x - glm::clamp(x, -e, e);
        return glm::dot(outside, outside);
    };
    float best = distanceSqAt(0.0f);
    for (size_t k = 0; k + 1 < count; ++k) {
        float lo = cuts[k], hi = cuts[k + 1];
        best = std::min(best, distanceSqAt(hi));
        if (hi <= lo) continue;
        // On this piece, axis i contributes (p + d t - plane)^2 when it lies beyond a face.
        Vec3 mid = p + d * (0.5f * (lo + hi));
        float curvature = 0.0f, slope = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float plane = mid[i] > e[i] ? e[i] : (mid[i] < -e[i] ? -e[i] : mid[i]);
            if (plane == mid[i]) continue;
            curvature += d[i] * d[i];
            slope += d[i] * (p[i] - plane);
        }
        // Half the derivative is curvature * t + slope. For half extents of 1 and a local segment
        // from (3,0,0) to (0,3,0), the middle piece has curvature 18 and slope -9, so t = 0.5 and
        // the squared distance is 0.5. With zero curvature the distance is constant here, and the
        // ends have covered it.
        if (curvature > 0.0f) best = std::min(best, distanceSqAt(std::clamp(-slope / curvature, lo, hi)));
    }
    return best;
}

// Works in A's frame. One axis on which the projections leave a gap proves the boxes apart; if
// none of the 15 does, they overlap.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    constexpr float Slack = 1e-6f;  // keeps near-parallel edge pairs from inventing a separating axis
    Mat3 axesA = glm::mat3_cast(a.rotation), axesB = glm::mat3_cast(b.rotation);
    const Vec3 &ea = a.halfExtents, &eb = b.halfExtents;
    Mat3 r, absR;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[j][i] = glm::dot(axesA[i], axesB[j]);  // r[j][i]: A's axis i against B's axis j
            absR[j][i] = std::abs(r[j][i]) + Slack;
        }
    }
    Vec3 offset = b.center - a.center;
    Vec3 t{glm::dot(offset, axesA[0]), glm::dot(offset, axesA[1]), glm::dot(offset, axesA[2])};
    auto R = [&](int i, int j) { return r[j][i]; };
    auto AR = [&](int i, int j) { return absR[j][i]; };

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AR(i, 0) + eb[1] * AR(i, 1) + eb[2] * AR(i, 2);
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AR(0, j) + ea[1] * AR(1, j) + ea[2] * AR(2, j);
        float tj = t[0] * R(0, j) + t[1] * R(1, j) + t[2] * R(2, j);
        if (std::abs(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is the cross product of A's edge i and B's edge j. It needs no normalising,
            // since its length scales both sides of the comparison alike.
            float ra = ea[i1] * AR(i2, j) + ea[i2] * AR(i1, j);
            float rb = eb[j1] * AR(i, j2) + eb[j2] * AR(i, j1);
            float tl = t[i2] * R(i1, j) - t[i1] * R(i2, j);
            if (std::abs(tl) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlaps(const Sphere& query, const Shape& shape) {
    // A centre inside the shape is its own closest point, so the distance is 0 and the test
    // passes.
    return DistanceSq(ClosestPoint(shape, query.center), query.center) <= query.radius * query.radius;
}

bool Overlaps(const Capsule& query, const Shape& shape) {
    return std::visit(Overloaded{
                          [&](const Sphere& s) {
                              float reach = query.radius + s.radius;
                              return DistanceSq(ClosestPointOnSegment(query.a, query.b, s.center),
                                                s.center) <= reach * reach;
                          },
                          [&](const Capsule& c) {
                              float reach = query.radius + c.radius;
                              return SegmentSegmentDistanceSq(query.a, query.b, c.a, c.b) <= reach * reach;
                          },
                          [&](const OrientedBox& b) {
                              return SegmentBoxDistanceSq(query.a, query.b, b) <= query.radius * query.radius;
                          },
                      },
                      shape);
}

// Overlap is symmetric, so a sphere or capsule trades places with the box and reuses the overloads
// above.
bool Overlaps(const OrientedBox& query, const Shape& shape) {
    return std::visit(Overloaded{
                          [&](const Sphere& s) { return Overlaps(s, Shape{query}); },
                          [&](const Capsule& c) { return Overlaps(c, Shape{query}); },
                          [&](const OrientedBox& b) { return BoxesOverlap(query, b); },
                      },
                      shape);
}

}  // namespace qz::engine::geometry
