#include "foundation/core/MathUtil.h"

#include <limits>
#include <stdexcept>

namespace qz::MathUtil {

int RoundToIntAwayFromZero(float value) {
    double rounded = std::round(static_cast<double>(value));
    if (!(rounded > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();  // NaN too
    if (rounded >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

std::vector<Vec3> GenerateParabolaCurve(const Vec3& startPoint, const Vec3& endPoint, float height,
                                        int resolution) {
    std::vector<Vec3> points;
    if (resolution < 0) return points;
    Vec3 lift = engine::Math::Up * height;
    points.reserve(static_cast<size_t>(resolution) + 1);
    for (int i = 0; i <= resolution; ++i) {
        float t = resolution == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(resolution);
        points.push_back(CalculateBezierPoint(t, startPoint, startPoint + lift, endPoint + lift, endPoint));
    }
    return points;
}

Vec3 CalculateBezierPoint(float t, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

Vec3 CalculateCatMullRomSpline(std::span<const Vec3> points, float t) {
    if (points.size() < 4)
        throw std::invalid_argument("Need at least 4 points in the array to calculate Catmull-Rom Spline.");
    int n = static_cast<int>(points.size());
    float x = static_cast<float>(n - 3) * t;
    // Below 0 the first segment is extrapolated rather than reading before the first point.
    int segment = std::clamp(static_cast<int>(std::floor(x)), 0, n - 4);
    float local = x - static_cast<float>(segment);
    return CalculateCatMullRomSplineInternal(points[segment], points[segment + 1], points[segment + 2],
                                             points[segment + 3], local);
}

Vec3 CalculateCatMullRomSplineInternal(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                       float t) {
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vec3 CalcRouteCurve(const Vec3& start, const Vec3& end, const Vec3& control, float t) {
    t = engine::Math::Clamp01(t);
    return engine::Math::Lerp(engine::Math::Lerp(start, control, t), engine::Math::Lerp(control, end, t), t);
}

Vec3 CalcSpline(const Vec3& p1, const Vec3& p2, const Vec3& v1, const Vec3& v2, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (-2 * t3 + 3 * t2) * p2 + (t3 - 2 * t2 + t) * v1 + (t3 - t2) * v2;
}

}  // namespace qz::MathUtil
