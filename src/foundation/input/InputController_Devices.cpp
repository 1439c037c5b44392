/*
 * Answers button queries by reading the engine's input system at the moment of the call. The three
 * button methods share one reader and differ only in the edge they ask for. The navigation vote is
 * separate: it looks at raw pad controls and keys rather than logical buttons, and reports which
 * kind of device was used in this frame.
 */
#include "foundation/input/InputController_Devices.h"

#include <optional>

#include "engine/input/InputSystem.h"

namespace qz::input {
namespace {

using engine::input::ButtonState;
using engine::input::GamepadButton;
using engine::input::InputSystem;
using engine::input::Key;
using engine::input::MouseButton;

// What a query asks of a button: pressed in this frame, released in this frame, or down at
// present.
enum class Edge { Down, Up, Held };

bool Shows(const ButtonState& state, Edge edge) {
    switch (edge) {
        case Edge::Down: return state.WasPressedThisFrame();
        case Edge::Up: return state.WasReleasedThisFrame();
        case Edge::Held: return state.IsPressed();
    }
    return false;
}

// Names follow position, not the letter on the pad: A is the south button and B the east one.
// Empty means the button has no single pad control, and Read then reports false for the pad.
std::optional<GamepadButton> PadControl(ButtonID button) {
    switch (button) {
        case ButtonID::A: return GamepadButton::South;
        case ButtonID::B: return GamepadButton::East;
        case ButtonID::X: return GamepadButton::West;
        case ButtonID::Y: return GamepadButton::North;
        case ButtonID::StickL: return GamepadButton::LeftStick;
        case ButtonID::StickR: return GamepadButton::RightStick;
        case ButtonID::L: return GamepadButton::LeftShoulder;
        case ButtonID::R: return GamepadButton::RightShoulder;
        case ButtonID::ZL: return GamepadButton::LeftTrigger;
        case ButtonID::ZR: return GamepadButton::RightTrigger;
        case ButtonID::Plus: return GamepadButton::Start;
        case ButtonID::Minus: return GamepadButton::Select;
        case ButtonID::Left: return GamepadButton::DpadLeft;
        case ButtonID::Up: return GamepadButton::DpadUp;
        case ButtonID::Right: return GamepadButton::DpadRight;
        case ButtonID::Down: return GamepadButton::DpadDown;
        default: return std::nullopt;  // the side buttons, and combinations
    }
}

// Mouse and pad are alternatives, and either one is enough. The id decides only whether the mouse
// counts; the pad read is the current one whatever the id.
bool Read(ButtonID button, int id, Edge edge) {
    const InputSystem& input = InputSystem::Main();
    // The first player's mouse: left is A, right is B.
    if (id == 0 && (button == ButtonID::A || button == ButtonID::B)) {
        const auto& mouse = input.GetMouse();
        MouseButton which = button == ButtonID::A ? MouseButton::Left : MouseButton::Right;
        // A mouse button without the edge falls through to the pad. Each source is tested for its
        // own edge, so a click counts as down even while the pad's button is held.
        if (mouse.present && Shows(mouse.Button(which), edge)) return true;
    }
    const auto* pad = input.CurrentGamepad();
    if (!pad) return false;
    std::optional<GamepadButton> control = PadControl(button);
    return control && Shows(pad->Button(*control), edge);
}

}  // namespace

bool InputController_Devices::GetButtonDown(ButtonID button, int id) {
    return Read(button, id, Edge::Down);
}
bool InputController_Devices::GetButtonUp(ButtonID button, int id) {
    return Read(button, id, Edge::Up);
}
bool InputController_Devices::GetButton(ButtonID button, int id) {
    return Read(button, id, Edge::Held);
}

engine::Vec2 InputController_Devices::GetStickVector(HandType type, int) {
    const auto* pad = InputSystem::Main().CurrentGamepad();
    if (!pad) return {0, 0};
    // Any hand other than Right reads the left stick.
    return type == HandType::Right ? pad->RightStick() : pad->LeftStick();
}

InputType InputController_Devices::GetInputType(int) {
    const InputSystem& input = InputSystem::Main();
    // The DualShock family is asked for first, because the plain query below accepts a pad of any
    // family and would report it as XBOX.
    if (input.CurrentGamepad(engine::input::GamepadFamily::DualShock)) return InputType::PS4;
    if (input.CurrentGamepad()) return InputType::XBOX;
    return InputType::PC;
}

int InputController_Devices::GetActivePadCount() {
    const InputSystem& input = InputSystem::Main();
    // Counts all connected pads, but only once one of them is current; until then the answer is 0.
    return input.CurrentGamepad() ? static_cast<int>(input.Gamepads().size()) : 0;
}

bool InputController_Devices::TryGetNavigationInputModeCandidate(NavigationInputMode& mode, int) {
    // Set before any test, so the keyboard's vote needs no assignment. It is also what the caller
    // finds when there is no vote, so the return value must be checked first.
    mode = NavigationInputMode::Pointer;
    const InputSystem& input = InputSystem::Main();
    // The pad is tested before the keyboard, so controller navigation wins when both are used in
    // the same frame.
    if (const auto* pad = input.CurrentGamepad()) {
        // The two triggers are not in this list, so pulling one casts no vote.
        static constexpr GamepadButton navigation[] = {
            GamepadButton::South,      GamepadButton::East,         GamepadButton::West,
            GamepadButton::North,      GamepadButton::LeftShoulder, GamepadButton::RightShoulder,
            GamepadButton::Start,      GamepadButton::Select,       GamepadButton::LeftStick,
            GamepadButton::RightStick, GamepadButton::DpadUp,       GamepadButton::DpadDown,
            GamepadButton::DpadLeft,   GamepadButton::DpadRight,
        };
        bool pressed = false;
        for (GamepadButton b : navigation) pressed |= pad->Button(b).WasPressedThisFrame();
        engine::Vec2 stick = pad->LeftStick();
        // Comparing squares saves a root: the limit 0.0625 is 0.25 squared. A stick at (0.2, 0.2)
        // gives 0.08 and votes; (0.2, 0.1) gives 0.05 and does not. A button votes only in the
        // frame it is pressed, a pushed stick in every frame.
        if (pressed || glm::dot(stick, stick) > NavigationStickThresholdSqr) {
            mode = NavigationInputMode::Controller;
            return true;
        }
    }
    const auto& keyboard = input.GetKeyboard();
    if (keyboard.present) {
        static constexpr Key keys[] = {Key::Enter,   Key::NumpadEnter, Key::Escape,    Key::Space,
                                       Key::UpArrow, Key::DownArrow,   Key::LeftArrow, Key::RightArrow,
                                       Key::A,       Key::D,           Key::W,         Key::S};
        // The mouse is not consulted, so moving or clicking it gives no vote from here.
        for (Key k : keys)
            if (keyboard.Get(k).WasPressedThisFrame()) return true;  // keys vote for the pointer
    }
    return false;
}

}  // namespace qz::input
