// Numeric helpers of the game: the rounding of meat points and the curves that paths and flights use.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace qz::MathUtil {

using engine::Vec3;

// Halves away from zero (2.5 gives 3, -2.5 gives -3), worked out in double.
int RoundToIntAwayFromZero(float value);

// resolution + 1 points of an arc from start to end that rises `height` above both (a cubic Bezier with
// its inner controls lifted straight up); none for a negative resolution.
std::vector<Vec3> GenerateParabolaCurve(const Vec3& startPoint, const Vec3& endPoint, float height,
                                        int resolution);
Vec3 CalculateBezierPoint(float t, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);

// The uniform Catmull-Rom spline through all the points, t from 0 (first inner point) to 1 (last inner
// point); beyond 1 the last segment goes on, below 0 the first. Throws std::invalid_argument for fewer
// than 4 points.
Vec3 CalculateCatMullRomSpline(std::span<const Vec3> points, float t);
Vec3 CalculateCatMullRomSplineInternal(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                       float t);

// The quadratic Bezier from start by way of control to end; t is clamped to [0, 1].
Vec3 CalcRouteCurve(const Vec3& start, const Vec3& end, const Vec3& control, float t);
// The cubic Hermite curve from p1 to p2 leaving with tangent v1 and arriving with v2.
Vec3 CalcSpline(const Vec3& p1, const Vec3& p2, const Vec3& v1, const Vec3& v2, float t);

}  // namespace qz::MathUtil
