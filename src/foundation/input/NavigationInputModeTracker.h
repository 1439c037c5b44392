// Switches menu navigation between pointer and controller by what the player used last: a pad press or a
// push of the left stick means the controller; a mouse that moves more than a pixel, a click, a scroll, a
// touch or a navigation key means the pointer.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace qz::input {

class CursorManager;

class NavigationInputModeTracker : public engine::Component {
public:
    static constexpr float MouseMoveThresholdSqr = 1.0f;  // squared pixels
    enum class PointerActivityKind { None = 0, Touch = 1, Move = 2, ClickOrScroll = 3 };

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    PointerActivityKind ReadPointerActivity();

    engine::Ref<CursorManager> cursorManager;
    engine::Vec3 lastMousePosition{0.0f};
    bool hasMousePosition = false;
    bool hasAppliedInitialControllerPreference = false;
    bool hasAbandonedInitialControllerPreference = false;
};

}  // namespace qz::input
