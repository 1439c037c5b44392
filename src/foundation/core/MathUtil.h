// Numeric helpers of the game: the rounding of meat points and the curves that paths and flights use.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/core/Cancellation.h"
#include "engine/core/Math.h"
#include "engine/core/Task.h"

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

// Moves a point on a ballistic flight from startPos, launched at `energy` in the x-y plane (the steep
// solution, or the flat one with useLow), until it comes down to within endDist above endPos, which it
// then reports as its last position. One step a frame, starting at once, of funcDeltaTime() x speed.
// False at once when no launch at that energy reaches endPos; a cancelled token ends the flight with
// OperationCancelled.
engine::Task<bool> ParabolaAsync(Vec3 startPos, Vec3 endPos, Vec3 gravity, float energy, float speed,
                                 float endDist, float correctionX, bool useLow,
                                 std::function<void(Vec3)> onUpdate, std::function<float()> funcDeltaTime,
                                 engine::CancellationToken token);

}  // namespace qz::MathUtil
