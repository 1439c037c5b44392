// A headset driven by code: tests and the tour set the head's and hands' poses and buttons, and the game
// reads them as it would a real one. Eye images are drawn into textures of its own, side by side.
#pragma once

#include <memory>
#include <vector>

#include "engine/xr/XrDevice.h"

namespace qz::engine {
class RenderTexture;
}

namespace qz::engine::xr {

class ScriptedDriver final : public XrDriver {
public:
    explicit ScriptedDriver(IVec2 eyeSize = {640, 720}, float interpupillary = 0.064f);
    ~ScriptedDriver() override;

    std::string Name() const override { return "scripted headset"; }
    std::string DeviceName() const override { return deviceName; }
    bool BeginFrame(XrFrame& frame) override;
    void EndFrame() override {}
    void Haptic(Hand hand, float amplitude, float seconds) override;
    SessionState State() const override { return state; }
    void Recenter() override;

    // What the next frame reports.
    Pose head;
    bool headTracked = true;
    struct HandInput {
        bool tracked = true;
        Pose pose;
        Vec3 velocity{0.0f}, angularVelocity{0.0f};
        float grip = 0, trigger = 0;
        Vec2 stick{0.0f};
        bool primary = false, secondary = false, menu = false, stickClick = false;
    };
    std::array<HandInput, HandCount> hands;
    SessionState state = SessionState::Focused;
    bool ended = false;
    bool renderEyes = true;
    std::string deviceName = "Scripted Headset";

    // Every haptic pulse asked for, in order.
    struct Pulse {
        Hand hand;
        float amplitude, seconds;
    };
    std::vector<Pulse> pulses;
    int recenters = 0;

    // The images of the last frame, left eye first.
    const std::vector<std::shared_ptr<RenderTexture>>& EyeTextures() const { return eyeTextures; }

private:
    IVec2 eyeSize;
    float ipd;
    std::vector<std::shared_ptr<RenderTexture>> eyeTextures;
};

}  // namespace qz::engine::xr
