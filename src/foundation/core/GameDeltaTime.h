// The match's own pause: while it is on, every pausable step of a match (cooking, the modes' clocks, the
// timer, the beer, the pad cursor's glide) advances by zero, without touching the engine's time scale.
// It is the tweens' pause too: a match's tweens run on their pausable clock and stand still with it.
#pragma once

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace qz {

class GameDeltaTime {
public:
    static inline bool& IsPause = engine::Tween::gamePaused;

    // 0 while paused, else the engine's scaled frame time.
    static float DeltaTime() { return IsPause ? 0.0f : engine::Time::DeltaTime(); }
    // A start-up hook runs it before the first scene.
    static void ResetPause() { IsPause = false; }
};

}  // namespace qz
