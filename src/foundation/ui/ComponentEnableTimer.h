// Switches its object's animator or image on or off after a while, and keeps it so.
#pragma once

#include "engine/scene/Component.h"

namespace qz::core {

class ComponentEnableTimer : public engine::Component {
public:
    enum class Type { Animator = 0, Image = 1 };
    Type type = Type::Animator;
    float ActiveTime = 0;
    bool setEnable = false;
    bool unscaleTime = false;

    void Initialize(float activeTime, bool enable);

protected:
    void OnEnabled() override { timer = ActiveTime; }
    void OnStep() override;

private:
    float timer = 0;
};

}  // namespace qz::core
