// A component that counts its object's time down from `ActiveTime`, anew each time it is enabled, and
// acts each frame once the time is over.
#pragma once

#include "engine/scene/Component.h"

namespace qz::core {

class Countdown : public engine::Component {
public:
    float ActiveTime = 0;  // seconds
    bool unscaleTime = false;

protected:
    void Restart(float seconds);
    // Every frame from the one in which the time runs out.
    virtual void OnElapsed() = 0;

    void OnEnabled() override { timer = ActiveTime; }
    void OnStep() override;

private:
    float timer = 0;
};

}  // namespace qz::core
