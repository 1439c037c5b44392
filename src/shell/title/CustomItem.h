// One entry of the chopstick skin menu: pressing it picks that skin for the on-screen chopsticks.
#pragma once

#include "engine/ui/Selectable.h"

namespace qz {

class CustomItem : public engine::Component {
public:
    enum class Type { ChopStick = 0, Cup = 1, Table = 2 };
    struct UIParam {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Object> objDisable;  // covers an item that cannot be chosen
    };
    UIParam uiParam;
    Type type = Type::ChopStick;
    int id = 0;

    void Initialize(int newId);
    void UpdateUI();
};

}  // namespace qz
