// Reads a controller's pose straight from the devices, for a controller object whose tracking does not
// move it: first from the headset's per-hand input, then from the runtime's device view, recording which
// one answered or why both failed, and logging a diagnostic line for the first pose after each start or
// return of focus. By mode it only records, or also writes the position, or the position and rotation,
// as the last thing of the frame's step and again just before drawing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace qz::vr {

// What a reader sees of one device; a missing value is a feature the device does not report.
struct VRControllerDevice {
    std::string name;  // the device's layout or product name
    bool isController = true;
    bool valid = true;
    bool hasUsage = true;  // held in the wanted hand
    std::optional<bool> isTracked;
    std::optional<int> trackingState;  // bit 1 position, bit 2 rotation
    std::optional<engine::Vec3> devicePosition;
    std::optional<engine::Quat> deviceRotation;
};

class VRControllerDevicePoseFallback : public engine::Component {
public:
    enum class PoseApplicationMode { DiagnosticOnly = 0, PositionOnly = 1, PositionAndRotation = 2 };
    static constexpr int LeftHand = 4, RightHand = 5;
    static constexpr int TrackingPosition = 1, TrackingRotation = 2;
    static constexpr const char* InputReaderLabel = "hand-input";
    static constexpr const char* DeviceReaderLabel = "device-view";

    int node = RightHand;
    PoseApplicationMode poseApplicationMode = PoseApplicationMode::DiagnosticOnly;
    bool applyBeforeRender = true;
    bool logFirstPose = true;

    void Configure(int handNode) { node = handNode; }
    void ApplyPose();
    bool TryReadDevicePosition(engine::Vec3& position, std::string& source, std::string& reason) const;
    bool TryReadDeviceRotation(engine::Quat& rotation, std::string& source, std::string& reason) const;
    bool ShouldApplyPosition() const { return poseApplicationMode != PoseApplicationMode::DiagnosticOnly; }
    bool ShouldApplyRotation() const {
        return poseApplicationMode == PoseApplicationMode::PositionAndRotation;
    }
    std::string BuildDiagnosticSummary() const;

    static std::string FormatVector(engine::Vec3 v);
    static std::string FormatQuaternion(engine::Quat q);
    static const char* BoolText(bool value) { return value ? "true" : "false"; }
    static bool IsFinite(engine::Vec3 v);
    static bool IsFinite(engine::Quat q);
    static bool IsZeroQuaternion(engine::Quat q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

    // The devices each reader sees for a hand node, written over `devices` so that a list kept from frame
    // to frame is reused; tests put their own in place of the headset's.
    using DeviceList = std::function<void(int node, std::vector<VRControllerDevice>& devices)>;
    static inline DeviceList InputDevicesOverride, DeviceViewOverride;
    static void InputDevices(int node, std::vector<VRControllerDevice>& devices);
    static void DeviceViewDevices(int node, std::vector<VRControllerDevice>& devices);

    // The last read, for the diagnostics.
    bool lastHasPosition = false, lastHasRotation = false, lastAppliedPosition = false,
         lastAppliedRotation = false;
    engine::Vec3 lastPosition{0.0f};
    engine::Quat lastRotation = engine::Math::Identity;
    std::string lastPositionSource = "none", lastRotationSource = "none";
    std::string lastPositionReason = "not read", lastRotationReason = "not read";
    bool LoggedFirstPose() const { return loggedFirstPose; }

protected:
    int ExecutionOrder() const override { return -29989; }
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override { ApplyPose(); }
    void OnLateStep() override { ApplyPose(); }
    void OnBeforeRender() override;

private:
    void OnLifecycle(const char* what, bool value);
    template <typename T, typename Reader>
    bool ReadEitherView(Reader read, T& value, std::string& source, std::string& reason) const;
    std::string NodeName() const { return node == LeftHand ? "LeftHand" : "RightHand"; }

    bool loggedFirstPose = false;
    int focusSubscription = -1;
    // Kept from frame to frame, so that a read allocates nothing once they have grown to size.
    mutable std::vector<VRControllerDevice> inputDevices, xrDevices;
    mutable std::string inputReason, deviceReason;
};

}  // namespace qz::vr
