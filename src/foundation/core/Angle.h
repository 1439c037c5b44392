// A signed rotation in degrees that keeps whole laps (450 is one lap and 90 degrees). Every operation
// that makes one checks the result, so an Angle is never infinite or NaN.
#pragma once

#include <compare>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/Math.h"

namespace qz::core::MathUtils {

// An angle operation gave an infinite or NaN result.
class NotFiniteNumberError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

class Angle {
public:
    constexpr Angle() = default;
    explicit Angle(float degrees);
    // Throws std::overflow_error when lap x 360 does not fit 32 bits.
    Angle(int lap, float degrees);

    static Angle FromDegree(float degree) { return Angle(degree); }
    static Angle FromDegree(int lap, float degree) { return Angle(lap, degree); }
    static Angle FromRadian(float radian) { return Angle(RadToDeg(radian)); }
    static Angle FromRadian(int lap, float radian) { return Angle(lap, RadToDeg(radian)); }

    static const Angle Zero, Right, Half, Left, Round;

    static float DegToRad(float degree) { return degree * 0.017453292f; }
    static float RadToDeg(float radian) { return radian * 180.0f / 3.1415927f; }

    float TotalDegree() const { return m_totalDegree; }
    float TotalRadian() const { return DegToRad(m_totalDegree); }
    // Whole laps, toward zero (-450 is lap -1).
    int Lap() const;
    bool IsCircled() const;
    bool IsTrueCircle() const;
    bool IsPositive() const { return m_totalDegree >= 0; }

    // In (-180, 180].
    Angle Normalize() const;
    float NormalizedDegree() const { return Normalize().m_totalDegree; }
    float NormalizedRadian() const { return Normalize().TotalRadian(); }
    // In [0, 360).
    Angle PositiveNormalize() const;
    float PositiveNormalizedDegree() const { return PositiveNormalize().m_totalDegree; }
    float PositiveNormalizedRadian() const { return PositiveNormalize().TotalRadian(); }

    // The same direction reached by turning the other way (90 becomes -270).
    Angle Reverse() const;
    Angle SignReverse() const { return Angle(-m_totalDegree); }
    Angle Absolute() const { return Angle(std::fabs(m_totalDegree)); }

    float Cos() const { return std::cos(TotalRadian()); }
    float Sin() const { return std::sin(TotalRadian()); }
    float Tan() const { return std::tan(TotalRadian()); }
    engine::Vec2 Point() const { return {Cos(), Sin()}; }

    Angle operator-() const { return SignReverse(); }
    friend Angle operator+(Angle a, Angle b) { return Angle(a.m_totalDegree + b.m_totalDegree); }
    friend Angle operator-(Angle a, Angle b) { return Angle(a.m_totalDegree - b.m_totalDegree); }
    friend Angle operator*(Angle a, float k) { return Angle(a.m_totalDegree * k); }
    friend Angle operator/(Angle a, float k) { return Angle(a.m_totalDegree / k); }
    friend bool operator==(Angle a, Angle b) { return a.m_totalDegree == b.m_totalDegree; }
    friend std::partial_ordering operator<=>(Angle a, Angle b) { return a.m_totalDegree <=> b.m_totalDegree; }
    int CompareTo(Angle other) const {
        return m_totalDegree < other.m_totalDegree ? -1 : *this == other ? 0 : 1;
    }

    // "{lap}x + {rest}°".
    std::string ToString() const;

private:
    // The value less its whole laps, with the sign of the value.
    float Remainder() const;

    float m_totalDegree = 0;
};

}  // namespace qz::core::MathUtils

template <>
struct std::hash<qz::core::MathUtils::Angle> {
    size_t operator()(qz::core::MathUtils::Angle angle) const noexcept {
        float value = angle.TotalDegree();
        return std::hash<float>{}(value == 0 ? 0.0f : value);  // 0 and -0 are equal, so hash alike
    }
};
