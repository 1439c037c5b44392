// How fast a piece leaves a headset hand. A tracker keeps the last 32 positions of the grab point (with
// the controller's own velocity where it reports one) and, at the release, takes the direction from the
// last 0.1 s of motion and the speed from the fastest moment in a slightly longer window. A source reads
// the controller's device velocity and carries its turning to the grab point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace qz::vr {

class ReleaseVelocityTracker {
public:
    static constexpr float Window = 0.1f;          // s: chord window and the longest sub-window
    static constexpr float MinSampleSpan = 0.02f;  // s: a shorter chord says nothing
    static constexpr float PeakSubWindow = 0.03f;
    static constexpr float PeakMaxAngle = 75.0f;  // degrees off the chord that a peak may point
    static constexpr float PeakMinLatestRatio = 0.4f;
    static constexpr float StopWindow = 0.05f;
    static constexpr float DeviceMaxRelativeError = 0.35f;
    static constexpr int Capacity = 32;

    enum class AngularMode : uint8_t {
        None = 0,
        Tracking = 1,
        TrackingFlipped = 2,
        Local = 3,
        LocalFlipped = 4
    };

    // The controller's velocity terms at one sample, world space, m/s.
    struct DeviceVelocity {
        engine::Vec3 linear{0.0f};
        engine::Vec3 rotationTracking{
            0.0f};  // tangential velocity at the grab point, spin read in tracking space
        engine::Vec3 rotationLocal{0.0f};  // the same, spin read in the controller's own frame
        engine::Vec3 Tip(AngularMode mode) const;
    };

    struct Sample {
        engine::Vec3 position{0.0f};
        engine::Vec3 handPosition{0.0f};
        bool hasHand = false;
        DeviceVelocity device;
        bool hasVelocity = false;
        float time = 0;
    };

    void Reset() { head = count = 0; }
    void Push(engine::Vec3 position, engine::Vec3 handPosition, std::optional<DeviceVelocity> device,
              float time);
    void Push(engine::Vec3 position, float time);
    void Push(engine::Vec3 position, engine::Vec3 tipVelocity, float time);
    void Add(const Sample& sample);
    const Sample& At(int i) const { return samples[static_cast<size_t>((head + i) % Capacity)]; }
    int Count() const { return count; }

    engine::Vec3 ChordVelocity(float window, bool hand) const;
    engine::Vec3 Resolve() const { return ChordVelocity(Window, false); }
    engine::Vec3 ResolvePeak(float peakWindow);
    bool TryPositionVelocityAt(int i, engine::Vec3& velocity, int& from) const;
    bool TrySelectAngularMode(float peakWindow, AngularMode& best, float& bestError) const;

    static engine::Vec3 TipVelocity(engine::Vec3 handVelocity, engine::Vec3 angularVelocity,
                                    engine::Vec3 lever) {
        return handVelocity + glm::cross(angularVelocity, lever);
    }

    std::optional<AngularMode> LastAngularMode() const { return lastAngularMode; }
    float LastDeviceError() const { return lastDeviceError; }
    float LastPeakSpeed() const { return lastPeakSpeed; }

private:
    std::array<Sample, Capacity> samples{};
    int head = 0, count = 0;
    std::optional<AngularMode> lastAngularMode;
    float lastDeviceError = 0, lastPeakSpeed = 0;
};

const char* AngularModeName(ReleaseVelocityTracker::AngularMode mode);

// The device velocity of one hand's controller, read from the headset each frame.
class ControllerVelocitySource {
public:
    ControllerVelocitySource(engine::Transform* attachPoint, bool isLeft);
    void Dispose() { disposed = true; }

    bool TryGetDeviceVelocity(ReleaseVelocityTracker::DeviceVelocity& device) const;
    bool TryGetTipVelocity(engine::Vec3& tipVelocity) const;
    engine::Transform* Controller() const;
    bool IsLeft() const { return isLeft; }

    // Which hand a rig object belongs to, from the names of it and its parents; right when unsure.
    static bool IsLeftHand(const engine::Transform* transform);

private:
    engine::Ref<engine::Transform> attachPoint;
    bool isLeft;
    bool disposed = false;
};

}  // namespace qz::vr
