/*
 * Checks rounding, curve sampling and the angle type against values worked out by hand. Curve
 * results are compared per component with a small tolerance, while angle cases mostly sit on
 * boundaries: half turns, whole laps, the largest lap count and results that stop being finite.
 * Error texts are compared where callers could see them, so changing a message breaks a test.
 */
#include <gtest/gtest.h>

#include "foundation/core/Angle.h"
#include "foundation/core/MathUtil.h"

namespace qz {
namespace {

using core::MathUtils::Angle;
using core::MathUtils::NotFiniteNumberError;
using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(MathUtilTest, RoundsHalvesAwayFromZero) {
    // The halves tell this rule from its neighbours: rounding to even would turn 2.5 into 2, and
    // adding 0.5 and flooring would turn -0.5 into 0.
    const std::pair<float, int> cases[] = {{0.5f, 1},   {-0.5f, -1}, {1.49f, 1}, {2.5f, 3},
                                           {-2.5f, -3}, {0.0f, 0},   {7.0f, 7},  {-1.51f, -2}};
    for (auto [value, rounded] : cases) EXPECT_EQ(MathUtil::RoundToIntAwayFromZero(value), rounded) << value;
}

TEST(MathUtilTest, CurvesPassThroughTheirEnds) {
    Vec3 a{0, 0, 0}, b{4, 0, 2};
    // Four steps give five points, as both ends are included; by the same count 0 steps give one
    // point and a negative count gives none.
    std::vector<Vec3> arc = MathUtil::GenerateParabolaCurve(a, b, 2, 4);
    ASSERT_EQ(arc.size(), 5u);
    ExpectNear(arc.front(), a);
    ExpectNear(arc.back(), b);
    // At the middle the two inner controls weigh 3/8 each, so a height of 2 gives 2 * 3/4 = 1.5.
    ExpectNear(arc[2], {2, 1.5f, 1});  // a cubic Bezier with lifted inner controls peaks at 3/4 height
    EXPECT_TRUE(MathUtil::GenerateParabolaCurve(a, b, 2, -1).empty());
    EXPECT_EQ(MathUtil::GenerateParabolaCurve(a, b, 2, 0).size(), 1u);

    // A parameter of 2 is held at 1, so the route stops at its end instead of running past it.
    ExpectNear(MathUtil::CalcRouteCurve(a, b, {2, 4, 0}, 2.0f), b);
    // Quadratic Bezier at one half: a quarter of each end plus half the control point, so x = 0 +
    // 1 + 1 = 2, y = 2 and z = 0.5.
    ExpectNear(MathUtil::CalcRouteCurve(a, b, {2, 4, 0}, 0.5f), {2, 2, 0.5f});
    ExpectNear(MathUtil::CalcSpline(a, b, {1, 0, 0}, {1, 0, 0}, 0), a);
    ExpectNear(MathUtil::CalcSpline(a, b, {1, 0, 0}, {1, 0, 0}, 1), b);
}

TEST(MathUtilTest, CatmullRomRunsThroughTheInnerPoints) {
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}};
    // Five points make two segments, as the first and last only shape the curve. The parameter
    // spans both, so 0.5 lands on the joint at points[2].
    ExpectNear(MathUtil::CalculateCatMullRomSpline(points, 0), points[1]);
    ExpectNear(MathUtil::CalculateCatMullRomSpline(points, 0.5f), points[2]);
    ExpectNear(MathUtil::CalculateCatMullRomSpline(points, 1), points[3]);
    Vec3 beyond = MathUtil::CalculateCatMullRomSpline(points, 1.5f);  // the last segment goes on
    EXPECT_GT(beyond.x, 3.0f);
    EXPECT_TRUE(std::isfinite(MathUtil::CalculateCatMullRomSpline(points, -0.5f).x));
    std::vector<Vec3> three(points.begin(), points.begin() + 3);
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
    try {
        MathUtil::CalculateCatMullRomSpline(three, 0.5f);
        ADD_FAILURE() << "three points were accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Need at least 4 points in the array to calculate Catmull-Rom Spline.");
    }
}

TEST(AngleTest, LapsAndNormalising) {
    // Laps are cut toward zero: -450 is one lap back with -90 left over. The normalised value lies
    // above -180 and up to 180, so -180 comes out as 180 and 359.5 as -0.5; the positive one
    // starts at 0 and stays below 360.
    const struct {
        float degrees;
        int lap;
        float normalized, positive;
    } cases[] = {
        {-450, -1, -90, 270}, {540, 1, 180, 180},         {-180, 0, 180, 180}, {450, 1, 90, 90},
        {0, 0, 0, 0},         {359.5f, 0, -0.5f, 359.5f}, {-720, -2, 0, 0},
    };
    for (const auto& c : cases) {
        Angle angle(c.degrees);
        EXPECT_EQ(angle.Lap(), c.lap) << c.degrees;
        EXPECT_FLOAT_EQ(angle.NormalizedDegree(), c.normalized) << c.degrees;
        EXPECT_FLOAT_EQ(angle.PositiveNormalizedDegree(), c.positive) << c.degrees;
    }
    // A true circle is a whole number of laps, while circled asks for at least one full lap in
    // either direction.
    EXPECT_TRUE(Angle(720).IsTrueCircle());
    EXPECT_FALSE(Angle(450).IsTrueCircle());
    EXPECT_TRUE(Angle(-360).IsCircled());
    EXPECT_FALSE(Angle(359.9f).IsCircled());
}

TEST(AngleTest, ReverseTurnsTheOtherWay) {
    // The reverse ends in the same direction but gets there the other way round, with as many full
    // laps: 450 is one lap and 90 on, so its reverse is one lap and 270 back, -630. Whole laps
    // just change sign.
    const std::pair<float, float> cases[] = {{0, 0},      {-90, 270},  {90, -270},
                                             {450, -630}, {720, -720}, {-450, 630}};
    for (auto [value, reversed] : cases)
        EXPECT_FLOAT_EQ(Angle(value).Reverse().TotalDegree(), reversed) << value;
}

TEST(AngleTest, LapLimitsAndNonFiniteResults) {
    // 5,965,232 * 360 = 2,147,483,520 still fits in a 32-bit int and is exactly representable as a
    // float; one more lap goes past 2,147,483,647. The limit is the same for negative laps.
    EXPECT_EQ(Angle(5'965'232, 0).TotalDegree(), 2'147'483'520.0f);
    EXPECT_THROW(Angle(5'965'233, 0), std::overflow_error);
    EXPECT_THROW(Angle(-5'965'233, 0), std::overflow_error);
    EXPECT_NO_THROW(Angle(-5'965'232, 0));

    // 3e38 is a valid float, but twice that exceeds the largest one, about 3.4e38, and becomes
    // infinity.
    Angle huge(3e38f);
    try {
        (void)(huge + huge);
        ADD_FAILURE() << "an infinite sum was accepted";
    } catch (const NotFiniteNumberError& error) {
        EXPECT_STREQ(error.what(), "演算の結果、角度が正の無限大または負の無限大になりました");
    }
    try {
        (void)(Angle(0) / 0.0f);
        ADD_FAILURE() << "NaN was accepted";
    } catch (const NotFiniteNumberError& error) {
        EXPECT_STREQ(error.what(), "演算の結果、角度がNaNになりました");
    }
    // The constructor refuses NaN as well, so it cannot enter through a plain value either.
    EXPECT_THROW(Angle(std::nanf("")), NotFiniteNumberError);
}

TEST(AngleTest, ArithmeticComparisonAndText) {
    // Exact equality holds as these are whole degrees: 90 + 180 = 270 and 360 - 90 = 270.
    EXPECT_EQ(Angle::Right + Angle::Half, Angle::Left);
    EXPECT_EQ(Angle::Round - Angle::Right, Angle::Left);
    EXPECT_EQ(Angle::Right * 4, Angle::Round);
    EXPECT_EQ(-Angle::Right, Angle(-90));
    EXPECT_EQ(Angle(-30).Absolute(), Angle(30));
    EXPECT_LT(Angle::Right, Angle::Half);
    EXPECT_EQ(Angle(10).CompareTo(Angle(20)), -1);
    // The two zeros compare equal but differ in their bits, so hashing the raw bits would break
    // lookups in hashed containers.
    EXPECT_EQ(std::hash<Angle>{}(Angle(0.0f)), std::hash<Angle>{}(Angle(-0.0f)));
    EXPECT_NEAR(Angle::FromRadian(3.1415927f).TotalDegree(), 180, 1e-4);
    EXPECT_NEAR(Angle::Right.Point().y, 1, 1e-6);
    EXPECT_EQ(Angle(450).ToString(), "1x + 90°");
    EXPECT_EQ(Angle(-30).ToString(), "0x + -30°");
}

}  // namespace
}  // namespace qz
