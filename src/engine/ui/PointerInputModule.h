// The default input module: the first touch, else the mouse's three buttons and its wheel, drive the
// pointers; the arrow keys, WASD, a pad's stick and cross move the selection, Enter, Space and the pad's
// south button submit, Escape and its east button cancel. Holding a direction moves once, again after
// half a second and then ten times a second. Every read goes through a virtual call, so that a game can
// feed it from elsewhere (its own logical buttons, a test's script).
#pragma once

#include "engine/core/Event.h"
#include "engine/input/Devices.h"
#include "engine/ui/EventSystem.h"

namespace qz::engine {

class PointerInputModule : public InputModule {
public:
    float inputActionsPerSecond = 10;  // the repeat rate of a held direction
    float repeatDelay = 0.5f;          // seconds before a held direction repeats
    float moveDeadZone = 0.6f;         // how far an axis must lean to count as a direction
    // Scene data may ask for the module to run on any device; it runs whenever it is the event
    // system's first enabled module, so this only keeps what was asked.
    bool forceModuleActive = false;

    // Every release of a pointer, with the object under it, before the release reaches anything.
    Event<Object*> onClick;

    void Process(EventSystem& events) override;

    // A key that another control has taken for itself, such as a trigger played on the keyboard: while
    // taken it neither submits, cancels nor moves the selection. Each take is given back once.
    static void TakeKey(input::Key key);
    static void GiveBackKey(input::Key key);
    static bool KeyTaken(input::Key key);

protected:
    // Where input comes from; by default the engine's devices.
    virtual bool HasFocus() const;
    virtual const input::Mouse& GetMouse() const;
    virtual const input::TouchScreen& GetTouchScreen() const;
    // "Horizontal" and "Vertical": -1 to 1, right and up positive.
    virtual float GetAxis(bool vertical) const;
    // Whether a button of that axis went down this frame, and which way (-1, 0 or 1).
    virtual int AxisPressedThisFrame(bool vertical) const;
    virtual bool SubmitPressed() const;
    virtual bool CancelPressed() const;
    virtual double UnscaledTime() const;

    // The raw move vector: the axes, snapped to whole steps in the frame their button goes down.
    Vec2 RawMoveVector() const;

private:
    void ProcessTouch(EventSystem& events);
    void ProcessMouse(EventSystem& events);
    void Release(EventSystem& events, PointerSample sample);
    bool SendMove(EventSystem& events);

    bool wasFocused = true;
    bool touchHeld = false;
    bool activated = false;
    std::array<bool, 3> mouseHeld{};
    double previousActionTime = -1e9;
    Vec2 lastMoveVector{0.0f};
    int consecutiveMoves = 0;
};

}  // namespace qz::engine
