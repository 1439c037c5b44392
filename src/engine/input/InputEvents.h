// The one way device reports enter the engine: the desktop platform calls these for what the machine
// reports, and tests and the scripted player call the same entry points. Nothing here changes what the
// game reads until the next frame begins.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Devices.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace qz::engine::input {

enum class Device : uint8_t { Mouse, Keyboard, TouchScreen };

class InputEvents {
public:
    virtual ~InputEvents() = default;

    virtual void DeviceConnected(Device device, bool connected) = 0;
    // Where the pointer is (pixels from the bottom left, y up) and how far it moved (y up).
    virtual void MouseMoved(Vec2 position, Vec2 delta) = 0;
    virtual void MouseButtonChanged(MouseButton button, bool down) = 0;
    virtual void MouseScrolled(Vec2 steps) = 0;
    virtual void KeyChanged(Key key, bool down) = 0;
    // Text the player committed, in UTF-8: typed, or chosen from an input method.
    virtual void TextEntered(std::string_view text) = 0;
    // An input method's text still being composed, with the cursor and the length of its selection in
    // code points; an empty text ends the composition.
    virtual void TextComposing(std::string_view text, int cursor, int selectionLength) = 0;
    virtual void TouchChanged(int64_t finger, TouchPhase phase, Vec2 position) = 0;
    virtual void GamepadConnected(int id, std::string_view name, GamepadFamily family) = 0;
    virtual void GamepadDisconnected(int id) = 0;
    virtual void GamepadButtonChanged(int id, GamepadButton button, bool down) = 0;
    // Sticks -1..1 with y up, triggers 0..1. Values out of range are clamped.
    virtual void GamepadAxisMoved(int id, GamepadAxis axis, float value) = 0;
    virtual void FocusChanged(bool focused) = 0;
};

}  // namespace qz::engine::input
