// Keeps a loop from running faster than a rate by sleeping out the rest of each frame. Stands in when
// the display's vertical sync cannot pace the game: it failed to switch on, the driver ignores it, the
// window is minimised, or there is no screen at all.
#pragma once

#include <chrono>

namespace qz::engine::desktop {

class FrameLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // 0 or less: no limit.
    void SetRate(double framesPerSecond);
    double Rate() const { return rate; }

    // Sleeps until one period has passed since the previous frame's end. A frame that ran late moves
    // the schedule instead of being made up for with frames that come too fast.
    void Wait();

private:
    double rate = 0;
    Clock::time_point next{};
};

}  // namespace qz::engine::desktop
