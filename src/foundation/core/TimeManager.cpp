/*
 * The shared state holds the scale to return to and two flags, through which hit-stops take turns
 * and a stop outlasts a hit-stop that ends during it.
 */
#include "foundation/core/TimeManager.h"

namespace qz::core {

using engine::Time;

void TimeManager::Initialize() {
    state->time = Time::TimeScale();
}

void TimeManager::Stop() {
    state->isStop = true;
    Time::SetTimeScale(0);
}

void TimeManager::Restart() {
    state->isStop = false;
    Time::SetTimeScale(state->time);
}

engine::Task<> TimeManager::HitWaitAsync(float timer) {
    return HitWait(state, timer);
}

engine::Task<> TimeManager::HitWait(std::shared_ptr<State> state, float timer) {
    if (state->isHitWaiting) co_await engine::WaitUntil([state] { return !state->isHitWaiting; });
    state->isHitWaiting = true;
    Time::SetTimeScale(0);
    // The delay runs on the unscaled clock because the time scale is 0 here, so scaled time stands
    // still.
    co_await engine::Delay(timer, engine::Clock::Unscaled);
    // If Stop was called during the wait, the game stays frozen until Restart.
    if (!state->isStop) Time::SetTimeScale(state->time);
    state->isHitWaiting = false;
}

}  // namespace qz::core
