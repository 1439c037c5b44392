/*
 * Translates SDL's codes for keys, mouse buttons, pad buttons, axes and controller types into the
 * engine's enumerations, and axis readings into its ranges. The functions keep no state, so they
 * can be called in any order. A code with no counterpart comes back as Key::None, an empty
 * optional or the Generic family, and an optional has to be checked before its value serves as an
 * index.
 */
#include "engine/desktop/SdlInput.h"

#include <algorithm>

namespace qz::engine::desktop {

using input::GamepadAxis;
using input::GamepadButton;
using input::Key;

// A scancode names a key's physical place, not the character the player's layout prints there, so
// bindings stay put across layouts. The four runs are mapped by offset: SDL_SCANCODE_C lies two
// after A and becomes Key::A + 2. This holds only while Key lists the same runs unbroken and in
// the same order; a value inserted inside one would shift the keys after it.
Key KeyFromScancode(SDL_Scancode code) {
    // Letters and digits lie in runs in both orders.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    // SDL places 0 after 9, so the run starts at 1 and the switch handles 0; the number pad below
    // is split the same way.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    // F13 and up lie outside this run and end as Key::None.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (code - SDL_SCANCODE_KP_1));
    switch (code) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        // ISO keyboards can report the second code for the key that others report as backslash, so
        // both give one Key.
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_GRAVE: return Key::Backquote;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
        case SDL_SCANCODE_PRINTSCREEN: return Key::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK: return Key::ScrollLock;
        case SDL_SCANCODE_PAUSE: return Key::Pause;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        // The same code stands for Clear on Mac keyboards.
        case SDL_SCANCODE_NUMLOCKCLEAR: return Key::NumLock;
        case SDL_SCANCODE_KP_DIVIDE: return Key::NumpadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::NumpadMultiply;
        case SDL_SCANCODE_KP_MINUS: return Key::NumpadMinus;
        case SDL_SCANCODE_KP_PLUS: return Key::NumpadPlus;
        case SDL_SCANCODE_KP_ENTER: return Key::NumpadEnter;
        case SDL_SCANCODE_KP_0: return Key::Numpad0;
        case SDL_SCANCODE_KP_PERIOD: return Key::NumpadPeriod;
        case SDL_SCANCODE_APPLICATION: return Key::ContextMenu;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        // The Windows, Command or Super key, depending on the keyboard.
        case SDL_SCANCODE_LGUI: return Key::LeftMeta;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_RGUI: return Key::RightMeta;
        // Keyboard::Get reads None as a key that is never pressed, so an unlisted key has no
        // effect there.
        default: return Key::None;
    }
}

// Spelled out case by case because the orders differ: SDL counts left, middle, right, then X1 and
// X2, while MouseButton has Right before Middle and Forward before Back. A cast would swap
// buttons.
std::optional<input::MouseButton> MouseButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return input::MouseButton::Left;
        case SDL_BUTTON_RIGHT: return input::MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return input::MouseButton::Middle;
        case SDL_BUTTON_X1: return input::MouseButton::Back;
        case SDL_BUTTON_X2: return input::MouseButton::Forward;
        default: return std::nullopt;
    }
}

// The triggers are missing here because SDL reports them as axes; their GamepadButton entries are
// derived from the axis value. Buttons beyond the standard set, such as paddles, give an empty
// optional.
std::optional<GamepadButton> GamepadButtonFromSdl(Uint8 button) {
    // The hint that keeps these positional is set when the desktop starts: A is always the bottom one.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

std::optional<GamepadAxis> GamepadAxisFromSdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

// The family picks the printed labels and leaves the button mapping alone. A type not listed
// becomes Generic, which FaceButtonLabel labels like an Xbox pad.
input::GamepadFamily FamilyFromSdl(SDL_GameControllerType type) {
    switch (type) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_XBOXONE: return input::GamepadFamily::Xbox;
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5: return input::GamepadFamily::DualShock;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return input::GamepadFamily::Switch;
        default: return input::GamepadFamily::Generic;
    }
}

// Scales one reading without a dead zone, since that needs both axes of a stick and is applied
// later in ApplyStickDeadZone. A trigger at 16384 gives just over 0.5 and so reaches
// TriggerPressPoint, while 16383 falls just short.
float AxisValueFromSdl(GamepadAxis axis, Sint16 value) {
    // Sint16 reaches one step further down than up: -32768 / 32767 is slightly below -1, so it is
    // clamped. Clamping before the sign flip below also keeps a stick pushed fully up at exactly
    // 1.
    float v = std::max(-1.0f, float(value) / 32767.0f);
    // The machine counts stick y downward; the game counts it upward.
    if (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY) return -v;
    // A trigger rests at 0, so a negative reading counts as released.
    if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) return std::max(0.0f, v);
    return v;
}

}  // namespace qz::engine::desktop
