/*
 * Reduces the keys, buttons and axes bound to an action to one value and detects when that value
 * crosses the press point. Update samples the bindings and feeds the result to the action's
 * ButtonState; RaiseIfPerformed then announces a new press. Update has to run after the devices
 * have taken in the frame's reports, because it reads their current state.
 */
#include "engine/input/InputAction.h"

#include <algorithm>

#include "engine/input/InputSystem.h"

namespace qz::engine::input {
namespace {

// Bound to a pad's button or axis, an action reads the strongest of all connected pads.
float ReadPads(const InputSystem& input, const Binding& binding) {
    float strongest = 0;
    for (const Gamepad* pad : input.Gamepads()) {
        float v = 0;
        if (binding.kind == Binding::Kind::GamepadButton) {
            v = pad->Button(static_cast<GamepadButton>(binding.control)).IsPressed() ? 1.0f : 0.0f;
        } else {
            auto axis = static_cast<GamepadAxis>(binding.control);
            switch (axis) {
                case GamepadAxis::LeftX: v = pad->LeftStick().x; break;
                case GamepadAxis::LeftY: v = pad->LeftStick().y; break;
                case GamepadAxis::RightX: v = pad->RightStick().x; break;
                case GamepadAxis::RightY: v = pad->RightStick().y; break;
                default: v = pad->RawAxis(axis); break;
            }
            // With LeftX at -0.8, a negative-pole binding gives 0.8. A positive one gives -0.8,
            // which loses to the 0 that strongest starts from.
            v = binding.negativePole ? -v : v;
        }
        strongest = std::max(strongest, v);
    }
    return strongest;
}

}  // namespace

void InputAction::Enable() {
    // A repeated call must not arm the wait again, or it would cut short a press already under
    // way.
    if (enabled) return;
    enabled = true;
    waitForRelease = ReadBindings() >= TriggerPressPoint;
}

void InputAction::Disable() {
    enabled = false;
    waitForRelease = false;
    value = 0;
    state.Reset();
}

float InputAction::ReadBindings() const {
    float strongest = 0;
    for (const Binding& binding : bindings) {
        float v = 0;
        switch (binding.kind) {
            case Binding::Kind::Key:
                v = input->GetKeyboard().Get(static_cast<Key>(binding.control)).IsPressed();
                break;
            case Binding::Kind::MouseButton:
                // The control is a plain number used as an index, so one out of range is skipped
                // and contributes 0.
                if (binding.control < MouseButtonCount)
                    v = input->GetMouse().buttons[binding.control].IsPressed();
                break;
            case Binding::Kind::GamepadButton:
                if (binding.control < GamepadButtonCount) v = ReadPads(*input, binding);
                break;
            case Binding::Kind::GamepadAxis:
                if (binding.control < GamepadAxisCount) v = ReadPads(*input, binding);
                break;
        }
        strongest = std::max(strongest, v);
    }
    return std::min(strongest, 1.0f);
}

void InputAction::Update() {
    if (!enabled) return;
    value = ReadBindings();
    bool down = value >= TriggerPressPoint;
    if (waitForRelease) {
        // While waiting, the state is left as Disable reset it, so the held control produces no
        // press and, once let go, no release.
        if (down) {
            value = 0;
            return;
        }
        waitForRelease = false;
    }
    state.Report(down);
    state.BeginFrame();
}

void InputAction::RaiseIfPerformed() {
    if (enabled && state.WasPressedThisFrame()) performed.Raise(*this);
}

}  // namespace qz::engine::input
