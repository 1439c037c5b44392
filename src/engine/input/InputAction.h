// A named thing the player does ("Submit", "Move H"), bound to any number of keys, buttons and axes.
// It reads as pressed while its strongest binding is past the press point, and raises "performed" in
// the frame it becomes pressed. A disabled action reads as released and raises nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/ButtonState.h"
#include "engine/input/Devices.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace qz::engine::input {

class InputSystem;

struct Binding {
    enum class Kind : uint8_t { Key, MouseButton, GamepadButton, GamepadAxis };
    Kind kind = Kind::Key;
    uint8_t control = 0;        // the Key, MouseButton, GamepadButton or GamepadAxis as a number
    bool negativePole = false;  // an axis binding that reads the axis's negative half

    static Binding Of(Key key) { return {Kind::Key, static_cast<uint8_t>(key)}; }
    static Binding Of(MouseButton button) { return {Kind::MouseButton, static_cast<uint8_t>(button)}; }
    static Binding Of(GamepadButton button) { return {Kind::GamepadButton, static_cast<uint8_t>(button)}; }
    static Binding Of(GamepadAxis axis, bool negativePole = false) {
        return {Kind::GamepadAxis, static_cast<uint8_t>(axis), negativePole};
    }
};

class InputAction {
public:
    InputAction(InputSystem& input, std::string name) : input(&input), name(std::move(name)) {}
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name; }

    void AddBinding(Binding binding) { bindings.push_back(binding); }

    // An action enabled while one of its controls is already held waits for that control to be let go:
    // the press that opened a menu does not also act in it.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled; }

    // 0..1: the strongest binding this frame (buttons 0 or 1, sticks with the dead zone applied); 0
    // while disabled. Gamepad bindings read every connected pad.
    float Value() const { return value; }
    bool IsPressed() const { return state.IsPressed(); }
    bool WasPressedThisFrame() const { return state.WasPressedThisFrame(); }
    bool WasReleasedThisFrame() const { return state.WasReleasedThisFrame(); }

    // Raised at the start of the frame in which the action becomes pressed, before anything steps.
    Event<InputAction&> performed;

private:
    friend class InputSystem;

    float ReadBindings() const;
    void Update();            // at the start of a frame, once the devices are up to date
    void RaiseIfPerformed();  // after every action is updated

    InputSystem* input;
    std::string name;
    std::vector<Binding> bindings;
    bool enabled = true;
    bool waitForRelease = false;
    float value = 0;
    ButtonState state;
};

}  // namespace qz::engine::input
