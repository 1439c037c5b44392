// A game pad as the game sees it in one frame. Face buttons are named by where they sit (South is the
// bottom one), since each family prints other labels on them; FaceButtonLabel gives the printed one.
// Sticks read -1..1 with y up and the dead zone taken out; triggers read 0..1 and count as pressed from
// the press point on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/ButtonState.h"

namespace qz::engine::input {

enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,
    Select,
    Start,
    Guide,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,   // from the trigger's axis, at TriggerPressPoint
    RightTrigger,  // likewise
    Count
};
inline constexpr int GamepadButtonCount = static_cast<int>(GamepadButton::Count);

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int GamepadAxisCount = static_cast<int>(GamepadAxis::Count);

// Which maker's pads a pad resembles: decides the labels of its face buttons.
enum class GamepadFamily : uint8_t { Generic, Xbox, DualShock, Switch };

// A stick closer to its centre than this reads as centred; beyond it the rest of the travel is
// stretched back to 0..1, so a small push still starts from zero.
inline constexpr float StickDeadZone = 0.125f;
// A trigger counts as a pressed button from this far down.
inline constexpr float TriggerPressPoint = 0.5f;

// The stick's raw position with the dead zone applied: a length of 0 up to StickDeadZone, then rising
// evenly to 1 at full travel, never more; the direction is kept.
Vec2 ApplyStickDeadZone(Vec2 raw);

// "A", "Cross", "B" and so on: the label that a family prints on a face button; an empty view for a
// button that is not a face button. Generic pads use the Xbox-style labels.
std::string_view FaceButtonLabel(GamepadFamily family, GamepadButton button);

struct Gamepad {
    int id = 0;  // the platform's id for this connection; a pad plugged in again gets a new one
    std::string name;
    GamepadFamily family = GamepadFamily::Generic;
    std::array<ButtonState, GamepadButtonCount> buttons{};
    std::array<float, GamepadAxisCount> rawAxes{};  // as reported: sticks -1..1 with y up, triggers 0..1

    const ButtonState& Button(GamepadButton button) const { return buttons[static_cast<int>(button)]; }
    float RawAxis(GamepadAxis axis) const { return rawAxes[static_cast<int>(axis)]; }
    Vec2 LeftStick() const {
        return ApplyStickDeadZone({RawAxis(GamepadAxis::LeftX), RawAxis(GamepadAxis::LeftY)});
    }
    Vec2 RightStick() const {
        return ApplyStickDeadZone({RawAxis(GamepadAxis::RightX), RawAxis(GamepadAxis::RightY)});
    }
    float LeftTrigger() const { return RawAxis(GamepadAxis::LeftTrigger); }
    float RightTrigger() const { return RawAxis(GamepadAxis::RightTrigger); }
    // The d-pad as a vector: each axis -1, 0 or 1 (both directions of one axis at once cancel).
    Vec2 Dpad() const;
};

}  // namespace qz::engine::input
