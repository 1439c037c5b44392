// Freezes and restores the engine's time scale: a stop that lasts until Restart, and hit-stops, short
// freezes of the whole game that queue behind each other. Initialize saves the scale to come back to.
#pragma once

#include <memory>

#include "engine/core/Task.h"

namespace qz::core {

class TimeManager {
public:
    bool IsStop() const { return state->isStop; }
    // Saves the current time scale; call it once while the game runs at its normal scale.
    void Initialize();
    void Stop();
    void Restart();
    // Freezes the game for `timer` seconds of unscaled time, after any hit-stop already running.
    engine::Task<> HitWaitAsync(float timer);

private:
    struct State {
        float time = 0;
        bool isStop = false;
        bool isHitWaiting = false;
    };
    static engine::Task<> HitWait(std::shared_ptr<State> state, float timer);
    // Shared with running hit-stops, which may outlive the manager.
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace qz::core
