/*
 * Restart also stores the length, so a later enabling counts the same time again.
 */
#include "foundation/ui/Countdown.h"

#include "engine/core/Time.h"

namespace qz::core {

void Countdown::Restart(float seconds) {
    ActiveTime = seconds;
    timer = seconds;
}

void Countdown::OnStep() {
    timer -= unscaleTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    // The timer is not reset here, so OnElapsed repeats until a restart or a new enabling.
    if (timer <= 0) OnElapsed();
}

}  // namespace qz::core
