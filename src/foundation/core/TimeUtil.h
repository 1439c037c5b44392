// Countdown steps and the clock in the tick form that dates are stored in.
#pragma once

#include <cstdint>
#include <functional>

namespace qz::TimeUtil {

// One step of a countdown: a time at or below 0 stays as it is; otherwise the time less deltaTime while
// that stays above 0, else 0 after onFinish has run.
float CalculateTime(float time, float deltaTime, const std::function<void()>& onFinish = {});

// 100 ns ticks since 0001-01-01 00:00, in universal time (the engine's clock, which tests may pin) and
// in the local time zone.
int64_t UtcTicks();
int64_t LocalTicks();

inline constexpr int64_t TicksPerSecond = 10'000'000;
inline constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;

// The stored 64-bit form of a local date: the universal-time ticks in the low 62 bits and the kind
// "local" (binary 10) in the top two.
int64_t ToLocalDateBinary(int64_t utcTicks);
// The universal-time ticks of a stored date, whatever its kind bits.
int64_t TicksOfDateBinary(int64_t binary);

}  // namespace qz::TimeUtil
