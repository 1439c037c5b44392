/*
 * Presents mouse, touch screen, keyboard and pad through one set of polling calls, with the
 * primary touch standing in for the left mouse button. Each call reads the engine's current frame
 * and checks that the device is present before using it, so a missing device gives zero, false or
 * the next device's value. The one piece of state kept here is the frame number of an injected
 * Escape press, which GetKeyDown compares with the current frame.
 */
#include "foundation/input/InputDeviceState.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "engine/input/InputSystem.h"

namespace qz::input {
namespace {

using engine::Vec2;
using engine::input::ButtonState;
using engine::input::GamepadButton;
using engine::input::InputSystem;
using engine::input::MouseButton;
using engine::input::MouseButtonCount;

const InputSystem& In() {
    return InputSystem::Main();
}

// Decides whether touch or mouse gives the pointer position. With both present, touch wins only
// while the primary touch is down or changing; the release frame is included so that the position
// read at release is still the finger's. Without a mouse, touch is used even when idle.
bool TouchActive() {
    const auto& touch = In().GetTouchScreen();
    const ButtonState& p = touch.primary;
    return touch.present &&
           (!In().GetMouse().present || p.IsPressed() || p.WasPressedThisFrame() || p.WasReleasedThisFrame());
}

// Applies one test to a mouse button, then for button 0 also to the primary touch; either may
// satisfy it.
template <typename Read>
bool MouseButtonReads(int button, Read read) {
    // Checked before the cast below, so an out-of-range number reads as not pressed.
    if (button < 0 || button >= MouseButtonCount) return false;
    const auto& mouse = In().GetMouse();
    if (mouse.present && read(mouse.Button(static_cast<MouseButton>(button)))) return true;
    const auto& touch = In().GetTouchScreen();
    return button == 0 && touch.present && read(touch.primary);
}

}  // namespace

engine::Vec3 InputDeviceState::MousePosition() {
    if (TouchActive()) {
        Vec2 p = In().GetTouchScreen().primaryPosition;
        return {p.x, p.y, 0};
    }
    if (In().GetMouse().present) {
        Vec2 p = In().GetMouse().position;
        return {p.x, p.y, 0};
    }
    return {0, 0, 0};
}

Vec2 InputDeviceState::MouseDelta() {
    const auto& touch = In().GetTouchScreen();
    // Narrower than the test for the position: in the frame a touch is released, the mouse's
    // movement is returned if there is a mouse.
    if (touch.present && touch.primary.IsPressed()) return touch.primaryDelta;
    if (In().GetMouse().present) return In().GetMouse().delta;
    return {0, 0};
}

Vec2 InputDeviceState::MouseScrollDelta() {
    return In().GetMouse().present ? In().GetMouse().scroll : Vec2{0, 0};
}

bool InputDeviceState::MousePresent() {
    return In().GetMouse().present;
}

bool InputDeviceState::GetMouseButton(int button) {
    return MouseButtonReads(button, [](const ButtonState& s) { return s.IsPressed(); });
}
bool InputDeviceState::GetMouseButtonDown(int button) {
    return MouseButtonReads(button, [](const ButtonState& s) { return s.WasPressedThisFrame(); });
}
bool InputDeviceState::GetMouseButtonUp(int button) {
    return MouseButtonReads(button, [](const ButtonState& s) { return s.WasReleasedThisFrame(); });
}

bool InputDeviceState::GetKey(Key key) {
    const auto& keyboard = In().GetKeyboard();
    return key != Key::None && keyboard.present && keyboard.Get(key).IsPressed();
}

bool InputDeviceState::GetKeyDown(Key key) {
    // Tested before the keyboard, so an injected press works without one. GetKey and GetKeyUp do
    // not report it.
    if (key == Key::Escape && static_cast<long long>(In().Frame()) == injectedEscapeDownFrame) return true;
    const auto& keyboard = In().GetKeyboard();
    return key != Key::None && keyboard.present && keyboard.Get(key).WasPressedThisFrame();
}

bool InputDeviceState::GetKeyUp(Key key) {
    const auto& keyboard = In().GetKeyboard();
    return key != Key::None && keyboard.present && keyboard.Get(key).WasReleasedThisFrame();
}

// Turns an older key name into a key, ignoring case in the names it translates: "return" becomes
// Enter and "alpha3" becomes Digit3. Other names are looked up as given, and an unknown one yields
// None.
InputDeviceState::Key InputDeviceState::FromLegacyName(std::string_view legacyName) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // The cast is needed because tolower is undefined for negative char values
                   // other than EOF.
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    // The few keys whose older names differ from the engine's.
    static constexpr std::pair<std::string_view, std::string_view> renamed[] = {
        {"Return", "Enter"},
        {"KeypadEnter", "NumpadEnter"},
        {"RightControl", "RightCtrl"},
        {"LeftControl", "LeftCtrl"}};
    std::string name(legacyName);
    for (auto [from, to] : renamed)
        if (same(legacyName, from)) name = to;
    // The length test comes first, so index 5 exists and a longer name such as "Alpha10" does not
    // match.
    if (legacyName.size() == 6 && same(legacyName.substr(0, 5), "Alpha") && std::isdigit(legacyName[5]))
        name = std::string("Digit") + legacyName[5];
    return engine::input::FindKey(name).value_or(Key::None);
}

void InputDeviceState::InjectEscapeDownNextFrame() {
    // Aimed at the next frame so that every caller in it sees the press, wherever it runs in the
    // frame. Injected in frame 100, it is reported throughout frame 101 and lapses by itself in
    // 102.
    injectedEscapeDownFrame = static_cast<long long>(In().Frame()) + 1;
}

// True in the frame when a key, mouse button, touch or listed pad button goes down. Triggers and
// stick movement do not count, nor does an injected Escape, since the keyboard is read directly.
bool InputDeviceState::AnyButtonDown() {
    const InputSystem& input = In();
    if (input.GetKeyboard().present && input.GetKeyboard().AnyPressedThisFrame()) return true;
    for (int b = 0; b < MouseButtonCount; ++b)
        if (input.GetMouse().present &&
            input.GetMouse().Button(static_cast<MouseButton>(b)).WasPressedThisFrame())
            return true;
    const auto& touch = input.GetTouchScreen();
    if (touch.present && (touch.beganThisFrame > 0 || touch.any.WasPressedThisFrame())) return true;
    if (const auto* pad = input.CurrentGamepad()) {
        static constexpr GamepadButton buttons[] = {
            GamepadButton::South,        GamepadButton::East,          GamepadButton::West,
            GamepadButton::North,        GamepadButton::Start,         GamepadButton::Select,
            GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::LeftStick,
            GamepadButton::RightStick,   GamepadButton::DpadUp,        GamepadButton::DpadDown,
            GamepadButton::DpadLeft,     GamepadButton::DpadRight,
        };
        for (GamepadButton b : buttons)
            if (pad->Button(b).WasPressedThisFrame()) return true;
    }
    return false;
}

bool InputDeviceState::HasTouchActivity() {
    const auto& touch = In().GetTouchScreen();
    // Touches that ended in this frame count too, so the frame of the last release is still
    // activity.
    return touch.present && (touch.activeCount > 0 || touch.any.IsPressed() || touch.beganThisFrame > 0 ||
                             touch.endedThisFrame > 0);
}

// Gives a position only while a touch or the left mouse button is down, touch first; a hovering
// mouse yields false and a zero position.
bool InputDeviceState::TryGetPrimaryPointerPosition(Vec2& position) {
    const auto& touch = In().GetTouchScreen();
    if (touch.present && touch.primary.IsPressed()) {
        position = touch.primaryPosition;
        return true;
    }
    const auto& mouse = In().GetMouse();
    if (mouse.present && mouse.Button(MouseButton::Left).IsPressed()) {
        position = mouse.position;
        return true;
    }
    position = {0, 0};
    return false;
}

Vec2 InputDeviceState::ReadNavigationVector() {
    Vec2 result{0, 0};
    if (const auto* pad = In().CurrentGamepad()) {
        result = pad->LeftStick();
        Vec2 dpad = pad->Dpad();
        // The longer of stick and D-pad wins, and the stick is kept on a tie.
        if (glm::length(dpad) > glm::length(result)) result = dpad;
    }
    const auto& keyboard = In().GetKeyboard();
    if (keyboard.present) {
        auto held = [&](Key a, Key b) { return keyboard.Get(a).IsPressed() || keyboard.Get(b).IsPressed(); };
        // Opposite keys cancel: right and left together give 1 - 1 = 0.
        Vec2 keys{
            (held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) - (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f),
            (held(Key::UpArrow, Key::W) ? 1.0f : 0.0f) - (held(Key::DownArrow, Key::S) ? 1.0f : 0.0f)};
        // Held keys replace the pad's value, but keys that cancel out leave it in place. Diagonals
        // are scaled to length 1, so (1, 1) becomes about (0.71, 0.71) and is no stronger than a
        // single key.
        if (keys != Vec2{0, 0}) result = glm::length(keys) > 1 ? keys / glm::length(keys) : keys;
    }
    return result;
}

}  // namespace qz::input
