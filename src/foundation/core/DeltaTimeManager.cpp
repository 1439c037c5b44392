/*
 * Passes on the engine's frame times, or zero while isPause is set; the flag is read at each call,
 * so a switch takes effect on the next reading, while the tweens' clock gets it at the next
 * OnStep.
 */
#include "foundation/core/DeltaTimeManager.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace qz::core {

float DeltaTimeManager::DeltaTime() const {
    return isPause ? 0.0f : engine::Time::DeltaTime();
}
float DeltaTimeManager::FixedDeltaTime() const {
    return isPause ? 0.0f : engine::Time::FixedDeltaTime();
}
float DeltaTimeManager::UnscaledDeltaTime() const {
    // Unscaled time ignores the engine's time scale but still obeys this pause.
    return isPause ? 0.0f : engine::Time::UnscaledDeltaTime();
}

void DeltaTimeManager::OnStep() {
    engine::Tween::SetManualDeltaTime(isPause ? 0.0f : engine::Time::DeltaTime());
}

}  // namespace qz::core
