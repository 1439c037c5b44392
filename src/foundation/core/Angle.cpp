/*
 * Keeps an angle as one float of total degrees and works out laps, remainder and normalized forms
 * on demand. Normalize builds on Remainder, which builds on Lap, so a change to how laps are cut
 * reaches them all.
 */
#include "foundation/core/Angle.h"

#include <fmt/format.h>

#include <limits>

namespace qz::core::MathUtils {
namespace {

float Checked(float value) {
    if (std::isnan(value)) throw NotFiniteNumberError("演算の結果、角度がNaNになりました");
    if (std::isinf(value))
        throw NotFiniteNumberError("演算の結果、角度が正の無限大または負の無限大になりました");
    return value;
}

constexpr int MaxLap = std::numeric_limits<int32_t>::max() / 360;  // 5,965,232 laps: 2,147,483,520 degrees

}  // namespace

const Angle Angle::Zero(0.0f), Angle::Right(90.0f), Angle::Half(180.0f), Angle::Left(270.0f),
    Angle::Round(360.0f);

Angle::Angle(float degrees) : m_totalDegree(Checked(degrees)) {}

Angle::Angle(int lap, float degrees) {
    // Tested before multiplying, because signed overflow is undefined: 5,965,233 laps would be
    // 2,147,483,880 degrees, past the 32-bit limit of 2,147,483,647.
    if (lap > MaxLap || lap < -MaxLap)
        throw std::overflow_error(fmt::format("{} laps of 360 degrees do not fit a 32-bit integer", lap));
    m_totalDegree = Checked(degrees + static_cast<float>(lap * 360));
}

int Angle::Lap() const {
    // Truncation in double keeps a value beyond the 32-bit range from overflowing.
    double laps = std::trunc(std::trunc(static_cast<double>(m_totalDegree)) / 360.0);
    // Clamped first, since converting a double outside int's range is undefined.
    return static_cast<int>(
        std::clamp(laps, double{std::numeric_limits<int>::min()}, double{std::numeric_limits<int>::max()}));
}

bool Angle::IsCircled() const {
    return std::fabs(std::trunc(m_totalDegree)) >= 360;
}

bool Angle::IsTrueCircle() const {
    // 720 passes; 450 has a rest, and 0 has no full lap.
    return IsCircled() && std::fmod(m_totalDegree, 360.0f) == 0;
}

float Angle::Remainder() const {
    return static_cast<float>(static_cast<double>(m_totalDegree) - 360.0 * Lap());
}

Angle Angle::Normalize() const {
    float r = Remainder();
    // 270 becomes -90, and -180 becomes 180, so a half turn has one form.
    if (r > 180)
        r -= 360;
    else if (r <= -180)
        r += 360;
    return Angle(r);
}

Angle Angle::PositiveNormalize() const {
    float r = Normalize().m_totalDegree;
    return Angle(r < 0 ? r + 360 : r);
}

Angle Angle::Reverse() const {
    float value = m_totalDegree;
    if (value == 0) return Angle(0.0f);
    if (!IsCircled()) return Angle(value >= 0 ? value - 360 : value + 360);
    // For 450 the lap is 1 and the rest 90 - 360 = -270, giving -360 - 270 = -630. Whole laps only
    // change sign: 720 becomes -720.
    float rest = 0;
    if (std::fmod(value, 360.0f) != 0) rest = NormalizedDegree() + (value >= 0 ? -360.0f : 360.0f);
    return Angle(-Lap(), rest);
}

std::string Angle::ToString() const {
    return fmt::format("{}x + {}°", Lap(), Remainder());
}

}  // namespace qz::core::MathUtils
