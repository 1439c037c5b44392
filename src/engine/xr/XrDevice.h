// What a headset and its two hand controllers report, one frame at a time, and the driver interface
// that produces it. Three drivers stand behind it: the headset runtime, a simulator that plays the same
// game in a window with mouse and keyboard, and a scripted one for tests and the tour.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/ButtonState.h"
#include "engine/render/RenderTarget.h"

namespace qz::engine::xr {

enum class Hand { Left, Right };
inline constexpr int HandCount = 2;

// A pose in the tracking space (metres, our left-handed axes), relative to the rig's origin.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation = Math::Identity;
};

struct HeadState {
    bool tracked = false;
    Pose pose;
};

struct HandState {
    bool tracked = false;         // the runtime knows where it is now
    bool valid = false;           // a pose is known (perhaps from before tracking was lost)
    Pose pose;                    // where the hand holds the controller
    bool aimValid = false;        // the driver knows a pointing pose apart from the grip
    Pose aim;                     // the controller's pointing ray: origin, and forward along +z
    Vec3 velocity{0.0f};          // metres per second, tracking space
    Vec3 angularVelocity{0.0f};   // radians per second about each axis, tracking space (an axial vector)
    float grip = 0, trigger = 0;  // 0..1
    Vec2 stick{0.0f};
    input::ButtonState gripButton, triggerButton, primaryButton, secondaryButton, menuButton, stickButton;
};

// One eye's view for this frame: where it is, how wide it sees, and the image to draw into.
struct EyeView {
    Pose pose;  // tracking space
    float tanLeft = -1, tanRight = 1, tanDown = -1, tanUp = 1;
    RenderTarget target;
    IVec2 size{0, 0};
};

// The state of one frame, as the driver delivers it.
struct XrFrame {
    bool shouldRender = false;  // the runtime wants images this frame
    HeadState head;
    std::array<HandState, HandCount> hands;
    std::vector<EyeView> eyes;
};

enum class SessionState { Idle, Ready, Visible, Focused, Stopping, Exiting };

class XrDriver {
public:
    virtual ~XrDriver() = default;
    virtual std::string Name() const = 0;
    // The headset's own name ("" when unknown).
    virtual std::string DeviceName() const = 0;
    // Reads the runtime's events and the poses and buttons for the coming frame. False once the
    // session has ended for good (the runtime or the player quit).
    virtual bool BeginFrame(XrFrame& frame) = 0;
    // Hands the drawn eye images back.
    virtual void EndFrame() = 0;
    virtual void Haptic(Hand hand, float amplitude, float seconds) = 0;
    virtual SessionState State() const = 0;
    // Makes where the head is now the origin of the seated space (the runtime may do it itself; either
    // way the system raises OriginChanged).
    virtual void Recenter() = 0;
};

}  // namespace qz::engine::xr
