/*
 * Turns touch, mouse, key and pad state into pointer, move, submit and cancel events for one event
 * system. Process takes either the touch or the mouse in a call, sends its buttons through
 * ProcessButton, and goes on to navigation only if something is selected. SendMove keeps a count,
 * a time and the last direction between calls, which is how a held direction repeats. The held
 * flag of the left mouse button also outlives the call, so that a loss of focus can end the press.
 */
#include "foundation/input/InputModule_Touch.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Graphic.h"
#include "foundation/input/InputDeviceState.h"

namespace qz::input {
namespace {

using engine::Vec2;
using engine::input::GamepadButton;
using engine::input::InputSystem;
using engine::input::Key;
using engine::input::MouseButton;

constexpr float MoveDeadZone = 0.6f;

// Only the longer axis is tested against the dead zone, and a tie goes to the vertical: (0.7,
// 0.65) gives Right, (0.7, 0.7) gives Up and (0.5, 0.5) gives None.
engine::MoveDirection DirectionOf(Vec2 v) {
    if (std::abs(v.x) > std::abs(v.y)) {
        if (v.x > MoveDeadZone) return engine::MoveDirection::Right;
        if (v.x < -MoveDeadZone) return engine::MoveDirection::Left;
    } else {
        if (v.y > MoveDeadZone) return engine::MoveDirection::Up;
        if (v.y < -MoveDeadZone) return engine::MoveDirection::Down;
    }
    return engine::MoveDirection::None;
}

bool KeyDown(std::initializer_list<Key> keys) {
    for (Key k : keys)
        if (InputDeviceState::GetKeyDown(k)) return true;
    return false;
}

bool PadDown(std::initializer_list<GamepadButton> buttons) {
    const auto* pad = InputSystem::Main().CurrentGamepad();
    if (!pad) return false;
    for (GamepadButton b : buttons)
        if (pad->Button(b).WasPressedThisFrame()) return true;
    return false;
}

}  // namespace

void InputModule_Touch::ProcessButton(engine::EventSystem& events, int pointerId, Vec2 position,
                                      const engine::input::ButtonState& state,
                                      engine::PointerEventData::Button button, Vec2 scroll) {
    // The hit is looked up and onClick raised before the release is processed, so handlers of the
    // release can't change which object is reported. A release over nothing raises null.
    if (state.WasReleasedThisFrame()) {
        std::vector<engine::UiHit> hits = events.RaycastAll(position);
        onClick.Raise(hits.empty() ? nullptr : &hits.front().graphic->GetObject());
    }
    events.ProcessPointer({.pointerId = pointerId,
                           .position = position,
                           .pressed = state.WasPressedThisFrame(),
                           .released = state.WasReleasedThisFrame(),
                           .held = state.IsPressed(),
                           .button = button,
                           .scroll = scroll});
}

void InputModule_Touch::Process(engine::EventSystem& events) {
    const InputSystem& input = InputSystem::Main();
    if (!input.HasFocus()) {
        // A drag under way when the window lost focus ends as a release.
        const auto& mouse = input.GetMouse();
        // Clearing the flag sends this release once, not on each call while the focus is away. The
        // return below also keeps navigation silent without focus.
        if (wasHeld[0]) {
            std::vector<engine::UiHit> hits = events.RaycastAll(mouse.position);
            onClick.Raise(hits.empty() ? nullptr : &hits.front().graphic->GetObject());
            events.ProcessPointer({.pointerId = -1, .position = mouse.position, .released = true});
            wasHeld[0] = false;
        }
        return;
    }
    const auto& touch = input.GetTouchScreen();
    // The release frame must count as touched although the finger is no longer pressed; otherwise
    // the release would never be sent and the mouse would take over at once.
    bool touched = touch.present && (touch.primary.IsPressed() || touch.primary.WasPressedThisFrame() ||
                                     touch.primary.WasReleasedThisFrame());
    if (touched) {
        ProcessButton(events, 0, touch.primaryPosition, touch.primary, engine::PointerEventData::Button::Left,
                      {});
        wasHeld[3] = touch.primary.IsPressed();
    } else if (input.GetMouse().present) {
        const auto& mouse = input.GetMouse();
        // The left button is sent even when idle because it carries the hover position and the
        // wheel. Right and middle follow only when active and with no scroll, so one turn of the
        // wheel is sent once.
        ProcessButton(events, -1, mouse.position, mouse.Button(MouseButton::Left),
                      engine::PointerEventData::Button::Left, mouse.scroll);
        wasHeld[0] = mouse.Button(MouseButton::Left).IsPressed();
        const auto& right = mouse.Button(MouseButton::Right);
        if (right.IsPressed() || right.WasPressedThisFrame() || right.WasReleasedThisFrame())
            ProcessButton(events, -2, mouse.position, right, engine::PointerEventData::Button::Right, {});
        const auto& middle = mouse.Button(MouseButton::Middle);
        if (middle.IsPressed() || middle.WasPressedThisFrame() || middle.WasReleasedThisFrame())
            ProcessButton(events, -3, mouse.position, middle, engine::PointerEventData::Button::Middle, {});
    }

    // Read after the pointer events, so a selection they changed already counts here.
    if (!events.Selected()) return;
    SendMove(events);
    if (KeyDown({Key::Enter, Key::NumpadEnter, Key::Space}) || PadDown({GamepadButton::South}))
        events.SendSubmit();
    if (KeyDown({Key::Escape}) || PadDown({GamepadButton::East})) events.SendCancel();
}

void InputModule_Touch::SendMove(engine::EventSystem& events) {
    Vec2 movement = InputDeviceState::ReadNavigationVector();
    // Back at the centre, the count starts over; the time of the last move stays and still limits
    // the next stick push.
    if (std::abs(movement.x) < 1e-4f && std::abs(movement.y) < 1e-4f) {
        consecutiveMoveCount = 0;
        return;
    }
    // An axis whose key or button went down this frame moves at once, at full length.
    bool axisDown = KeyDown({Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow, Key::A, Key::D,
                             Key::W, Key::S}) ||
                    PadDown({GamepadButton::DpadLeft, GamepadButton::DpadRight, GamepadButton::DpadUp,
                             GamepadButton::DpadDown});
    if (axisDown) {
        // A fresh press is stretched past the dead zone: (0.7, 0.7) becomes (1, 1), which
        // DirectionOf reads as Up.
        if (movement.x != 0) movement.x = movement.x > 0 ? 1.0f : -1.0f;
        if (movement.y != 0) movement.y = movement.y > 0 ? 1.0f : -1.0f;
    }
    float now = static_cast<float>(engine::Time::UnscaledSinceStart());
    // Positive when the two directions lie less than 90 degrees apart.
    bool similar = glm::dot(movement, lastMoveVector) > 0;
    bool allow = axisDown;
    // The second move of a held direction waits repeatDelay, later ones the shorter rate. With a
    // delay of 0.5 s and 10 actions per second, moves would come at about 0, 0.5, 0.6 and 0.7 s.
    if (!allow)
        allow = similar && consecutiveMoveCount == 1 ? now > prevActionTime + repeatDelay
                                                     : now > prevActionTime + 1.0f / inputActionsPerSecond;
    if (!allow) return;
    engine::MoveDirection direction = DirectionOf(movement);
    if (direction == engine::MoveDirection::None) {
        consecutiveMoveCount = 0;
        return;
    }
    events.SendMove(direction);
    // A turn sets the count to 1 after the increment, so the new direction waits the full delay
    // before it repeats.
    if (!similar) consecutiveMoveCount = 0;
    ++consecutiveMoveCount;
    prevActionTime = now;
    lastMoveVector = movement;
}

}  // namespace qz::input
