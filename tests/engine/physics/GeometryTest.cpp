/*
 * Checks closed-form ray casts, sphere sweeps, closest points and overlap tests against slower
 * numeric answers from marching, bisection and dense sampling, and against a few shapes worked out
 * by hand. Each randomized test builds its own generator from a fixed number, so a reported case
 * depends on the draws made before it in that test. In the cast tests a random shape and ray go
 * through Span, which bounds the search, to March, which finds the first touch. Cases the numeric
 * side cannot decide are skipped or given slack, and several tests require a minimum number of
 * useful cases.
 */
#include <gtest/gtest.h>

#include <optional>

#include "RandomShapes.h"
#include "engine/physics/Casts.h"
#include "engine/physics/Overlaps.h"

namespace qz::engine::geometry {
namespace {

using namespace sample;

constexpr float Step = 0.0005f;  // marching step: a sixth of the thinnest shape

// The tolerance bounds the length of the whole difference vector, not each component. A NaN in
// either vector fails the check, since no comparison with NaN holds.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_LE(glm::length(actual - expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// The part of the ray within `reach` of the shape's enclosing ball, cut to [0, maxDistance].
std::optional<std::pair<float, float>> Span(const Ray& ray, float maxDistance, const Shape& shape,
                                            float reach) {
    Sphere ball = Enclosing(shape);
    // The extra millimetre keeps rounding from cutting off a touch right at the ball's edge.
    ball.radius += reach + 0.001f;
    Vec3 m = ray.origin - ball.center;
    // Solves t² + 2bt + c = 0, which has no leading factor because the direction must have unit
    // length. From (0, 0, -2) along +z towards a ball of radius 0.5 at the origin, b = -2 and c =
    // 3.75, so the discriminant is 0.25 and the span runs from 1.5 to 2.5.
    float b = glm::dot(m, ray.direction), c = glm::dot(m, m) - ball.radius * ball.radius;
    float discriminant = b * b - c;
    if (discriminant < 0.0f) return std::nullopt;
    float t0 = std::max(0.0f, -b - std::sqrt(discriminant)),
          t1 = std::min(maxDistance, -b + std::sqrt(discriminant));
    // The clamped ends cross when the ball lies wholly behind the origin (t1 below 0) or wholly
    // beyond maxDistance (t0 above it).
    if (t0 > t1) return std::nullopt;
    return std::pair{t0, t1};
}

// The first distance along the ray where `touches` holds, by marching and then bisecting; nothing when
// it already holds at the start.
template <class Touches>
std::optional<float> March(const Ray& ray, float maxDistance, const Shape& shape, float reach,
                           Touches touches, float step = Step) {
    // Matches the casts, which give no hit for a shape they start in, so both sides of a
    // comparison miss together.
    if (touches(ray.origin)) return std::nullopt;
    auto span = Span(ray, maxDistance, shape, reach);
    if (!span) return std::nullopt;
    float previous = span->first;
    for (float t = span->first;; t += step) {
        // Clamping the last sample tests the end of the span itself, even when its length is no
        // multiple of the step.
        float at = std::min(t, span->second);
        if (touches(ray.At(at))) {
            // From the second sample on, lo is a distance that does not touch and hi one that
            // does, and each halving keeps it so. Forty halvings take a step of 0.0005 down to
            // neighbouring floats. If the first sample touches, lo equals hi and that distance
            // comes back unchanged.
            float lo = previous, hi = at;
            for (int i = 0; i < 40; ++i) {
                float mid = 0.5f * (lo + hi);
                (touches(ray.At(mid)) ? hi : lo) = mid;
            }
            // Of the two ends, hi is the one known to touch.
            return hi;
        }
        previous = at;
        if (at >= span->second) return std::nullopt;
    }
}

// A ray from somewhere around the shape, mostly aimed at it.
Ray RandomRay(Random& random, const Shape& shape) {
    Ray ray{RandomPoint(random, 1.5f), RandomDirection(random)};
    // The remaining fifth keep their random direction, which brings in more misses.
    if (random.Value() < 0.8f) {
        Sphere ball = Enclosing(shape);
        Vec3 target = ball.center + RandomPoint(random, ball.radius);
        ray.direction = Math::Normalized(target - ray.origin);
        // Span and the casts' distances rely on a unit direction, so a zero one is replaced.
        if (ray.direction == Vec3{0.0f}) ray.direction = Math::Forward;
    }
    return ray;
}

TEST(GeometryTest, RayCastsAgreeWithMarching) {
    Random random(11);
    int hits = 0;
    for (int n = 0; n < 3000; ++n) {
        Shape shape = RandomShape(random);
        Ray ray = RandomRay(random, shape);
        // An infinite limit exercises the unbounded cast; the march still needs a finite end,
        // hence its cap of 10.
        float maxDistance = random.Value() < 0.3f ? random.Range(0.2f, 2.0f) : INFINITY;
        auto closed = RayCast(ray, maxDistance, shape);
        auto marched =
            March(ray, std::min(maxDistance, 10.0f), shape, 0.0f, [&](Vec3 p) { return Inside(shape, p); });
        // A hit within 1e-4 of the limit may fall on either side of it by rounding, so the two
        // methods may rightly disagree. With an infinite limit the difference is infinite and
        // nothing is skipped; when both miss, -1 stands in and lies far from any limit used here.
        if (std::abs((closed ? closed->distance : marched.value_or(-1.0f)) - maxDistance) < 1e-4f) continue;
        if (marched) {
            ASSERT_TRUE(closed) << "case " << n << ": marching met the shape at " << *marched;
            EXPECT_NEAR(closed->distance, *marched, 1e-4f) << "case " << n;
        } else if (closed) {
            // Between two samples: a chord shorter than a step, found again by a march a hundred times finer.
            Ray near{ray.At(std::max(0.0f, closed->distance - Step)), ray.direction};
            // The ray restarts at most one Step before the hit, so the fine march covers only
            // 0.001 in steps of 0.000005. The 1e-6 tolerance lets it find a chord that barely
            // grazes the surface.
            auto fine = March(
                near, 2 * Step, shape, 0.0f, [&](Vec3 p) { return Inside(shape, p, 1e-6f); }, Step / 100);
            ASSERT_TRUE(fine) << "case " << n << ": a hit at " << closed->distance
                              << " that marching cannot find";
        }
        // Both methods missed, so there is no hit to examine.
        if (!closed) continue;
        ++hits;
        ExpectNear(closed->point, ray.At(closed->distance), 1e-5f);
        EXPECT_NEAR(glm::length(closed->normal), 1.0f, 1e-4f);
        // The normal must face back against the ray; a grazing hit gives a dot product near zero,
        // hence the small allowance.
        EXPECT_LE(glm::dot(closed->normal, ray.direction), 1e-4f);
        // Stepping out along a true normal of a convex shape puts the point exactly that far away.
        EXPECT_NEAR(Distance(shape, closed->point + closed->normal * 0.001f), 0.001f, 2e-5f) << "case " << n;
    }
    // Guards against a change in the random shapes or rays that would leave the loop comparing
    // mostly misses.
    EXPECT_GT(hits, 800);
}

TEST(GeometryTest, SphereSweepsAgreeWithMarching) {
    Random random(12);
    int hits = 0, starts = 0;
    for (int n = 0; n < 3000; ++n) {
        Shape shape = RandomShape(random);
        Ray path = RandomRay(random, shape);
        // A tenth of the paths begin close to a point sampled from the shape, so that enough of
        // them overlap it at the start.
        if (random.Value() < 0.1f)
            path.origin = SamplePoints(shape, random, 1).back() + RandomPoint(random, 0.1f);
        float radius = random.Value() < 0.2f ? 0.003f : random.Range(0.005f, 0.25f);
        float maxDistance = random.Value() < 0.3f ? random.Range(0.2f, 2.0f) : 10.0f;
        // A moving sphere touches the shape when its centre comes within one radius of it, which
        // reduces the sweep to marching a point. March gets the radius as its reach for the same
        // reason: the centre can touch from outside the enclosing ball.
        auto touches = [&](Vec3 c) { return Distance(shape, c) <= radius; };

        // The comparison is strict, so a sphere that merely touches at the start does not count as
        // overlapping here.
        if (Distance(shape, path.origin) < radius) {
            ++starts;
            // With a single shape, Ignore leaves nothing to hit, while Report must answer with
            // distance 0 and the shape's point closest to the sphere's centre.
            EXPECT_FALSE(SphereCast(path, radius, maxDistance, shape, StartOverlap::Ignore)) << "case " << n;
            auto reported = SphereCast(path, radius, maxDistance, shape, StartOverlap::Report);
            ASSERT_TRUE(reported);
            EXPECT_EQ(reported->distance, 0.0f);
            ExpectNear(reported->point, ClosestPoint(shape, path.origin));
            continue;
        }
        auto closed = SphereCast(path, radius, maxDistance, shape, StartOverlap::Ignore);
        auto marched = March(path, maxDistance, shape, radius, touches);
        if (std::abs((closed ? closed->distance : marched.value_or(-1.0f)) - maxDistance) < 1e-4f) continue;
        if (marched) {
            ASSERT_TRUE(closed) << "case " << n << ": marching touched at " << *marched;
            EXPECT_NEAR(closed->distance, *marched, 2e-4f) << "case " << n << " radius " << radius;
        } else if (closed) {
            Ray near{path.At(std::max(0.0f, closed->distance - Step)), path.direction};
            // The same fine search as for rays, with the tolerance added to the radius instead.
            auto fine = March(
                near, 2 * Step, shape, radius, [&](Vec3 c) { return Distance(shape, c) <= radius + 1e-6f; },
                Step / 100);
            ASSERT_TRUE(fine) << "case " << n << ": a touch at " << closed->distance
                              << " that marching cannot find";
        }
        if (!closed) continue;
        ++hits;
        // The contact lies on the surface where the sphere's centre is nearest, one radius away, and the
        // normal points from it to the centre.
        Vec3 center = path.At(closed->distance);
        ExpectNear(closed->point, ClosestPoint(shape, center), 2e-5f);
        EXPECT_NEAR(glm::length(center - closed->point), radius, 2e-5f) << "case " << n;
        ExpectNear(closed->normal, Math::Normalized(center - closed->point), 1e-3f);
        // Past the branch for overlapping starts the two modes have nothing to differ on, so their
        // distances must be equal to the last bit.
        EXPECT_EQ(SphereCast(path, radius, maxDistance, shape, StartOverlap::Report)->distance,
                  closed->distance);
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(starts, 50);
}

TEST(GeometryTest, ClosestPointsAreInsideAndNoSampleIsNearer) {
    Random random(13);
    for (int n = 0; n < 2000; ++n) {
        Shape shape = RandomShape(random);
        Vec3 p = RandomPoint(random, 1.5f);
        Vec3 q = ClosestPoint(shape, p);
        // A point inside is its own closest point and must come back unchanged, without rounding.
        if (Inside(shape, p)) {
            EXPECT_EQ(q, p) << "case " << n;
            continue;
        }
        // The two checks complement each other: this one rejects an answer that is too near
        // because it lies outside the shape, and the samples below reject one that is farther than
        // it needs to be.
        EXPECT_TRUE(Inside(shape, q, 1e-5f)) << "case " << n;
        float distance = glm::length(p - q);
        for (const Vec3& s : SamplePoints(shape, random, 300)) {
            ASSERT_GE(glm::length(p - s), distance - 1e-5f) << "case " << n;
        }
    }
}

TEST(GeometryTest, SegmentDistancesAgreeWithSampling) {
    Random random(14);
    constexpr int Samples = 2000;
    for (int n = 0; n < 1500; ++n) {
        Vec3 a = RandomPoint(random, 1.2f);
        // A tenth of the segments shrink to a point, where a division by the squared length would
        // fail.
        Vec3 b = random.Value() < 0.1f ? a : RandomPoint(random, 1.2f);
        float length = glm::length(b - a);
        // The distance changes by at most the arc length between two samples.
        float slack = length / Samples + 1e-5f;

        Shape shape = RandomShape(random);
        if (const auto* box = std::get_if<OrientedBox>(&shape)) {
            // The tested functions return squared distances, so the root is taken before
            // comparing.
            float closed = std::sqrt(SegmentBoxDistanceSq(a, b, *box));
            float sampled = INFINITY;
            for (int i = 0; i <= Samples; ++i)
                sampled = std::min(sampled, Distance(shape, a + (b - a) * (float(i) / Samples)));
            // Samples can only overestimate the smallest distance, so the closed form may not
            // exceed them beyond rounding. Nor may it fall below them by more than the slack: for
            // a segment of length 2 that is 2 / 2000 + 0.00001 = 0.00101.
            EXPECT_LE(closed, sampled + 1e-5f) << "case " << n;
            EXPECT_GE(closed, sampled - slack) << "case " << n;
        }
        Vec3 c = RandomPoint(random, 1.2f), d = random.Value() < 0.1f ? c : RandomPoint(random, 1.2f);
        if (random.Value() < 0.1f) d = c + (b - a) * 0.7f;  // parallel segments
        float closed = std::sqrt(SegmentSegmentDistanceSq(a, b, c, d));
        float sampled = INFINITY;
        for (int i = 0; i <= Samples; ++i) {
            Vec3 s = a + (b - a) * (float(i) / Samples);
            // Only the first segment is sampled; for each sample the nearest point on the second
            // is computed directly.
            sampled = std::min(sampled, glm::length(ClosestPointOnSegment(c, d, s) - s));
        }
        EXPECT_LE(closed, sampled + 1e-5f) << "case " << n;
        EXPECT_GE(closed, sampled - slack) << "case " << n;
    }
}

// Draws shapes until one is a box, so it takes a varying number of random values and ends only
// because RandomShape yields boxes.
OrientedBox RandomBox(Random& random) {
    for (;;) {
        Shape shape = RandomShape(random);
        if (const auto* box = std::get_if<OrientedBox>(&shape)) return *box;
    }
}

TEST(GeometryTest, BoxOverlapsAgreeWithSampledSurfaces) {
    Random random(15);
    constexpr int PerSide = 24;
    int overlapping = 0, apart = 0, undecided = 0;
    for (int n = 0; n < 1500; ++n) {
        OrientedBox a = RandomBox(random), b = RandomBox(random);
        // Every point of a face lies within this of a grid point.
        float spacing = 2.0f * std::max(glm::length(a.halfExtents), glm::length(b.halfExtents)) / PerSide;
        float sampled = INFINITY;
        // Both surfaces are needed: when one box lies wholly inside the other, only the inner
        // one's points are at distance zero.
        for (const Vec3& p : SampleBoxSurface(a, PerSide)) sampled = std::min(sampled, Distance(Shape{b}, p));
        for (const Vec3& p : SampleBoxSurface(b, PerSide)) sampled = std::min(sampled, Distance(Shape{a}, p));
        bool closed = BoxesOverlap(a, b);
        EXPECT_EQ(closed, BoxesOverlap(b, a));
        // A sample at distance zero is a shared point and proves an overlap. A smallest distance
        // above the spacing proves a gap, since touching surfaces would have a grid point nearer
        // than that. With half extents of 0.5 on both boxes the spacing is 2 × 0.866 / 24, about
        // 0.072.
        if (sampled == 0.0f) {
            ++overlapping;
            EXPECT_TRUE(closed) << "case " << n;
        } else if (sampled > spacing) {
            ++apart;
            EXPECT_FALSE(closed) << "case " << n << ": sampled apart by " << sampled;
        } else {
            // Between the two proofs either answer may be right, for example when edges cross
            // between grid points. The limit below keeps such cases few.
            ++undecided;
        }
    }
    EXPECT_GT(overlapping, 300);
    EXPECT_GT(apart, 300);
    EXPECT_LT(undecided, 300);
}

TEST(GeometryTest, OverlapQueriesFollowTheirDistances) {
    Random random(16);
    for (int n = 0; n < 2000; ++n) {
        Shape shape = RandomShape(random);
        Vec3 a = RandomPoint(random, 1.0f), b = random.Value() < 0.2f ? a : a + RandomPoint(random, 0.3f);
        float radius = random.Range(0.0f, 0.3f);
        float toCenter = Distance(shape, a);
        // Exact equality holds the query to the same distance and to an inclusive limit, where
        // touching counts as overlapping.
        EXPECT_EQ(Overlaps(Sphere{a, radius}, shape), toCenter <= radius) << "case " << n;

        // A capsule is the set of points within its radius of its segment.
        float toSegment = INFINITY;
        for (int i = 0; i <= 400; ++i)
            toSegment = std::min(toSegment, Distance(shape, a + (b - a) * (i / 400.0f)));
        bool capsule = Overlaps(Capsule{a, b, radius}, shape);
        // Sampling settles the answer only when the distance differs from the radius by more than
        // the sample spacing. For a segment of length 0.4 that margin is 0.001 + 0.0001.
        if (std::abs(toSegment - radius) > glm::length(b - a) / 400 + 1e-4f) {
            EXPECT_EQ(capsule, toSegment <= radius) << "case " << n;
        }
        if (a == b) EXPECT_EQ(capsule, Overlaps(Sphere{a, radius}, shape)) << "case " << n;

        // A box query answers as the shape's own query would against that box.
        OrientedBox box = RandomBox(random);
        std::visit(
            [&](const auto& s) {
                // For a box shape both sides would be the same box query with its arguments
                // swapped, so that case is dropped at compile time.
                if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, OrientedBox>) {
                    EXPECT_EQ(Overlaps(box, shape), Overlaps(s, Shape{box})) << "case " << n;
                }
            },
            shape);
    }
}

TEST(GeometryTest, RaysThatStartInsideMissAndTheOthersMeetTheNearFace) {
    const Shape shapes[] = {
        Sphere{{0, 0, 0}, 0.5f},
        Capsule{{0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f},
        OrientedBox{{0, 0, 0}, Math::Identity, {0.5f, 0.5f, 0.5f}},
    };
    for (const Shape& shape : shapes) {
        EXPECT_FALSE(RayCast(Ray{{0, 0, 0}, Math::Forward}, INFINITY, shape));
        // This start is off centre yet within all three shapes: it lies about 0.447 from the
        // sphere's centre and 0.4 from the capsule's segment.
        EXPECT_FALSE(RayCast(Ray{{0, 0.2f, 0.4f}, -Math::Forward}, INFINITY, shape));
        auto hit = RayCast(Ray{{0, 0, -2}, Math::Forward}, INFINITY, shape);
        ASSERT_TRUE(hit);
        // All three shapes reach z = -0.5 on this axis, so from z = -2 the expected distance is
        // 1.5 for each.
        EXPECT_NEAR(hit->distance, 1.5f, 1e-6f);
        ExpectNear(hit->normal, -Math::Forward);
        EXPECT_FALSE(RayCast(Ray{{0, 0, -2}, Math::Forward}, 1.4f, shape));       // too short
        EXPECT_FALSE(RayCast(Ray{{0, 0, -2}, -Math::Forward}, INFINITY, shape));  // behind
        EXPECT_FALSE(RayCast(Ray{{0, 0, -2}, Vec3{0.0f}}, INFINITY, shape));      // no direction
    }
}

TEST(GeometryTest, ASweepRoundsItsNormalOverABoxEdge) {
    OrientedBox box{{0, 0, 0}, Math::Identity, {0.5f, 0.5f, 0.5f}};
    // Passing 0.05 m over the top face, a sphere of 0.1 m meets the edge nearest to it, not a face.
    auto hit = SphereCast(Ray{{-2, 0.55f, 0}, Math::Right}, 0.1f, INFINITY, Shape{box}, StartOverlap::Ignore);
    ASSERT_TRUE(hit);
    // At contact the centre is 0.05 above the edge and 0.1 away from it, which leaves sqrt(0.01 -
    // 0.0025), about 0.0866, along the path. The distance is thus about 1.413, and the normal is
    // (-0.866, 0.5, 0).
    float along = std::sqrt(0.1f * 0.1f - 0.05f * 0.05f);
    EXPECT_NEAR(hit->distance, 2.0f - 0.5f - along, 1e-5f);
    ExpectNear(hit->point, {-0.5f, 0.5f, 0});
    ExpectNear(hit->normal, {-along / 0.1f, 0.5f, 0});

    // Head on, the same sphere meets the face with the face's normal.
    hit = SphereCast(Ray{{-2, 0.2f, 0.1f}, Math::Right}, 0.1f, INFINITY, Shape{box}, StartOverlap::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.4f, 1e-5f);
    ExpectNear(hit->point, {-0.5f, 0.2f, 0.1f});
    ExpectNear(hit->normal, -Math::Right);
}

TEST(GeometryTest, ScaledTransformsMakeTheWorldShapes) {
    Pose pose{{1, 2, 3}, Math::Euler(0, 90, 0), {1, 3, 2}};
    // A box stretches along its own axes and turns with the transform.
    OrientedBox box = WorldBox(pose, {0, 0, 1}, {1, 1, 1});
    // The local centre (0, 0, 1) scales to (0, 0, 2), and the quarter turn about y carries it to
    // world +x. Half extents stay in the box's own axes, so the turn does not swap them.
    ExpectNear(box.center, {1 + 2, 2, 3});
    ExpectNear(box.halfExtents, {0.5f, 1.5f, 1.0f});
    Mat4 matrix = Math::TRS(pose.position, pose.rotation, pose.scale);
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the index picks one side of an axis: corner 5, binary 101, is (0.5, -0.5,
        // 1.5). The z values centre on 1 because the box does.
        Vec3 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 1.5f : 0.5f};
        Vec3 world = Vec3(matrix * Vec4(local, 1));
        EXPECT_TRUE(Inside(Shape{box}, world, 1e-5f));
        EXPECT_NEAR(Distance(Shape{box}, world * 1.0f), 0.0f, 1e-5f);
    }
    // A sphere takes the largest scale.
    EXPECT_FLOAT_EQ(WorldSphere(pose, {0, 0, 0}, 0.5f).radius, 1.5f);
    // Scale counts by magnitude: -4 is the largest here, giving 0.5 × 4 = 2.
    EXPECT_FLOAT_EQ(WorldSphere({{}, Math::Identity, {-4, 1, 0}}, {0, 0, 0}, 0.5f).radius, 2.0f);

    // The radius follows the larger scale across the axis, and the half segment is half the scaled
    // height less that radius, but not below zero. Scale (2, 1, 1) along x gives radius 0.5 and 2
    // × 2 / 2 - 0.5 = 1.5.
    struct CapsuleCase {
        Vec3 scale;
        int axis;
        float radius, halfSegment;
    };
    const CapsuleCase capsules[] = {
        {{1, 3, 1}, 1, 0.5f, 2.5f},     // the axis scale stretches the height only
        {{2, 1, 0.5f}, 1, 1.0f, 0.0f},  // the radius outgrows the height: a sphere
        {{0.5f, 1, 3}, 0, 1.5f, 0.0f}, {{2, 1, 1}, 0, 0.5f, 1.5f},
        {{1, 1, 0}, 2, 0.5f, 0.0f},  // flattened to nothing along the axis
    };
    for (const CapsuleCase& c : capsules) {
        Capsule capsule = WorldCapsule({{}, Math::Identity, c.scale}, {0, 0, 0}, 0.5f, 2.0f, c.axis);
        EXPECT_FLOAT_EQ(capsule.radius, c.radius) << c.axis;
        EXPECT_NEAR(glm::length(capsule.b - capsule.a) * 0.5f, c.halfSegment, 1e-6f) << c.axis;
        // A full-length extent on the chosen axis also shows that the segment runs along it.
        EXPECT_NEAR(std::abs(capsule.b[c.axis] - capsule.a[c.axis]), 2 * c.halfSegment, 1e-6f);
    }
}

TEST(GeometryTest, WorldBoundsHoldTheWholeShapeTightly) {
    Random random(17);
    for (int n = 0; n < 300; ++n) {
        Shape shape = RandomShape(random);
        Bounds bounds = WorldBounds(shape);
        // An inverted, empty box, so the first sample sets both corners.
        Bounds sampled{Vec3{INFINITY}, Vec3{-INFINITY}};
        for (const Vec3& p : SamplePoints(shape, random, 3000)) {
            // Each sample moves a hair towards the centre first, so rounding at the boundary does
            // not count as lying outside.
            EXPECT_TRUE(bounds.Contains(p + Math::Normalized(p - bounds.Center()) * -1e-5f)) << "case " << n;
            sampled.Encapsulate(p);
        }
        // Boxes reach their bounds at a corner; round shapes come close with enough samples.
        float slack =
            std::holds_alternative<OrientedBox>(shape) ? 1e-5f : 0.1f * glm::length(bounds.Extents()) + 1e-4f;
        // Containment alone would accept bounds that are too large; comparing the sampled extremes
        // shows they are also tight.
        ExpectNear(sampled.min, bounds.min, slack);
        ExpectNear(sampled.max, bounds.max, slack);
    }
}

}  // namespace
}  // namespace qz::engine::geometry
