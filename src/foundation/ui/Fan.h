// A turning fan.
#pragma once

#include "engine/scene/Object.h"

namespace qz::core {

// Turns about its own z axis on game time.
class Fan : public engine::Component {
public:
    float speed = 10;  // degrees a second

protected:
    void OnEnabled() override { trans = engine::Ref<engine::Transform>(GetTransform()); }
    void OnStep() override;

private:
    engine::Ref<engine::Transform> trans;
};

}  // namespace qz::core
