// Hides its object after a while and, when asked, releases it too.
#pragma once

#include "foundation/ui/Countdown.h"

namespace qz::core {

class ActiveTimer : public Countdown {
public:
    bool isDestroy = false;

    void Initialize(float activeTime, bool destroy);

protected:
    void OnElapsed() override;
};

}  // namespace qz::core
