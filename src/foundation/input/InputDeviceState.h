// Direct reads of the pointer, the mouse buttons and the keys, for the few places that need a device
// rather than a logical button. A touch stands in for the mouse: its primary finger is the pointer and
// the left button.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace qz::input {

class InputDeviceState {
public:
    using Key = engine::input::Key;

    // Screen pixels from the bottom left, z = 0: the primary touch while one is active (or there is no
    // mouse), else the mouse, else zero.
    static engine::Vec3 MousePosition();
    static engine::Vec2 MouseDelta();
    static engine::Vec2 LegacyScaledMouseDelta() { return MouseDelta() * 0.1f; }
    static engine::Vec2 MouseScrollDelta();
    static bool MousePresent();

    // Buttons 0 to 4: left, right, middle, forward, back. Button 0 counts the primary touch too.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(Key key);
    // Escape also reads as pressed in the frame after InjectEscapeDownNextFrame.
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // The same by the key's name in the older naming ("Return", "Alpha1", "LeftControl"); a name with no
    // key reads as never pressed.
    static bool GetKey(std::string_view legacyName) { return GetKey(FromLegacyName(legacyName)); }
    static bool GetKeyDown(std::string_view legacyName) { return GetKeyDown(FromLegacyName(legacyName)); }
    static bool GetKeyUp(std::string_view legacyName) { return GetKeyUp(FromLegacyName(legacyName)); }
    static Key FromLegacyName(std::string_view legacyName);

    // The platform's back button acts as Escape in the next frame.
    static void InjectEscapeDownNextFrame();

    // Any key, mouse button, touch or pad button (triggers aside) went down this frame.
    static bool AnyButtonDown();
    static bool HasTouchActivity();
    // The first pressed touch, else the mouse while its left button is held.
    static bool TryGetPrimaryPointerPosition(engine::Vec2& position);
    // Left stick or d-pad, whichever is longer; the arrow and WASD keys win when they give a direction.
    static engine::Vec2 ReadNavigationVector();

    static void Reset() { injectedEscapeDownFrame = -1; }

private:
    static inline long long injectedEscapeDownFrame = -1;
};

}  // namespace qz::input
