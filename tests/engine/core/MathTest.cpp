/*
 * Pins down the conventions that the rest of the maths rests on: axes, the order of Euler angles,
 * degrees, rounding and what degenerate input gives. Rotations are compared by the angle between
 * them or by what they do to a vector, not by their components. The random test runs two
 * generators with one seed in step.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace qz::engine {
namespace {

// Compares by component with a margin of 1e-5. A failure is reported at the lines in here, not at
// the caller's.
void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(MathTest, HandednessAndEulerConventions) {
    // (0,1,0) x (0,0,1) = (1,0,0): x is right, y is up and z is forward, a left-handed set.
    EXPECT_EQ(glm::cross(Math::Up, Math::Forward), Math::Right);
    ExpectNear(Math::Euler(0, 90, 0) * Math::Forward, Math::Right);  // positive yaw turns right
    ExpectNear(Math::Euler(90, 0, 0) * Math::Forward, -Math::Up);    // positive pitch looks down
    ExpectNear(Math::Euler(0, 0, 90) * Math::Right, Math::Up);
    // yaw(y) * pitch(x) * roll(z)
    Quat composed =
        Math::AngleAxis(30, Math::Up) * Math::AngleAxis(20, Math::Right) * Math::AngleAxis(10, Math::Forward);
    // The rightmost factor acts first, so a vector is rolled, then pitched, then yawed. Euler
    // takes its angles as x, y, z, hence 20, 30, 10 here.
    EXPECT_NEAR(Math::Angle(Math::Euler(20, 30, 10), composed), 0.0f, 1e-3f);
}

TEST(MathTest, EulerReadBackRoundTrips) {
    const Vec3 cases[] = {{20, 30, 10}, {350, 200, 45}, {0, 0, 0}, {80, 270, 300}, {10, 359, 1}};
    for (const Vec3& angles : cases) {
        Quat q = Math::Euler(angles);
        // Different angles can describe one rotation, so the test compares the rotations and not
        // the three numbers.
        EXPECT_NEAR(Math::Angle(Math::Euler(Math::EulerAngles(q)), q), 0.0f, 1e-2f)
            << angles.x << " " << angles.y;
        Vec3 back = Math::EulerAngles(q);
        // Angles are read back in [0, 360), so a small negative turn such as -10 comes back as
        // 350.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0 && back[i] < 360) << back[i];
    }
}

TEST(MathTest, RotationsBetweenDirections) {
    ExpectNear(Math::LookRotation({1, 0, 0}) * Math::Forward, {1, 0, 0});
    ExpectNear(Math::LookRotation({0, 0, -1}) * Math::Up, Math::Up);
    // Opposite directions have a zero cross product and so give no axis. Here and in the next line
    // any half turn that lands on the target is right.
    ExpectNear(Math::FromToRotation({0, 0, 1}, {0, 0, -1}) * Math::Forward, {0, 0, -1});
    ExpectNear(Math::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Math::Right, {-1, 0, 0});
    // The inputs are not unit length: only their directions count.
    ExpectNear(Math::FromToRotation({1, 2, 3}, {-3, 1, 0.5f}) * Math::Normalized(Vec3{1, 2, 3}),
               Math::Normalized(Vec3{-3, 1, 0.5f}));
    // The sign follows the axis as yaw does: from forward to right about up is positive.
    EXPECT_NEAR(Math::SignedAngle(Math::Forward, Math::Right, Math::Up), 90.0f, 1e-4f);
    EXPECT_NEAR(Math::SignedAngle(Math::Forward, -Math::Right, Math::Up), -90.0f, 1e-4f);
}

TEST(MathTest, DegenerateInputsGiveNoNaN) {
    // Dividing by the zero length would give NaN, and NaN fails this check because it equals
    // nothing.
    EXPECT_EQ(Math::Normalized(Vec3(0.0f)), Vec3(0.0f));
    EXPECT_EQ(Math::LookRotation(Vec3(0.0f)), Math::Identity);
    EXPECT_EQ(Math::FromToRotation(Vec3(0.0f), Math::Up), Math::Identity);
    Mat4 flat = Math::TRS({1, 2, 3}, Math::Identity, {0, 0, 0});
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_FALSE(std::isnan(flat[c][r]));
}

TEST(MathTest, RoundingsAndApproximateEquality) {
    struct Case {
        float in, away, even;
    };
    // Halves are exact in binary, so these are true ties: 2.5 goes to 3 away from zero but to 2
    // for even. The last case, 1.2, is no tie and both agree.
    for (Case c :
         {Case{0.5f, 1, 0}, {1.5f, 2, 2}, {2.5f, 3, 2}, {-0.5f, -1, 0}, {-1.5f, -2, -2}, {1.2f, 1, 1}}) {
        EXPECT_EQ(Math::RoundHalfAway(c.in), c.away) << c.in;
        EXPECT_EQ(Math::RoundHalfEven(c.in), c.even) << c.in;
    }
    // Towards zero; rounding down would give -2.
    EXPECT_EQ(Math::Truncate(-1.7f), -1.0f);
    // The margin grows with the values: 0.5 in a million passes, while 0.001 in 1 does not.
    EXPECT_TRUE(Math::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Math::Approximately(1.0f, 1.001f));
    // Next to zero a purely relative margin would shrink to nothing, so there has to be an
    // absolute one too.
    EXPECT_TRUE(Math::Approximately(0.0f, 1e-8f));
}

TEST(MathTest, SmoothingAndNoise) {
    float velocity = 0, value = 0;
    // 200 steps of 0.02 s are 4 s, over 13 times the smoothing time. The velocity is carried from
    // call to call and must be kept by the caller.
    for (int i = 0; i < 200; ++i) value = Math::SmoothDamp(value, 1.0f, velocity, 0.3f, 0.02f);
    EXPECT_NEAR(value, 1.0f, 1e-3f);
    for (float x = -5; x < 5; x += 0.37f) {
        float n = Math::PerlinNoise(x, x * 0.7f);
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
        EXPECT_EQ(n, Math::PerlinNoise(x, x * 0.7f));
    }
}

TEST(RandomTest, RangesAndSeeds) {
    Random a(42), b(42);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        int v = a.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);  // the maximum is excluded
        sawMin |= v == 3;
        ASSERT_EQ(v, b.Range(3, 7));
        float f = a.Range(0.5f, 1.5f);
        // Thrown away, but it keeps b level with a; without it the next integers would differ.
        b.Range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
    }
    EXPECT_TRUE(sawMin);
    // An empty integer range gives its minimum.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(Random(1).Range(0.0f, 1.0f) <= 1.0f, true);
}

}  // namespace
}  // namespace qz::engine
