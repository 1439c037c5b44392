// Hides its object after a while and, when asked, releases it too.
#pragma once

#include "engine/scene/Component.h"

namespace qz::core {

class ActiveTimer : public engine::Component {
public:
    float ActiveTime = 0;  // seconds
    bool isDestroy = false;
    bool unscaleTime = false;

    void Initialize(float activeTime, bool destroy);

protected:
    void OnEnabled() override { timer = ActiveTime; }
    void OnStep() override;

private:
    float timer = 0;
};

}  // namespace qz::core
