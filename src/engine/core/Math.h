// Vectors, rotations and the small numeric helpers that game code uses everywhere. Left-handed: x right,
// y up, z forward. Angles are in degrees, positive yaw turns right and positive pitch looks down; an Euler
// rotation is yaw(y) * pitch(x) * roll(z). Nothing here returns NaN for a zero vector or a zero scale.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace qz::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

namespace Math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

inline const Quat Identity{1.0f, 0.0f, 0.0f, 0.0f};  // glm's order is w, x, y, z
inline const Vec3 Right{1, 0, 0}, Up{0, 1, 0}, Forward{0, 0, 1};

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
// 0 at a, 1 at b; 0 when a equals b.
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
// v wrapped into [0, length).
float Repeat(float v, float length);
float PingPong(float v, float length);
// The shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float from, float to);

// Relative comparison with a floor near zero: about 1e-6 of the larger magnitude.
bool Approximately(float a, float b);
bool Approximately(const Vec3& a, const Vec3& b);

// Halves away from zero, halves to even, and toward zero.
float RoundHalfAway(float v);
float RoundHalfEven(float v);
inline float Truncate(float v) {
    return std::trunc(v);
}

// The unit vector along v, or zero when v is too short to have a direction.
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
// The unsigned angle between two directions in degrees; 0 if either is zero.
float Angle(const Vec3& from, const Vec3& to);
// The angle from `from` to `to` seen around `axis`, positive when turning clockwise looking along it.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 Slerp(const Vec3& from, const Vec3& to, float t);

// Rotations. Euler angles are (pitch x, yaw y, roll z) in degrees.
Quat Euler(float pitch, float yaw, float roll);
inline Quat Euler(const Vec3& angles) {
    return Euler(angles.x, angles.y, angles.z);
}
// The Euler angles of q, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Looks along forward with up as close to `up` as it can; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
// The shortest rotation that turns one direction into the other, opposite directions included.
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
Quat Normalized(const Quat& q);

// A critically damped spring toward target; velocity is kept by the caller between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);

// Smooth 2D gradient noise in [0, 1]; the same everywhere for the same input.
float PerlinNoise(float x, float y);

// Position, rotation and scale to a matrix and back. Scale may hold zeros.
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace Math
}  // namespace qz::engine
