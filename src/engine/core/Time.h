// The frame's clocks. The frame loop writes them once per frame, so every reader sees the same values
// within a frame; tests drive the loop with a stepped clock and see the same game, only faster.
#pragma once

#include <cstdint>

namespace qz::engine {

// The values behind Time, written by the frame loop only.
struct FrameClockState {
    float deltaTime = 0, unscaledDeltaTime = 0, realDeltaTime = 0;
    double time = 0, unscaledTime = 0, realTime = 0;
    uint64_t frameCount = 0;
    float timeScale = 1;
    bool inFixedStep = false;
    float fixedTime = 0;
};

enum class Clock {
    Scaled,    // game time: follows the time scale (the game's own pause never touches it)
    Unscaled,  // frame time without the scale
    Real,      // time as the frame loop was told it passed, uncapped
};

class Time {
public:
    static float DeltaTime() { return frame.deltaTime; }
    static float UnscaledDeltaTime() { return frame.unscaledDeltaTime; }
    static double SinceStart() { return frame.time; }
    static double UnscaledSinceStart() { return frame.unscaledTime; }
    static double RealSinceStart() { return frame.realTime; }
    static uint64_t FrameCount() { return frame.frameCount; }
    static float TimeScale() { return frame.timeScale; }
    static void SetTimeScale(float scale) { frame.timeScale = scale < 0 ? 0 : scale; }
    static float FixedDeltaTime() { return FixedStep; }
    // Seconds on the given clock since start, and the frame's step on it.
    static double Now(Clock clock);
    static float Delta(Clock clock);

    // UTC as 100 ns ticks since 0001-01-01. Tests may pin it.
    static int64_t UtcTicks();
    static void SetUtcOverride(int64_t ticks);  // 0 returns to the system clock
    static int64_t UnixSecondsToTicks(int64_t seconds) { return seconds * 10'000'000 + UnixEpochTicks; }
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    static constexpr float FixedStep = 0.02f;       // seconds per fixed step
    static constexpr float MaxDelta = 1.0f / 3.0f;  // a longer frame counts as this much game time
    // The cap on a frame's game time, MaxDelta until changed; Reset restores it.
    static float MaximumDeltaTime() { return maximumDelta; }
    static void SetMaximumDeltaTime(float seconds) { maximumDelta = seconds > 0 ? seconds : MaxDelta; }

    // Written by the frame loop only.
    using FrameState = FrameClockState;
    static FrameState& State() { return frame; }
    // Advances every clock by one frame of `realSeconds`.
    static void AdvanceFrame(double realSeconds);
    static void Reset();

private:
    static inline FrameState frame{};
    static inline int64_t utcOverride = 0;
    static inline float maximumDelta = MaxDelta;
};

}  // namespace qz::engine
