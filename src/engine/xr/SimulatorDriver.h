// Plays the headset game in a window: the head camera draws to the screen, the mouse and keyboard move
// the head and the hands. The controls:
//   right mouse button held + move   look around
//   mouse pointer                    the active hand's tool tips follow it: they rest on the first
//                                    surface the pointer meets, at most their reach from the eyes
//   mouse wheel                      reach nearer or farther (0.15 to 0.9 m)
//   F held                           the tips come to the mouth
//   left mouse button                grip (grab) with the active hand
//   Space                            trigger of the active hand (the menus' keyboard selection does
//                                    not see it, or it would press the last button again)
//   Q / E                            roll the active hand's wrist left / right
//   Tab                              switch the active hand
//   1 / 2                            face buttons A and B of the active hand
//   M                                menu button, R recentre
// A hand's velocity is measured from its movement, so a quick flick of the mouse with the grip held
// throws.
#pragma once

#include <functional>

#include "engine/xr/XrDevice.h"

namespace qz::engine::xr {

class SimulatorDriver final : public XrDriver {
public:
    SimulatorDriver();
    ~SimulatorDriver() override;

    std::string Name() const override { return "headset simulator"; }
    std::string DeviceName() const override { return "Simulated Headset"; }
    bool BeginFrame(XrFrame& frame) override;
    void EndFrame() override {}
    void Haptic(Hand, float, float) override {}
    SessionState State() const override { return SessionState::Focused; }
    void Recenter() override;

    // Vertical field of view of the window's view, for turning the pointer into a reach.
    float fieldOfView = 60.0f;
    float eyeHeight = 0.0f;  // the head's height above the rig's origin
    // How far ahead of a hand its tool's tips are (m): the hand stands that much nearer than the reach,
    // so that the tips are what the pointer carries.
    float toolReach = 0.0f;
    // How far along a ray from the eyes (tracking space) lies the first surface the tips may rest on;
    // INFINITY or more than `maxDistance` when there is none. Without it the tips stand at their reach.
    std::function<float(Vec3 origin, Vec3 direction, float maxDistance)> surfaceDistance;
    // How far along the pointer the tips go past that surface, to what lies in it or just under it.
    float surfaceDepth = 0.0f;

    static constexpr float NearestReach = 0.15f;
    static constexpr float FarthestReach = 0.9f;

private:
    Hand active = Hand::Right;
    float yaw = 0, pitch = 10;
    float reach = FarthestReach;
    std::array<float, HandCount> roll{};
    std::array<Vec3, HandCount> lastPosition{};
    std::array<Quat, HandCount> lastRotation{Math::Identity, Math::Identity};
    std::array<bool, HandCount> seen{};
};

}  // namespace qz::engine::xr
