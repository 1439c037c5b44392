// The cover over a locked challenge mode: it shows the price and buys the mode with meat points. Once
// the mode is unlocked the cover goes and the mode's own button can be pressed.
#pragma once

#include "backend/PlayfabManagerEx.h"
#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class UnlockButton : public engine::Component {
public:
    struct UIParam {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Label> textPrice;
    };
    UIParam uiParam;
    UnlockFlags unlockFlags = UnlockFlags::None;

    static int32_t Price();
    void Initialize();
    void UpdateUI();
    engine::Task<> UnlockAsync(UnlockFlags unlock);
};

}  // namespace qz
