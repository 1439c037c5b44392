/*
 * Looks up a button's action name in a switch; a value without a case, such as ZL, StickL or the
 * combination A | B, gets an empty name, so its IsBound() is false.
 */
#include "foundation/input/PadActionBindings.h"

namespace qz::input {

PadButtonBinding PadActionBindings::ForButton(ButtonID button) {
    switch (button) {
        case ButtonID::A: return {"A"};
        case ButtonID::B: return {"B"};
        case ButtonID::X: return {"X"};
        case ButtonID::Y: return {"Y"};
        case ButtonID::Left: return {"Left"};
        case ButtonID::Right: return {"Right"};
        case ButtonID::Up: return {"Up"};
        case ButtonID::Down: return {"Down"};
        case ButtonID::Plus: return {"Plus"};
        case ButtonID::Minus: return {"Minus"};
        case ButtonID::L: return {"L"};
        case ButtonID::R: return {"R"};
        default: return {};
    }
}

}  // namespace qz::input
