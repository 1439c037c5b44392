// Small props of scene data: objects switched by animation events, and a turning fan.
#pragma once

#include <vector>

#include "engine/scene/Object.h"

namespace qz::core {

// Targets for animation events: Activate(2) shows the third object.
class AnimationRefObjs : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> objs;

    void Activate(int index) { Set(index, true); }
    void Deactivate(int index) { Set(index, false); }

private:
    void Set(int index, bool active) {
        if (index >= 0 && index < static_cast<int>(objs.size()) && objs[index])
            objs[index]->SetActive(active);
    }
};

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
