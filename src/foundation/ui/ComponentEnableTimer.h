// Switches its object's animator or image on or off after a while, and keeps it so.
#pragma once

#include "foundation/ui/Countdown.h"

namespace qz::core {

class ComponentEnableTimer : public Countdown {
public:
    enum class Type { Animator = 0, Image = 1 };
    Type type = Type::Animator;
    bool setEnable = false;

    void Initialize(float activeTime, bool enable);

protected:
    void OnElapsed() override;
};

}  // namespace qz::core
