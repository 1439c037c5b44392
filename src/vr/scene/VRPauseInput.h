// The controllers' menu button in a headset grilling scene: in solo play it opens and closes the pause
// menu as the flat game's back key does (nothing before the match is up or once the result shows).
// At an online table the adapter takes its action over for the quit dialog.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace qz::vr {

// The menu button of either controller as an action: while enabled, `performed` is raised in the frame
// either hand's menu button goes down.
class VRMenuButtonAction {
public:
    VRMenuButtonAction() = default;
    VRMenuButtonAction(const VRMenuButtonAction&) = delete;
    VRMenuButtonAction& operator=(const VRMenuButtonAction&) = delete;
    ~VRMenuButtonAction() { Disable(); }

    void Enable();
    void Disable();
    bool IsEnabled() const { return hook != 0; }
    engine::Event<> performed;

private:
    int hook = 0;
};

class VRPauseInput : public engine::Component {
public:
    VRMenuButtonAction& MenuAction() { return menuAction; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnMenuPerformed();

    VRMenuButtonAction menuAction;
    int subscription = -1;
};

}  // namespace qz::vr
