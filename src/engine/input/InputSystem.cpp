/*
 * Gathers device reports between frames and publishes them as one snapshot per frame. The report
 * methods store positions, sums and flags in the reported fields and pass button changes to
 * ButtonState::Report; BeginFrame then moves them into the devices that the game reads. Its order
 * matters: devices first, then the pointer derived from mouse and touch, then pads, and last the
 * actions, which read the devices. Pads live in records of their own, which appear and disappear
 * only in BeginFrame.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ScreenArea.h"
#include "engine/scene/Scene.h"

namespace qz::engine::input {
namespace {

bool IsStickAxis(GamepadAxis axis) {
    return axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY || axis == GamepadAxis::RightX ||
           axis == GamepadAxis::RightY;
}

}  // namespace

bool Keyboard::AnyPressedThisFrame() const {
    // Starts at index 1 because index 0 is Key::None, which KeyChanged never reports.
    return std::any_of(keys.begin() + 1, keys.end(),
                       [](const ButtonState& k) { return k.WasPressedThisFrame(); });
}

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

InputSystem& InputSystem::Main() {
    static InputSystem instance;
    // Before anything else in the frame reads input.
    static const int hook = FrameLoop::AddHook(FrameLoop::Phase::Input, [] { instance.BeginFrame(); }, -1000);
    (void)hook;
    return instance;
}

// State that lasts, such as positions and the touch count, is copied. What belongs to a single
// frame, such as movement, scrolling, committed text and touch counts begun or ended, is exchanged
// for an empty value, so it is delivered once.
void InputSystem::BeginFrame() {
    ++frame;

    if (reportedMouse) mouse.present = *std::exchange(reportedMouse, std::nullopt);
    if (reportedKeyboard) keyboard.present = *std::exchange(reportedKeyboard, std::nullopt);
    if (reportedTouch) touch.present = *std::exchange(reportedTouch, std::nullopt);
    focused = reportedFocus;

    mouse.position = reportedPosition;
    mouse.delta = std::exchange(reportedDelta, Vec2{0, 0});
    mouse.scroll = std::exchange(reportedScroll, Vec2{0, 0});
    for (auto& button : mouse.buttons) button.BeginFrame();
    for (auto& key : keyboard.keys) key.BeginFrame();

    touch.primary.BeginFrame();
    touch.any.BeginFrame();
    touch.primaryPosition = reportedTouchPosition;
    touch.primaryDelta = std::exchange(reportedTouchDelta, Vec2{0, 0});
    touch.activeCount = reportedTouchCount;
    touch.beganThisFrame = std::exchange(reportedTouchesBegan, 0);
    touch.endedThisFrame = std::exchange(reportedTouchesEnded, 0);

    // Both sources already show every change for a frame, so the pointer's button loses none.
    const ButtonState& left = mouse.Button(MouseButton::Left);
    pointer.button.Report(left.IsPressed() || touch.primary.IsPressed());
    pointer.button.BeginFrame();
    const ButtonState& primary = touch.primary;
    // With a mouse present, touch takes over the pointer only while the primary finger is down or
    // in the frame of its press or release. The release frame is included so that the pointer's
    // button is let go where the finger was, not at the mouse.
    pointer.isTouch = touch.present && (!mouse.present || primary.IsPressed() ||
                                        primary.WasPressedThisFrame() || primary.WasReleasedThisFrame());
    pointer.position = pointer.isTouch ? touch.primaryPosition : mouse.position;
    pointer.delta = pointer.isTouch ? (primary.IsPressed() ? touch.primaryDelta : Vec2{0, 0}) : mouse.delta;

    text = std::exchange(reportedText, {});
    composition = reportedComposition;

    // Erasing comes before the loop that shows new pads, so a pad connected and disconnected
    // between two frames is never seen. Pointers from Gamepads or CurrentGamepad to a disconnected
    // pad end here.
    std::erase_if(pads, [](const auto& record) { return record->disconnected; });
    for (auto& record : pads) {
        record->visible = true;
        Gamepad& pad = record->pad;
        pad.rawAxes = record->reportedAxes;
        bool used = false;
        for (auto& button : pad.buttons) {
            button.BeginFrame();
            used |= button.WasPressedThisFrame();
        }
        // A stick held off centre counts as use in every frame, a button only in the frame of its
        // press. The sticks are read after rawAxes is refreshed above.
        used |= pad.LeftStick() != Vec2{0, 0} || pad.RightStick() != Vec2{0, 0};
        if (used) record->lastUsed = ++useCounter;
    }

    // Handlers may add actions: the deque keeps their addresses, and new ones wait for the next frame.
    size_t count = actions.size();
    // Updating and raising are separate passes, so a handler sees the other actions' values for
    // this frame, not a mix of old and new. An action disabled by an earlier handler is not
    // raised.
    for (size_t i = 0; i < count; ++i) actions[i].Update();
    for (size_t i = 0; i < count; ++i) actions[i].RaiseIfPerformed();
}

std::vector<const Gamepad*> InputSystem::Gamepads() const {
    std::vector<const Gamepad*> result;
    for (const auto& record : pads) {
        if (record->visible) result.push_back(&record->pad);
    }
    return result;
}

// Connecting also takes a number from useCounter. If pad A was last used at 7 and pad B connects
// at 8, B is current until A is used again and gets 9.
const Gamepad* InputSystem::CurrentGamepad() const {
    const PadRecord* best = nullptr;
    for (const auto& record : pads) {
        if (record->visible && (!best || record->lastUsed >= best->lastUsed)) best = record.get();
    }
    return best ? &best->pad : nullptr;
}

const Gamepad* InputSystem::CurrentGamepad(GamepadFamily family) const {
    const PadRecord* best = nullptr;
    for (const auto& record : pads) {
        if (record->visible && record->pad.family == family && (!best || record->lastUsed >= best->lastUsed))
            best = record.get();
    }
    return best ? &best->pad : nullptr;
}

void InputSystem::StartTextInput(TextInputArea area) {
    textInput = area;
}

// Only the reported composition is cleared here; the one the game reads stays until the next
// BeginFrame. Text already committed is still delivered.
void InputSystem::StopTextInput() {
    textInput.reset();
    reportedComposition = {};
}

InputAction& InputSystem::AddAction(std::string_view name) {
    // An existing action is returned as it is, with its bindings and enabled state.
    if (InputAction* existing = FindAction(name)) return *existing;
    return actions.emplace_back(*this, std::string(name));
}

InputAction* InputSystem::FindAction(std::string_view name) {
    for (auto& action : actions) {
        if (action.Name() == name) return &action;
    }
    return nullptr;
}

// Skips disconnected records, so an id reused before the next frame gets a fresh record while the
// old one waits to be erased.
InputSystem::PadRecord* InputSystem::FindPad(int id) {
    for (auto& record : pads) {
        if (record->pad.id == id && !record->disconnected) return record.get();
    }
    return nullptr;
}

void InputSystem::DeviceConnected(Device device, bool connected) {
    switch (device) {
        case Device::Mouse: reportedMouse = connected; break;
        case Device::Keyboard: reportedKeyboard = connected; break;
        case Device::TouchScreen: reportedTouch = connected; break;
    }
}

// Movements add up while the position is replaced: deltas (3, 0) and (-1, 2) within one frame give
// (2, 2).
void InputSystem::MouseMoved(Vec2 position, Vec2 delta) {
    reportedPosition = position;
    reportedDelta += delta;
}

void InputSystem::MouseButtonChanged(MouseButton button, bool down) {
    auto index = static_cast<size_t>(button);
    if (index >= mouse.buttons.size()) return;
    // A press that begins outside the screen's area (on the bars beside a layout of fixed shape)
    // reaches nothing, and nor does its release.
    if (down && !ScreenArea::Contains(reportedPosition)) {
        pressOutsideArea[index] = true;
        return;
    }
    // Swallows the one release that belongs to a press outside the area and clears the mark. A
    // press that began inside is released wherever the pointer is by then.
    if (!down && std::exchange(pressOutsideArea[index], false)) return;
    mouse.buttons[index].Report(down);
}

void InputSystem::MouseScrolled(Vec2 steps) {
    reportedScroll += steps;
}

void InputSystem::KeyChanged(Key key, bool down) {
    auto index = static_cast<size_t>(key);
    if (index > 0 && index < keyboard.keys.size()) keyboard.keys[index].Report(down);
}

void InputSystem::TextEntered(std::string_view committed) {
    reportedText += committed;
    reportedComposition = {};
}

void InputSystem::TextComposing(std::string_view composing, int cursor, int selectionLength) {
    reportedComposition = {std::string(composing), std::max(0, cursor), std::max(0, selectionLength)};
}

// The primary finger is the one that lands when no other is down, and the role is not handed on.
// If fingers 1 and 2 are down and 1 lifts, primary is released while any stays pressed; a new
// finger becomes primary only after 2 has lifted too.
void InputSystem::TouchChanged(int64_t finger, TouchPhase phase, Vec2 position) {
    reportedTouch = true;
    auto down = std::find(fingersDown.begin(), fingersDown.end(), finger);
    switch (phase) {
        case TouchPhase::Began:
            if (down != fingersDown.end()) break;        // a repeated report
            if (!ScreenArea::Contains(position)) break;  // on a bar: never pressed, never let go
            if (fingersDown.empty()) {
                primaryFinger = finger;
                // Sets the starting point for later movement, so the jump from the previous touch
                // does not enter the delta.
                reportedTouchPosition = position;
                touch.primary.Report(true);
            }
            fingersDown.push_back(finger);
            ++reportedTouchesBegan;
            break;
        case TouchPhase::Moved:
            if (primaryFinger == finger) {
                reportedTouchDelta += position - reportedTouchPosition;
                reportedTouchPosition = position;
            }
            break;
        case TouchPhase::Ended:
            // A finger that began on a bar was never added, so its end is ignored here.
            if (down == fingersDown.end()) break;
            fingersDown.erase(down);
            ++reportedTouchesEnded;
            if (primaryFinger == finger) {
                reportedTouchDelta += position - reportedTouchPosition;
                reportedTouchPosition = position;
                touch.primary.Report(false);
                primaryFinger.reset();
            }
            break;
    }
    reportedTouchCount = static_cast<int>(fingersDown.size());
    touch.any.Report(!fingersDown.empty());
}

void InputSystem::GamepadConnected(int id, std::string_view name, GamepadFamily family) {
    // A second report for a connected id only renames the pad and keeps its buttons and axes.
    if (PadRecord* existing = FindPad(id)) {
        existing->pad.name = name;
        existing->pad.family = family;
        return;
    }
    auto record = std::make_unique<PadRecord>();
    record->pad.id = id;
    record->pad.name = name;
    record->pad.family = family;
    record->lastUsed = ++useCounter;
    pads.push_back(std::move(record));
}

// Only marks the record. The pad stays readable for the rest of the frame, and later reports for
// this id no longer reach it.
void InputSystem::GamepadDisconnected(int id) {
    if (PadRecord* record = FindPad(id)) record->disconnected = true;
}

void InputSystem::GamepadButtonChanged(int id, GamepadButton button, bool down) {
    PadRecord* record = FindPad(id);
    auto index = static_cast<size_t>(button);
    if (record && index < record->pad.buttons.size()) record->pad.buttons[index].Report(down);
}

void InputSystem::GamepadAxisMoved(int id, GamepadAxis axis, float value) {
    PadRecord* record = FindPad(id);
    auto index = static_cast<size_t>(axis);
    if (!record || index >= record->reportedAxes.size()) return;
    // std::clamp would let NaN through, since comparisons with it are false. After this, a stick
    // at 1.3 becomes 1 and a trigger at -0.2 becomes 0.
    if (std::isnan(value)) value = 0;
    value = IsStickAxis(axis) ? std::clamp(value, -1.0f, 1.0f) : std::clamp(value, 0.0f, 1.0f);
    record->reportedAxes[index] = value;
    // Triggers are also buttons. Decided per report, so that a pull shorter than a frame still counts.
    if (axis == GamepadAxis::LeftTrigger)
        record->pad.buttons[static_cast<int>(GamepadButton::LeftTrigger)].Report(value >= TriggerPressPoint);
    if (axis == GamepadAxis::RightTrigger)
        record->pad.buttons[static_cast<int>(GamepadButton::RightTrigger)].Report(value >= TriggerPressPoint);
}

void InputSystem::FocusChanged(bool nowFocused) {
    reportedFocus = nowFocused;
    // Whatever is let go while another window has the focus is never reported here: let it go now,
    // or a key held while switching away would stay down for good.
    if (!nowFocused) ReleaseEverything();
}

void InputSystem::ReleaseEverything() {
    for (auto& button : mouse.buttons) button.Report(false);
    // A mark left from a press whose release went to another window would otherwise swallow the
    // release of a later press inside the area.
    pressOutsideArea.fill(false);
    for (auto& key : keyboard.keys) key.Report(false);
    for (auto& record : pads) {
        for (auto& button : record->pad.buttons) button.Report(false);
    }
}

}  // namespace qz::engine::input
