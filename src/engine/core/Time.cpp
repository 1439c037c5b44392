/*
 * Holds the frame clocks: AdvanceFrame moves them, and Now and Delta read the stored values, which
 * stay fixed until the next advance. UtcTicks asks the system clock at each call unless an
 * override is set.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace qz::engine {

double Time::Now(Clock clock) {
    switch (clock) {
        case Clock::Scaled: return frame.time;
        case Clock::Unscaled: return frame.unscaledTime;
        case Clock::Real: return frame.realTime;
    }
    return frame.time;
}

float Time::Delta(Clock clock) {
    switch (clock) {
        case Clock::Scaled: return frame.deltaTime;
        case Clock::Unscaled: return frame.unscaledDeltaTime;
        case Clock::Real: return frame.realDeltaTime;
    }
    return frame.deltaTime;
}

int64_t Time::UtcTicks() {
    // Zero means no override, so tick 0 itself cannot be set.
    if (utcOverride != 0) return utcOverride;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100 + UnixEpochTicks;
}

void Time::SetUtcOverride(int64_t ticks) {
    utcOverride = ticks;
}

void Time::AdvanceFrame(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    // Caps the scaled and unscaled clocks only. With a maximum of 0.1 and a time scale of 0.5, a 2
    // s frame adds 2 real, 0.1 unscaled and 0.05 scaled.
    float unscaled = static_cast<float>(std::min<double>(realSeconds, maximumDelta));
    frame.realDeltaTime = static_cast<float>(realSeconds);
    frame.unscaledDeltaTime = unscaled;
    frame.deltaTime = unscaled * frame.timeScale;
    frame.realTime += realSeconds;
    frame.unscaledTime += unscaled;
    frame.time += frame.deltaTime;
    ++frame.frameCount;
}

void Time::Reset() {
    frame = FrameState{};
    utcOverride = 0;
    maximumDelta = MaxDelta;
}

}  // namespace qz::engine
