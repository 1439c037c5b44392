// Targets for animation events: objects shown or hidden by index.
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

}  // namespace qz::core
