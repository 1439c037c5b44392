/*
 * Computes scalar, vector and rotation helpers as free functions that keep no state, apart from a
 * noise table built once and then only read. Angles come in and go out in degrees and become
 * radians just around the trigonometric calls. Rotations build on each other: Euler multiplies
 * AngleAxis results, while LookRotation and the vector Slerp rely on FromToRotation. Inputs too
 * short to have a direction leave early with a zero vector, the identity or a similar fallback,
 * which keeps divisions by zero out of the formulas below.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <array>

namespace qz::engine::Math {

float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. A reversed range works: a=10, b=0, v=4 gives -6 / -10 =
    // 0.6.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 delta = target - current;
    float distance = glm::length(delta);
    // Returning the target itself prevents overshoot. The zero test still matters for a negative
    // maxDistance, where the first test fails and the division would be 0 / 0.
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta / distance * maxDistance;
}

float Repeat(float v, float length) {
    if (length <= 0.0f) return 0.0f;
    // Floor, unlike fmod, wraps negatives upward: -90 with length 360 gives -90 + 360 = 270. The
    // clamp absorbs rounding error.
    return std::clamp(v - std::floor(v / length) * length, 0.0f, length);
}

float PingPong(float v, float length) {
    // One period is there and back: with length 3, v=4 stays 4 in the period of 6 and gives 3 - |4
    // - 3| = 2.
    v = Repeat(v, length * 2.0f);
    return length - std::abs(v - length);
}

float DeltaAngle(float from, float to) {
    float delta = Repeat(to - from, 360.0f);
    // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
    return delta > 180.0f ? delta - 360.0f : delta;
}

bool Approximately(float a, float b) {
    float scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) <= std::max(Epsilon * scale, 1e-7f);
}

bool Approximately(const Vec3& a, const Vec3& b) {
    return Approximately(a.x, b.x) && Approximately(a.y, b.y) && Approximately(a.z, b.z);
}

float RoundHalfAway(float v) {
    return std::round(v);
}

float RoundHalfEven(float v) {
    float floor = std::floor(v);
    float diff = v - floor;
    if (diff > 0.5f) return floor + 1.0f;
    if (diff < 0.5f) return floor;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the odd
    // floor -3, so it gives -2.
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

Vec3 Normalized(const Vec3& v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec3(0.0f);
}

Vec2 Normalized(const Vec2& v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec2(0.0f);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    float squared = glm::dot(normal, normal);
    if (squared < Epsilon * Epsilon) return v;
    // Dividing by the squared length means the normal needn't be a unit vector.
    return v - normal * (glm::dot(v, normal) / squared);
}

float Angle(const Vec3& from, const Vec3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Rad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

Vec3 Slerp(const Vec3& from, const Vec3& to, float t) {
    t = Clamp01(t);
    float fromLength = glm::length(from), toLength = glm::length(to);
    float length = LerpUnclamped(fromLength, toLength, t);
    // A near-zero end has no direction to turn from or towards, so this blends in a straight line.
    // Otherwise direction and length are blended separately: halfway from length 1 to length 3 has
    // length 2.
    if (fromLength < Epsilon || toLength < Epsilon) return Lerp(from, to, t);
    Quat turn = FromToRotation(from, to);
    Quat partial = glm::slerp(Identity, turn, t);
    return partial * (from / fromLength) * length;
}

Quat Euler(float pitch, float yaw, float roll) {
    // The rightmost factor acts first: roll, then pitch, then yaw. EulerAngles undoes exactly this
    // order, so change both together.
    return AngleAxis(yaw, Up) * AngleAxis(pitch, Right) * AngleAxis(roll, Forward);
}

Vec3 EulerAngles(const Quat& raw) {
    Quat q = Normalized(raw);
    // Rows of the rotation matrix that the yaw * pitch * roll order pins down.
    Mat3 m = glm::mat3_cast(q);
    float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);  // m[column][row]
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    // With pitch near 90 degrees up or down, yaw and roll turn about the same line and can't be
    // told apart, so the whole turn is given to yaw.
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    auto wrap = [](float radians) {
        // A tiny negative angle can round to exactly 360 in Repeat; it is folded to 0.
        return Repeat(radians * Rad2Deg, 360.0f) == 360.0f ? 0.0f : Repeat(radians * Rad2Deg, 360.0f);
    };
    return {wrap(pitch), wrap(yaw), wrap(roll)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 unit = Normalized(axis);
    if (unit == Vec3(0.0f)) return Identity;
    return glm::angleAxis(degrees * Deg2Rad, unit);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = Normalized(forward);
    if (z == Vec3(0.0f)) return Identity;
    Vec3 x = Normalized(glm::cross(up, z));
    if (x == Vec3(0.0f)) return FromToRotation(Forward, z);  // up is parallel to forward
    // Rebuilt from the other two axes, so `up` needn't be perpendicular to forward.
    Vec3 y = glm::cross(z, x);
    return Normalized(glm::quat_cast(Mat3(x, y, z)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return Identity;
    float cosine = glm::dot(a, b);
    if (cosine > 1.0f - 1e-6f) return Identity;
    if (cosine < -1.0f + 1e-6f) {
        // Opposite: turn half way around any axis perpendicular to a.
        Vec3 axis = glm::cross(Right, a);
        // When a itself lies along Right, that cross product vanishes and Up supplies the axis.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, a);
        return glm::angleAxis(Pi, Normalized(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // s is twice the cosine of half the angle, so no trigonometric call is needed. For 90 degrees,
    // s = 1.414 and w = 0.707. It nears zero for opposite directions, which is why they are
    // handled above.
    float s = std::sqrt((1.0f + cosine) * 2.0f);
    return Normalized(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return Normalized(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle, hence the doubling below.
    float d = std::min(std::abs(glm::dot(Normalized(a), Normalized(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat Inverse(const Quat& q) {
    return glm::inverse(Normalized(q));
}

Quat Normalized(const Quat& q) {
    float length = glm::length(q);
    return length > 1e-8f ? q / length : Identity;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // The spring pulls towards this point, which is nearer than target when the speed limit has
    // clamped the change.
    float goal = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = goal + (change + temp) * decay;
    if ((target - current > 0.0f) == (result > target)) {  // never overshoot
        result = target;
        velocity = deltaTime > 0.0f ? (result - target) / deltaTime : 0.0f;
    }
    return result;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime);
    // The axes run without a limit and the cap applies to their combined step, so diagonal moves
    // are no faster than straight ones. The test also avoids infinity times a zero deltaTime.
    if (std::isfinite(maxSpeed)) out = current + ClampMagnitude(out - current, maxSpeed * deltaTime);
    return out;
}

namespace {

// A fixed permutation so that noise is the same on every machine.
const std::array<uint8_t, 512>& Permutation() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 512> p{};
        uint32_t state = 0x9E3779B9u;
        std::array<uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i) base[i] = static_cast<uint8_t>(i);
        // Swapping shuffles the table while keeping each value 0 to 255 exactly once. Changing the
        // seed or the steps changes all noise.
        for (int i = 255; i > 0; --i) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            std::swap(base[i], base[state % static_cast<uint32_t>(i + 1)]);
        }
        // Stored twice so that lookups need no wrapping: the largest index used is 255 + 255 + 1 =
        // 511.
        for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
        return p;
    }();
    return table;
}

float Fade(float t) {
    // The slope is zero at 0 and 1, so neighbouring cells join without a crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float PerlinNoise(float x, float y) {
    const auto& p = Permutation();
    float fx = std::floor(x), fy = std::floor(y);
    // The mask wraps negative cells too (-1 becomes 255), so the pattern repeats every 256 units.
    int xi = static_cast<int>(static_cast<int64_t>(fx) & 255),
        yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    x -= fx, y -= fy;
    float u = Fade(x), v = Fade(y);
    int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1], ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    // Each corner contributes its gradient times the offset from that corner. At whole coordinates
    // the result is therefore 0, which maps to 0.5.
    float bottom = LerpUnclamped(Gradient(aa, x, y), Gradient(ba, x - 1, y), u);
    float top = LerpUnclamped(Gradient(ab, x, y - 1), Gradient(bb, x - 1, y - 1), u);
    float value = LerpUnclamped(bottom, top, v);  // about -1..1
    return Clamp01(value * 0.5f + 0.5f);
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat3 r = glm::mat3_cast(Normalized(rotation));
    Mat4 m(1.0f);
    // Scaling the rotation's columns applies scale before rotation; a zero scale just gives a zero
    // column.
    for (int c = 0; c < 3; ++c) m[c] = Vec4(r[c] * scale[c], 0.0f);
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace qz::engine::Math
