/*
 * Derives what the game reads from a pad's raw state: stick vectors, face button labels and the
 * d-pad vector. Nothing is cached, so results follow the axes and buttons as they stand at the
 * call.
 */
#include "engine/input/Gamepad.h"

#include <algorithm>
#include <cmath>

namespace qz::engine::input {

Vec2 ApplyStickDeadZone(Vec2 raw) {
    float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    if (!(length > StickDeadZone)) return {0, 0};  // also catches NaN from a broken report
    // A push of 0.5625 gives (0.5625 - 0.125) / 0.875 = 0.5. The cap matters on diagonals: raw (1,
    // 1) has length 1.41 and comes out as about (0.71, 0.71).
    float scaled = std::min(1.0f, (length - StickDeadZone) / (1.0f - StickDeadZone));
    return raw * (scaled / length);
}

std::string_view FaceButtonLabel(GamepadFamily family, GamepadButton button) {
    // South, East, West, North
    static constexpr std::string_view Xbox[] = {"A", "B", "X", "Y"};
    static constexpr std::string_view DualShock[] = {"Cross", "Circle", "Square", "Triangle"};
    static constexpr std::string_view Switch[] = {"B", "A", "Y", "X"};
    // The tables rely on South, East, West and North being the first four enumerators, 0 to 3.
    auto index = static_cast<size_t>(button);
    if (index > static_cast<size_t>(GamepadButton::North)) return {};
    switch (family) {
        case GamepadFamily::DualShock: return DualShock[index];
        case GamepadFamily::Switch: return Switch[index];
        case GamepadFamily::Xbox:
        case GamepadFamily::Generic: break;
    }
    return Xbox[index];
}

Vec2 Gamepad::Dpad() const {
    auto axis = [&](GamepadButton negative, GamepadButton positive) {
        return (Button(positive).IsPressed() ? 1.0f : 0.0f) - (Button(negative).IsPressed() ? 1.0f : 0.0f);
    };
    return {axis(GamepadButton::DpadLeft, GamepadButton::DpadRight),
            axis(GamepadButton::DpadDown, GamepadButton::DpadUp)};
}

}  // namespace qz::engine::input
