// The host's start button of a friend battle, with the number of players present out of four.
#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class OnlineStartButton final : public engine::Component {
public:
    static constexpr int TextIdWaiting = 162, TextIdReady = 161;
    struct UIParam {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Label> textMessage, textMemberNum;
    } uiParam;

    void Setup(std::function<void()> onClick);
    void UpdateMemberNum(int num);
};

}  // namespace qz
