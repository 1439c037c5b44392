/*
 * Rounds floats to integers, evaluates several curves and flies a point along a ballistic path.
 * GenerateParabolaCurve samples CalculateBezierPoint, and CalculateCatMullRomSpline finds the
 * segment and leaves the polynomial to its Internal partner. ParabolaAsync asks LaunchVelocities
 * for a starting velocity, then steps it frame by frame and reports each position through
 * onUpdate. Nothing is kept between calls.
 */
#include "foundation/core/MathUtil.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace qz::MathUtil {

int RoundToIntAwayFromZero(float value) {
    // A double holds both int limits exactly, which a float does not, so the comparisons below are
    // exact. They also keep values that do not fit away from the cast, where the result would be
    // undefined.
    double rounded = std::round(static_cast<double>(value));
    if (!(rounded > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();  // NaN too
    if (rounded >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

std::vector<Vec3> GenerateParabolaCurve(const Vec3& startPoint, const Vec3& endPoint, float height,
                                        int resolution) {
    std::vector<Vec3> points;
    if (resolution < 0) return points;
    // It is the controls that are lifted by height. At t 0.5 each has a weight of 3/8, so between
    // level ends a height of 4 puts the middle of the arc 3 above them.
    Vec3 lift = engine::Math::Up * height;
    points.reserve(static_cast<size_t>(resolution) + 1);
    for (int i = 0; i <= resolution; ++i) {
        // With resolution 0 the division would be 0 / 0; the single point is then the start.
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
    // Six points have three segments. At t 0.5, x is 1.5, giving segment 1 and local 0.5, halfway
    // between points[2] and points[3]. At t 1, x is 3, which the clamp turns into segment 2 with
    // local 1, so the curve ends exactly on points[4].
    float x = static_cast<float>(n - 3) * t;
    // Below 0 the first segment is extrapolated rather than reading before the first point.
    int segment = std::clamp(static_cast<int>(std::floor(x)), 0, n - 4);
    float local = x - static_cast<float>(segment);
    return CalculateCatMullRomSplineInternal(points[segment], points[segment + 1], points[segment + 2],
                                             points[segment + 3], local);
}

Vec3 CalculateCatMullRomSplineInternal(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                       float t) {
    // The result is p1 at t 0 and p2 at t 1, so neighbouring segments meet; p0 and p3 only bend
    // the curve between.
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vec3 CalcRouteCurve(const Vec3& start, const Vec3& end, const Vec3& control, float t) {
    t = engine::Math::Clamp01(t);
    // Blending the two blends gives the curve: at t 0.5 it is a quarter start, half control and a
    // quarter end.
    return engine::Math::Lerp(engine::Math::Lerp(start, control, t), engine::Math::Lerp(control, end, t), t);
}

Vec3 CalcSpline(const Vec3& p1, const Vec3& p2, const Vec3& v1, const Vec3& v2, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (-2 * t3 + 3 * t2) * p2 + (t3 - 2 * t2 + t) * v1 + (t3 - t2) * v2;
}

namespace {

// The two launch velocities that reach the end point, each when it exists.
std::pair<std::optional<Vec3>, std::optional<Vec3>> LaunchVelocities(const Vec3& startPos, const Vec3& endPos,
                                                                     const Vec3& gravity, float energy,
                                                                     float correctionX) {
    // Only x and y enter the solution; a difference in z is ignored.
    float dx = endPos.x - startPos.x, dy = endPos.y - startPos.y;
    if (dx != 0) {
        float a = std::fabs(dx);
        float k = a * a * gravity.y / (2 * energy * energy);
        // With u the tangent of the launch angle, the flight meets the target when dy = a * u + k
        // * (1 + u * u), and disc is the discriminant term of that quadratic. For dx 10, dy 0,
        // gravity -10 and energy 10, k is -5 and disc is 0: the target is just in reach, at 45
        // degrees.
        float disc = (a / k) * (a / k) / 4 - (k - dy) / k;
        if (!(disc >= 0) || !std::isfinite(disc)) return {};  // out of reach, or no gravity to bring it down
        float s = std::fabs(std::sqrt(disc));
        auto launch = [&](float angle) {
            Vec3 velocity{energy * std::cos(angle), energy * std::sin(angle), 0};
            if (dx < 0) velocity.x = -velocity.x;
            // Added after the mirroring, so its sign means the same x direction for flights either
            // way; the solved angle does not allow for it.
            velocity.x += correctionX;
            return velocity;
        };
        // Under downward gravity k is negative, so adding s gives the steeper angle and
        // subtracting it the flatter one.
        return {launch(std::atan(-(a / k) / 2 + s)), launch(std::atan(-(a / k) / 2 - s))};
    }
    if (dy > 0) {
        // A vertical launch peaks at energy squared over twice the gravity: energy 10 against
        // gravity -10 reaches 5, so a dy of 6 has no solution.
        if (-energy * energy / (2 * gravity.y) < dy) return {};
        return {Vec3{0, energy, 0}, std::nullopt};
    }
    return {Vec3{0, energy, 0}, Vec3{0, -energy, 0}};
}

}  // namespace

engine::Task<bool> ParabolaAsync(Vec3 startPos, Vec3 endPos, Vec3 gravity, float energy, float speed,
                                 float endDist, float correctionX, bool useLow,
                                 std::function<void(Vec3)> onUpdate, std::function<float()> funcDeltaTime,
                                 engine::CancellationToken token) {
    auto [high, low] = LaunchVelocities(startPos, endPos, gravity, energy, correctionX);
    // A target straight above has no second solution, so useLow falls back to the first.
    std::optional<Vec3> chosen = useLow && low ? low : high;
    if (!chosen) co_return false;

    Vec3 position = startPos, velocity = *chosen;
    for (;;) {
        float dt = funcDeltaTime() * speed;
        // Position moves with the velocity from before this frame's gravity, so under downward
        // gravity long steps fly slightly above the exact parabola.
        position += velocity * dt;
        if (onUpdate) onUpdate(position);
        velocity += gravity * dt;
        if (position.y <= endPos.y + endDist) {
            // The last step calls onUpdate twice, first with the position reached and then with
            // endPos itself.
            if (onUpdate) onUpdate(endPos);
            co_return true;
        }
        // Checked after the landing test, so a flight that lands in this step still returns true
        // when its token has been cancelled.
        token.ThrowIfCancelled();
        co_await engine::NextFrame(token);
    }
}

}  // namespace qz::MathUtil
