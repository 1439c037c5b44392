/*
 * Paces a loop against a deadline kept between calls: while a rate is set, Wait moves it on by 1 /
 * rate seconds, 20 ms at 50, and sleeps up to it.
 */
#include "engine/desktop/FrameLimiter.h"

#include <thread>

namespace qz::engine::desktop {

void FrameLimiter::SetRate(double framesPerSecond) {
    rate = framesPerSecond > 0 ? framesPerSecond : 0;
}

void FrameLimiter::Wait() {
    auto now = Clock::now();
    if (rate <= 0) {
        next = now;
        return;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    next += period;
    if (next <= now) {
        next = now;  // late: start the schedule again from here
        return;
    }
    std::this_thread::sleep_until(next);
}

}  // namespace qz::engine::desktop
