// One button, key or other on/off control as the game sees it during a frame: held, pressed this frame,
// released this frame. Changes reported between frames are applied when the next frame begins, at most
// one per frame, so that every reader of a frame sees the same edges and a click shorter than a frame
// still shows: pressed (and held) in one frame, released in the next.
#pragma once

#include <cstdint>

namespace qz::engine::input {

class ButtonState {
public:
    bool IsPressed() const { return held; }
    bool WasPressedThisFrame() const { return pressed; }
    bool WasReleasedThisFrame() const { return released; }

    // The newest state reported, whether or not a frame has shown it yet.
    bool LatestReported() const { return (pendingChanges % 2 == 0) ? held : !held; }

    // A report from the device. A repeat of the latest state is ignored. A press and release that
    // arrive in the time of one frame wait their turn; beyond that, further pairs of changes within one
    // frame are merged, so a stuck queue can never delay the control by more than two frames.
    void Report(bool down) {
        if (down == LatestReported()) return;
        pendingChanges = pendingChanges >= 2 ? 1 : pendingChanges + 1;
    }

    // The start of a frame: last frame's edges go, and the oldest waiting change takes effect.
    void BeginFrame() {
        pressed = released = false;
        if (pendingChanges == 0) return;
        held = !held;
        (held ? pressed : released) = true;
        --pendingChanges;
    }

    // Lets go at once, with no edge: for a device that has gone or an action that is switched off.
    void Reset() { *this = {}; }

private:
    bool held = false;
    bool pressed = false;
    bool released = false;
    uint8_t pendingChanges = 0;  // reported changes not yet shown; they alternate, starting from !held
};

}  // namespace qz::engine::input
