// The match's own pause: while it is on, every pausable step of a match (cooking, the modes' clocks, the
// timer, the beer, the pad cursor's glide) advances by zero, without touching the engine's time scale.
#pragma once

#include "engine/core/Time.h"

namespace qz {

class GameDeltaTime {
public:
    static inline bool IsPause = false;

    // 0 while paused, else the engine's scaled frame time.
    static float DeltaTime() { return IsPause ? 0.0f : engine::Time::DeltaTime(); }
    // A start-up hook runs it before the first scene.
    static void ResetPause() { IsPause = false; }
};

}  // namespace qz
