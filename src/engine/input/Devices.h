// What the devices read as during one frame. Positions are in pixels of the drawable area from its
// bottom-left corner, y up; movement and scrolling are what happened since the previous frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/ButtonState.h"
#include "engine/input/Key.h"

namespace qz::engine::input {

enum class MouseButton : uint8_t { Left, Right, Middle, Forward, Back, Count };
inline constexpr int MouseButtonCount = static_cast<int>(MouseButton::Count);

struct Mouse {
    bool present = false;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};   // pixels moved since last frame; also while the pointer is locked
    Vec2 scroll{0, 0};  // wheel steps since last frame; +y away from the player, +x to the right
    std::array<ButtonState, MouseButtonCount> buttons{};

    const ButtonState& Button(MouseButton button) const { return buttons[static_cast<int>(button)]; }
};

struct Keyboard {
    bool present = false;
    std::array<ButtonState, KeyCount> keys{};

    // Key::None and out-of-range values read as a key that is never pressed.
    const ButtonState& Get(Key key) const {
        auto index = static_cast<size_t>(key);
        return index > 0 && index < keys.size() ? keys[index] : keys[0];
    }
    bool AnyPressedThisFrame() const;
};

enum class TouchPhase : uint8_t { Began, Moved, Ended };

// A touch screen. The primary touch is the one that began while no other was down; it stays primary
// until it ends, and it is what stands in for the first mouse button.
struct TouchScreen {
    bool present = false;
    ButtonState primary;  // the primary touch as a button
    Vec2 primaryPosition{0, 0};
    Vec2 primaryDelta{0, 0};
    ButtonState any;  // held while any finger is down
    int activeCount = 0;
    int beganThisFrame = 0;  // fingers that touched down since last frame
    int endedThisFrame = 0;  // and that lifted
};

// The mouse and the touch screen as one pointer: the primary touch while one is down or has just
// lifted, else the mouse. Its button is the left mouse button or the primary touch.
struct Pointer {
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    ButtonState button;
    bool isTouch = false;
};

}  // namespace qz::engine::input
