// The devices and actions of one game, as of the current frame. Reports come in through the
// InputEvents entry points at any time; BeginFrame, called by the frame loop before anything reads
// input, makes them visible. Within a frame every reader sees the same state and the same edges.
//
// The game also asks things of the platform here (hide or lock the pointer, start text entry); the
// platform reads those requests each frame and carries them out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Devices.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputEvents.h"

namespace qz::engine::input {

// Text being composed in an input method, shown by the game where the player types.
struct Composition {
    std::string text;  // empty when nothing is being composed
    int cursor = 0;
    int selectionLength = 0;
};

// Where the text being typed sits on screen (pixels from the bottom left), so that an input method
// can put its candidate list beside it.
struct TextInputArea {
    Vec2 position{0, 0};
    Vec2 size{0, 0};
};

class InputSystem final : public InputEvents {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The process's input, which the desktop feeds and the game reads. From the first call on, the
    // frame loop begins its frames on it.
    static InputSystem& Main();

    // Makes the reports since the last call the state of a new frame, then updates the actions and
    // raises their events.
    void BeginFrame();
    uint64_t Frame() const { return frame; }

    const Mouse& GetMouse() const { return mouse; }
    const Keyboard& GetKeyboard() const { return keyboard; }
    const TouchScreen& GetTouchScreen() const { return touch; }
    const Pointer& GetPointer() const { return pointer; }
    // Connected pads, oldest connection first.
    std::vector<const Gamepad*> Gamepads() const;
    // The pad used most recently (a button, a trigger past its press point, a stick past its dead zone),
    // else the one connected last; nothing without a pad. The second form looks only at one family.
    const Gamepad* CurrentGamepad() const;
    const Gamepad* CurrentGamepad(GamepadFamily family) const;
    bool HasFocus() const { return focused; }

    // Text committed since the last frame, and the composition as it stands.
    const std::string& TextThisFrame() const { return text; }
    const Composition& CurrentComposition() const { return composition; }

    // Requests to the platform.
    void SetPointerVisible(bool visible) { pointerVisible = visible; }
    bool PointerVisible() const { return pointerVisible; }
    // A locked pointer stays put and hidden; the mouse still reports movement.
    void SetPointerLocked(bool locked) { pointerLocked = locked; }
    bool PointerLocked() const { return pointerLocked; }
    void StartTextInput(TextInputArea area);
    void StopTextInput();
    const std::optional<TextInputArea>& TextInput() const { return textInput; }

    // Actions live as long as the input system; names are unique (adding a name again returns the
    // existing action). New actions start enabled with no bindings.
    InputAction& AddAction(std::string_view name);
    InputAction* FindAction(std::string_view name);

    // Device reports.
    void DeviceConnected(Device device, bool connected) override;
    void MouseMoved(Vec2 position, Vec2 delta) override;
    void MouseButtonChanged(MouseButton button, bool down) override;
    void MouseScrolled(Vec2 steps) override;
    void KeyChanged(Key key, bool down) override;
    void TextEntered(std::string_view text) override;
    void TextComposing(std::string_view text, int cursor, int selectionLength) override;
    void TouchChanged(int64_t finger, TouchPhase phase, Vec2 position) override;
    void GamepadConnected(int id, std::string_view name, GamepadFamily family) override;
    void GamepadDisconnected(int id) override;
    void GamepadButtonChanged(int id, GamepadButton button, bool down) override;
    void GamepadAxisMoved(int id, GamepadAxis axis, float value) override;
    void FocusChanged(bool focused) override;

private:
    struct PadRecord {
        Gamepad pad;
        std::array<float, GamepadAxisCount> reportedAxes{};
        bool visible = false;       // shown from the frame after it was connected
        bool disconnected = false;  // gone from the next frame on
        uint64_t lastUsed = 0;      // ordering for CurrentGamepad
    };

    PadRecord* FindPad(int id);
    void ReleaseEverything();

    uint64_t frame = 0;
    uint64_t useCounter = 0;
    Mouse mouse;
    Keyboard keyboard;
    TouchScreen touch;
    Pointer pointer;
    bool focused = true;

    // Reports waiting for the next frame.
    std::optional<bool> reportedMouse, reportedKeyboard, reportedTouch;
    Vec2 reportedPosition{0, 0};
    Vec2 reportedDelta{0, 0};
    Vec2 reportedScroll{0, 0};
    std::array<bool, MouseButtonCount> pressOutsideArea{};
    std::string reportedText;
    Composition reportedComposition;
    bool reportedFocus = true;
    std::optional<int64_t> primaryFinger;
    Vec2 reportedTouchPosition{0, 0};
    Vec2 reportedTouchDelta{0, 0};
    int reportedTouchCount = 0;
    int reportedTouchesBegan = 0, reportedTouchesEnded = 0;
    std::vector<int64_t> fingersDown;

    std::vector<std::unique_ptr<PadRecord>> pads;

    std::string text;
    Composition composition;

    bool pointerVisible = true;
    bool pointerLocked = false;
    std::optional<TextInputArea> textInput;

    std::deque<InputAction> actions;
};

}  // namespace qz::engine::input
