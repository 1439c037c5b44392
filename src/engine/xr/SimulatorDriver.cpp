#include "engine/xr/SimulatorDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::xr {
namespace {

void Press(input::ButtonState& button, bool down) {
    button.Report(down);
    button.BeginFrame();
}

}  // namespace

// Space is the trigger alone: a press of it must not also submit the button the ray pressed last.
SimulatorDriver::SimulatorDriver() {
    PointerInputModule::TakeKey(input::Key::Space);
}

SimulatorDriver::~SimulatorDriver() {
    PointerInputModule::GiveBackKey(input::Key::Space);
}

void SimulatorDriver::Recenter() {
    yaw = 0;
    pitch = 10;
}

bool SimulatorDriver::BeginFrame(XrFrame& frame) {
    const input::InputSystem& in = input::InputSystem::Main();
    const input::Mouse& mouse = in.GetMouse();
    const input::Keyboard& keys = in.GetKeyboard();
    float dt = std::max(Time::UnscaledDeltaTime(), 1e-4f);

    if (mouse.Button(input::MouseButton::Right).IsPressed()) {
        yaw += mouse.delta.x * 0.15f;
        pitch = std::clamp(pitch - mouse.delta.y * 0.15f, -80.0f, 85.0f);
    }
    if (keys.Get(input::Key::Tab).WasPressedThisFrame())
        active = active == Hand::Left ? Hand::Right : Hand::Left;
    reach = std::clamp(reach + mouse.scroll.y * 0.05f, NearestReach, FarthestReach);
    int a = static_cast<int>(active);
    if (keys.Get(input::Key::Q).IsPressed()) roll[a] += 220.0f * dt;
    if (keys.Get(input::Key::E).IsPressed()) roll[a] -= 220.0f * dt;
    roll[a] = std::clamp(roll[a], -200.0f, 200.0f);
    if (keys.Get(input::Key::R).WasPressedThisFrame()) XrSystem::Recenter();

    frame.shouldRender = false;  // the head camera draws to the window
    frame.head.tracked = true;
    frame.head.pose.position = {0, eyeHeight, 0};
    frame.head.pose.rotation = Math::Euler(pitch, yaw, 0);

    // The pointer's ray from the eyes, at the reach of the active hand's tool tips.
    IVec2 screen = RenderTarget::ScreenSize();
    Vec2 size = glm::max(Vec2(screen), Vec2(1.0f));
    Vec2 ndc = (mouse.position / size) * 2.0f - 1.0f;
    float tanHalf = std::tan(fieldOfView * 0.5f * Math::Deg2Rad);
    Vec3 local = Math::Normalized(Vec3(ndc.x * tanHalf * size.x / size.y, ndc.y * tanHalf, 1.0f));
    Vec3 aim = frame.head.pose.rotation * local;
    // The tips rest on what the pointer meets, within their reach.
    float tips = keys.Get(input::Key::F).IsPressed() ? NearestReach : reach;
    if (surfaceDistance && tips > NearestReach) {
        float surface = surfaceDistance(frame.head.pose.position, aim, tips);
        if (std::isfinite(surface)) tips = std::clamp(surface + surfaceDepth, NearestReach, tips);
    }

    // Page Up and Page Down push the active hand's thumbstick forward and back.
    const float push = (keys.Get(input::Key::PageUp).IsPressed() ? 1.0f : 0.0f) -
                       (keys.Get(input::Key::PageDown).IsPressed() ? 1.0f : 0.0f);

    for (int i = 0; i < HandCount; ++i) {
        HandState& hand = frame.hands[i];
        bool isActive = i == a;
        hand.tracked = hand.valid = true;
        if (isActive || !seen[i]) {
            const Vec3 up = frame.head.pose.rotation * Math::Up;
            const Vec3 resting = frame.head.pose.position +
                                 frame.head.pose.rotation * Vec3(i == 0 ? -0.18f : 0.18f, -0.3f, 0.3f);
            // The active hand's tips stand under the pointer. The hand is held low at its own side and
            // points its tool from there to the tips, so that the eyes see the tool from the side; were
            // it held on the pointer's ray, the tool would be seen end-on.
            const Vec3 target = isActive ? frame.head.pose.position + aim * tips : resting;
            const Vec3 shoulder = frame.head.pose.position +
                                  frame.head.pose.rotation * Vec3(i == 0 ? -0.18f : 0.18f, -0.3f, 0.0f);
            Vec3 along = isActive ? target - shoulder : aim;
            along = glm::length(along) > 0.05f ? Math::Normalized(along) : aim;
            hand.pose.rotation = Math::LookRotation(along, up) * Math::AngleAxis(roll[i], Math::Forward);
            hand.pose.position = target - hand.pose.rotation * Math::Forward * toolReach;
            // What the hand points at is what the pointer is on: the pointing ray runs from the eyes
            // through the pointer.
            if (isActive) hand.aim = {frame.head.pose.position, Math::LookRotation(aim, up)};
        }
        hand.aimValid = isActive;
        Vec3 moved = seen[i] ? hand.pose.position - lastPosition[i] : Vec3(0.0f);
        hand.velocity = moved / dt;
        Quat turn = hand.pose.rotation * Math::Inverse(lastRotation[i]);
        float angle = glm::angle(turn);
        if (angle > Math::Pi) angle -= 2 * Math::Pi;
        Vec3 axis = glm::axis(turn);
        hand.angularVelocity =
            seen[i] && std::isfinite(angle) && std::abs(angle) > 1e-6f ? axis * (angle / dt) : Vec3(0.0f);
        lastPosition[i] = hand.pose.position;
        lastRotation[i] = hand.pose.rotation;
        seen[i] = true;

        bool grip = isActive && mouse.Button(input::MouseButton::Left).IsPressed();
        bool trigger = isActive && keys.Get(input::Key::Space).IsPressed();
        hand.grip = grip ? 1.0f : 0.0f;
        hand.trigger = trigger ? 1.0f : 0.0f;
        Press(hand.gripButton, grip);
        Press(hand.triggerButton, trigger);
        Press(hand.primaryButton, isActive && keys.Get(input::Key::Digit1).IsPressed());
        Press(hand.secondaryButton, isActive && keys.Get(input::Key::Digit2).IsPressed());
        Press(hand.menuButton, keys.Get(input::Key::M).IsPressed() && i == 0);
        Press(hand.stickButton, false);
        hand.stick = {0, isActive ? push : 0.0f};
    }
    return true;
}

}  // namespace qz::engine::xr
