// The logical buttons, hands, pad families and navigation modes that game code asks about, and the
// eight-way directions of menus and sticks.
#pragma once

#include <cstdint>

namespace qz::input {

// Bit values, fixed: saved key bindings and the tables of callers rely on them. A query takes exactly one
// member; a combination never reads as pressed.
enum class ButtonID : uint32_t {
    A = 1,
    B = 2,
    X = 4,
    Y = 8,
    StickL = 16,
    StickR = 32,
    L = 64,
    R = 128,
    ZL = 256,
    ZR = 512,
    Plus = 1024,
    Minus = 2048,
    Left = 4096,
    Up = 8192,
    Right = 16384,
    Down = 32768,
    LeftSL = 16777216,
    LeftSR = 33554432,
    RightSL = 67108864,
    RightSR = 134217728,
};

inline constexpr ButtonID operator|(ButtonID a, ButtonID b) {
    return static_cast<ButtonID>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

inline constexpr ButtonID AllButtonIDs[] = {
    ButtonID::A,      ButtonID::B,      ButtonID::X,      ButtonID::Y,       ButtonID::StickL,
    ButtonID::StickR, ButtonID::L,      ButtonID::R,      ButtonID::ZL,      ButtonID::ZR,
    ButtonID::Plus,   ButtonID::Minus,  ButtonID::Left,   ButtonID::Up,      ButtonID::Right,
    ButtonID::Down,   ButtonID::LeftSL, ButtonID::LeftSR, ButtonID::RightSL, ButtonID::RightSR,
};

// Selects a stick, and the side of a vibration.
enum class HandType { Left = 0, Right = 1 };

enum class InputType { Switch = 0, PS4 = 1, XBOX = 2, PC = 3 };

enum class NavigationInputMode { Pointer = 0, Controller = 1 };

enum class Dir8 {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpLeft = 4,
    UpRight = 5,
    DownLeft = 6,
    DownRight = 7,
    None = 8
};
enum class Dir4 { Up = 0, Down = 1, Left = 2, Right = 3, None = 4 };

}  // namespace qz::input
