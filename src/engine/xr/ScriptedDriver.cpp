/*
 * Plays a headset from plain fields: each BeginFrame copies the poses, axes and buttons set by
 * code into the frame and, when rendering, adds two eye views. Haptic only records its pulses,
 * while Recenter rewrites the head and hand poses themselves, so later frames report the moved
 * values.
 */
#include "engine/xr/ScriptedDriver.h"

#include "engine/render/Texture.h"

namespace qz::engine::xr {

ScriptedDriver::ScriptedDriver(IVec2 eyeSize, float interpupillary) : eyeSize(eyeSize), ipd(interpupillary) {
    hands[0].pose.position = {-0.2f, -0.3f, 0.3f};
    hands[1].pose.position = {0.2f, -0.3f, 0.3f};
}

ScriptedDriver::~ScriptedDriver() = default;

bool ScriptedDriver::BeginFrame(XrFrame& frame) {
    if (ended) return false;
    frame.shouldRender = renderEyes && (state == SessionState::Visible || state == SessionState::Focused);
    frame.head.tracked = headTracked;
    // Without tracking the frame keeps the head pose it came in with. Hands do the same below,
    // though their buttons and axes are still reported.
    frame.head.pose = headTracked ? head : frame.head.pose;
    for (int i = 0; i < HandCount; ++i) {
        const HandInput& in = hands[i];
        HandState& out = frame.hands[i];
        out.tracked = in.tracked;
        if (in.tracked) {
            out.valid = true;
            out.pose = in.pose;
            out.velocity = in.velocity;
            out.angularVelocity = in.angularVelocity;
        }
        out.grip = in.grip;
        out.trigger = in.trigger;
        out.stick = in.stick;
        // Analogue values press at the engine's trigger point.
        auto set = [](input::ButtonState& button, bool down) {
            button.Report(down);
            button.BeginFrame();
        };
        set(out.gripButton, in.grip >= 0.5f);
        set(out.triggerButton, in.trigger >= 0.5f);
        set(out.primaryButton, in.primary);
        set(out.secondaryButton, in.secondary);
        set(out.menuButton, in.menu);
        set(out.stickButton, in.stickClick);
    }
    frame.eyes.clear();
    if (frame.shouldRender) {
        // Made on the first rendered frame and reused afterwards, so EyeTextures() is empty until
        // then.
        if (eyeTextures.empty())
            for (int i = 0; i < 2; ++i)
                eyeTextures.push_back(std::make_shared<RenderTexture>(eyeSize.x, eyeSize.y, 24));
        for (int i = 0; i < 2; ++i) {
            EyeView eye;
            float side = i == 0 ? -0.5f : 0.5f;
            eye.pose.rotation = head.rotation;
            // The offset turns with the head: an ipd of 0.064 puts the eyes 0.032 to either side
            // along the head's own right axis.
            eye.pose.position = head.position + head.rotation * Vec3(side * ipd, 0, 0);
            float tanHalf = std::tan(50.0f * Math::Deg2Rad);
            eye.tanLeft = -tanHalf, eye.tanRight = tanHalf, eye.tanDown = -tanHalf, eye.tanUp = tanHalf;
            eye.target = RenderTarget::ToTexture(eyeTextures[i]);
            eye.size = eyeSize;
            frame.eyes.push_back(eye);
        }
    }
    return true;
}

void ScriptedDriver::Haptic(Hand hand, float amplitude, float seconds) {
    pulses.push_back({hand, amplitude, seconds});
}

void ScriptedDriver::Recenter() {
    ++recenters;
    // The seated space now starts where the head is, facing where it faces (yaw only).
    Vec3 forward = Math::ProjectOnPlane(head.rotation * Math::Forward, Math::Up);
    Quat undo = Math::Inverse(Math::LookRotation(forward));
    // Copied because the next line overwrites head.position and the hands still need the old one.
    // With no yaw, a head at (1, 2, 3) goes to zero, height included, and a hand at (1.2, 1.7,
    // 3.3) goes to (0.2, -0.3, 0.3).
    Vec3 origin = head.position;
    head.position = undo * (head.position - origin);
    head.rotation = undo * head.rotation;
    for (auto& hand : hands) {
        hand.pose.position = undo * (hand.pose.position - origin);
        hand.pose.rotation = undo * hand.pose.rotation;
    }
}

}  // namespace qz::engine::xr
