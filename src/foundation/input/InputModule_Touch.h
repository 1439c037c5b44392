// The interface's pointer module for mouse and touch, with navigation by the arrow keys, WASD, the left
// stick and the d-pad (a first move at once, a repeat after half a second, then ten a second), submit and
// cancel, and an onClick event raised on every release of a pointer with the object under it.
#pragma once

#include "engine/core/Event.h"
#include "engine/input/ButtonState.h"
#include "engine/ui/EventSystem.h"

namespace qz::input {

class InputModule_Touch : public engine::InputModule {
public:
    enum class InputMode { Mouse = 0, Buttons = 1 };

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    std::string submitButton = "Submit";
    std::string cancelButton = "Cancel";
    float inputActionsPerSecond = 10;
    float repeatDelay = 0.5f;  // seconds before a held direction repeats
    bool forceModuleActive = false;
    bool& allowActivationOnMobileDevice() { return forceModuleActive; }
    InputMode inputMode() const { return InputMode::Mouse; }

    // Every release of a pointer, before the release reaches the interface.
    engine::Event<engine::Object*> onClick;

    void Process(engine::EventSystem& events) override;

private:
    void ProcessButton(engine::EventSystem& events, int pointerId, engine::Vec2 position,
                       const engine::input::ButtonState& state, engine::PointerEventData::Button button,
                       engine::Vec2 scroll);
    void SendMove(engine::EventSystem& events);
    bool wasHeld[4] = {};  // by pointer: mouse left, right, middle, primary touch

    float prevActionTime = -1000;
    engine::Vec2 lastMoveVector{0, 0};
    int consecutiveMoveCount = 0;
};

// The pad's module: the same as the pointer module.
class InputModule_Pad : public InputModule_Touch {};

}  // namespace qz::input
