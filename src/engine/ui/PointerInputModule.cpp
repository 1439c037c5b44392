/*
 * Turns the current frame's input into pointer samples and navigation events for an EventSystem.
 * Process goes through focus, the first selection, the selected object's update, one pointer
 * source and then the move; submit and cancel are tried only when the move was not used. The held
 * flags remember between frames what is down, so that a loss of focus can still let it go. Every
 * release goes through Release, which raises onClick before the event system sees the sample.
 * Taken keys are counted in one table shared by all instances.
 */
#include "engine/ui/PointerInputModule.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Graphic.h"

namespace qz::engine {
namespace {

using input::GamepadButton;
using input::Key;

MoveDirection DirectionOf(Vec2 move, float deadZone) {
    if (glm::dot(move, move) < deadZone * deadZone) return MoveDirection::None;
    if (std::abs(move.x) > std::abs(move.y)) return move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

const input::Gamepad* Pad() {
    return input::InputSystem::Main().CurrentGamepad();
}

// Outstanding takes per key. A key with none has no entry, which is why KeyTaken need only ask
// whether the key is there.
std::map<Key, int>& TakenKeys() {
    static std::map<Key, int> taken;
    return taken;
}

// A key as the selection sees it: a taken key is never down.
bool Held(const input::Keyboard& keys, Key key) {
    return keys.Get(key).IsPressed() && !PointerInputModule::KeyTaken(key);
}
bool WentDown(const input::Keyboard& keys, Key key) {
    return keys.Get(key).WasPressedThisFrame() && !PointerInputModule::KeyTaken(key);
}

}  // namespace

void PointerInputModule::TakeKey(Key key) {
    ++TakenKeys()[key];
}

// Two takes need two returns before the key counts for the selection again. Giving back a key that
// is not taken changes nothing.
void PointerInputModule::GiveBackKey(Key key) {
    auto& taken = TakenKeys();
    if (auto at = taken.find(key); at != taken.end() && --at->second <= 0) taken.erase(at);
}

bool PointerInputModule::KeyTaken(Key key) {
    return TakenKeys().contains(key);
}

bool PointerInputModule::HasFocus() const {
    return input::InputSystem::Main().HasFocus();
}

const input::Mouse& PointerInputModule::GetMouse() const {
    return input::InputSystem::Main().GetMouse();
}

const input::TouchScreen& PointerInputModule::GetTouchScreen() const {
    return input::InputSystem::Main().GetTouchScreen();
}

// Keys, stick and cross are added before the clamp, so Up and W together give 1 rather than 2, and
// opposite keys cancel to 0.
float PointerInputModule::GetAxis(bool vertical) const {
    const input::Keyboard& keys = input::InputSystem::Main().GetKeyboard();
    float value = 0;
    auto held = [&](Key key) { return Held(keys, key) ? 1.0f : 0.0f; };
    if (vertical) {
        value += held(Key::UpArrow) + held(Key::W) - held(Key::DownArrow) - held(Key::S);
    } else {
        value += held(Key::RightArrow) + held(Key::D) - held(Key::LeftArrow) - held(Key::A);
    }
    if (const input::Gamepad* pad = Pad()) {
        Vec2 stick = pad->LeftStick();
        auto button = [&](GamepadButton b) { return pad->Button(b).IsPressed() ? 1.0f : 0.0f; };
        value += vertical ? stick.y + button(GamepadButton::DpadUp) - button(GamepadButton::DpadDown)
                          : stick.x + button(GamepadButton::DpadRight) - button(GamepadButton::DpadLeft);
    }
    return std::clamp(value, -1.0f, 1.0f);
}

// Sums like GetAxis, but over what went down in this frame, and without the stick. Opposite
// presses in the same frame cancel to 0.
int PointerInputModule::AxisPressedThisFrame(bool vertical) const {
    const input::Keyboard& keys = input::InputSystem::Main().GetKeyboard();
    auto down = [&](Key key) { return WentDown(keys, key) ? 1 : 0; };
    int direction = vertical ? down(Key::UpArrow) + down(Key::W) - down(Key::DownArrow) - down(Key::S)
                             : down(Key::RightArrow) + down(Key::D) - down(Key::LeftArrow) - down(Key::A);
    if (const input::Gamepad* pad = Pad()) {
        auto button = [&](GamepadButton b) { return pad->Button(b).WasPressedThisFrame() ? 1 : 0; };
        direction += vertical ? button(GamepadButton::DpadUp) - button(GamepadButton::DpadDown)
                              : button(GamepadButton::DpadRight) - button(GamepadButton::DpadLeft);
    }
    return direction > 0 ? 1 : direction < 0 ? -1 : 0;
}

bool PointerInputModule::SubmitPressed() const {
    const input::Keyboard& keys = input::InputSystem::Main().GetKeyboard();
    const input::Gamepad* pad = Pad();
    return WentDown(keys, Key::Enter) || WentDown(keys, Key::NumpadEnter) || WentDown(keys, Key::Space) ||
           (pad && pad->Button(GamepadButton::South).WasPressedThisFrame());
}

bool PointerInputModule::CancelPressed() const {
    const input::Gamepad* pad = Pad();
    return WentDown(input::InputSystem::Main().GetKeyboard(), Key::Escape) ||
           (pad && pad->Button(GamepadButton::East).WasPressedThisFrame());
}

double PointerInputModule::UnscaledTime() const {
    return Time::UnscaledSinceStart();
}

// A fresh press overrides the held sum on its axis: with Left held, pressing Right brings GetAxis
// to 0, but the step of 1 still makes this frame a move to the right.
Vec2 PointerInputModule::RawMoveVector() const {
    Vec2 move{GetAxis(false), GetAxis(true)};
    if (int x = AxisPressedThisFrame(false)) move.x = static_cast<float>(x);
    if (int y = AxisPressedThisFrame(true)) move.y = static_cast<float>(y);
    return move;
}

void PointerInputModule::Process(EventSystem& events) {
    if (!HasFocus()) {
        // Focus went away mid-press: what was held is let go where it is.
        if (wasFocused) {
            if (touchHeld)
                Release(events,
                        {.pointerId = 0, .position = GetTouchScreen().primaryPosition, .released = true});
            for (int b = 0; b < 3; ++b)
                if (mouseHeld[static_cast<size_t>(b)])
                    Release(events, {.pointerId = -1 - b,
                                     .position = GetMouse().position,
                                     .released = true,
                                     .button = static_cast<PointerEventData::Button>(b)});
            // Together with wasFocused turning false, this keeps later frames without focus from
            // sending the same releases again.
            touchHeld = false;
            mouseHeld = {};
        }
        wasFocused = false;
        return;
    }
    wasFocused = true;
    // Happens once, in the first focused frame, and leaves a selection made before then alone.
    if (!activated) {
        activated = true;
        if (!events.Selected() && events.firstSelected) events.SetSelected(events.firstSelected.Get());
    }

    // Goes first because its result decides whether navigation runs at all in this frame; the
    // pointers are processed either way.
    const bool usedByUpdate = events.SendUpdateSelected();
    const input::TouchScreen& touch = GetTouchScreen();
    // The frame of the release counts as touching as well. Without it a lifted finger would fall
    // through to the mouse, and its release would not be sent.
    const bool touching =
        touch.present && (touch.primary.IsPressed() || touch.primary.WasPressedThisFrame() ||
                          touch.primary.WasReleasedThisFrame());
    if (touching) {
        ProcessTouch(events);
    } else if (GetMouse().present) {
        ProcessMouse(events);
    }
    // SendMove also returns false while a held direction waits for its repeat, so submit and
    // cancel still work in the meantime.
    if (events.sendNavigationEvents && !usedByUpdate && !SendMove(events)) {
        if (SubmitPressed()) events.SendSubmit();
        if (CancelPressed()) events.SendCancel();
    }
}

void PointerInputModule::ProcessTouch(EventSystem& events) {
    const input::TouchScreen& touch = GetTouchScreen();
    PointerSample sample{.pointerId = 0,
                         .position = touch.primaryPosition,
                         .pressed = touch.primary.WasPressedThisFrame(),
                         .held = touch.primary.IsPressed()};
    if (touch.primary.WasReleasedThisFrame()) {
        sample.released = true;
        sample.held = false;
        // The release has to reach the event system before ForgetPointer drops pointer 0.
        Release(events, sample);
        events.ForgetPointer(0);  // a lifted finger hovers over nothing
        touchHeld = false;
        return;
    }
    events.ProcessPointer(sample);
    touchHeld = sample.held;
}

void PointerInputModule::ProcessMouse(EventSystem& events) {
    const input::Mouse& mouse = GetMouse();
    for (int b = 0; b < 3; ++b) {
        const input::ButtonState& state = mouse.buttons[static_cast<size_t>(b)];
        // The right and middle buttons only press and drag; hovering is the left one's.
        if (b > 0 && !state.IsPressed() && !state.WasPressedThisFrame() && !state.WasReleasedThisFrame())
            continue;
        // Buttons 0, 1 and 2 become pointers -1, -2 and -3, clear of the touch's 0. The wheel
        // travels with button 0 alone, or one notch could be delivered up to three times in a
        // frame.
        PointerSample sample{.pointerId = -1 - b,
                             .position = mouse.position,
                             .pressed = state.WasPressedThisFrame(),
                             .released = state.WasReleasedThisFrame(),
                             .held = state.IsPressed(),
                             .button = static_cast<PointerEventData::Button>(b),
                             .scroll = b == 0 ? mouse.scroll : Vec2(0.0f)};
        if (sample.released) {
            Release(events, sample);
        } else {
            events.ProcessPointer(sample);
        }
        mouseHeld[static_cast<size_t>(b)] = sample.held;
    }
}

// A sample that carries a ray is tested along it instead of at its screen position. onClick gets
// null when nothing is hit, and is raised for releases of all buttons, including those sent when
// focus is lost.
void PointerInputModule::Release(EventSystem& events, PointerSample sample) {
    std::vector<UiHit> hits =
        sample.ray ? events.RaycastAll(*sample.ray) : events.RaycastAll(sample.position);
    onClick.Raise(hits.empty() ? nullptr : &hits.front().graphic->GetObject());
    events.ProcessPointer(sample);
}

// Returns whether a move was sent and used. With the defaults, a direction held from 0 s moves at
// once (count 1), again just after 0.5 s (count 2), and from then on about every 0.1 s.
bool PointerInputModule::SendMove(EventSystem& events) {
    const double now = UnscaledTime();
    const Vec2 move = RawMoveVector();
    // Letting go resets the count but not previousActionTime, so a new press still waits until the
    // repeat interval since the last move has passed.
    if (std::abs(move.x) < 1e-6f && std::abs(move.y) < 1e-6f) {
        consecutiveMoves = 0;
        return false;
    }
    // Zero before the first move, so that one is never similar and takes the repeat rate branch,
    // which the far past previousActionTime lets through.
    const bool similar = glm::dot(move, lastMoveVector) > 0;
    // The second move the same way waits for the repeat delay; the rest, and turns of 90 degrees or
    // more, come at the repeat rate.
    if (similar && consecutiveMoves == 1) {
        if (now <= previousActionTime + repeatDelay) return false;
    } else if (now <= previousActionTime + 1.0 / std::max(inputActionsPerSecond, 1e-3f)) {
        // The floor under the rate avoids a division by zero; a rate of 0 then means 1000 seconds
        // between moves.
        return false;
    }
    MoveDirection direction = DirectionOf(move, moveDeadZone);
    if (direction == MoveDirection::None) {
        consecutiveMoves = 0;
        return false;
    }
    bool used = events.SendMove(direction);
    // A turn starts the count over, so the new direction stands at 1 below and waits the full
    // repeat delay before its second move.
    if (!similar) consecutiveMoves = 0;
    ++consecutiveMoves;
    previousActionTime = now;
    lastMoveVector = move;
    return used;
}

}  // namespace qz::engine
