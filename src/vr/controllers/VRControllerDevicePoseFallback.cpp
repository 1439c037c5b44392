/*
 * Reads the pose of one hand's controller from two views of the headset and, by mode, writes it to
 * the object's local transform. Each ApplyPose reads position and rotation separately; for each,
 * ReadEitherView fills a device list, hands it to ReadPosition or ReadRotation, and turns to the
 * second view only when the first yields nothing. The results stay in the last* fields, which
 * BuildDiagnosticSummary formats for the log. The device lists and reason strings are scratch
 * members shared by both reads, so their contents hold only for the read in progress. A focus
 * change re-arms the one-time log line.
 */
#include "vr/controllers/VRControllerDevicePoseFallback.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/xr/XrSystem.h"

namespace qz::vr {

using namespace engine;

namespace {

using Devices = std::vector<VRControllerDevice>;

// Names the tracking bits for the failure text: 3 gives "Position, Rotation", 2 gives "Rotation",
// and a state with neither bit gives "None".
const char* StateText(int state) {
    const bool p = state & VRControllerDevicePoseFallback::TrackingPosition;
    const bool r = state & VRControllerDevicePoseFallback::TrackingRotation;
    return p && r ? "Position, Rotation" : p ? "Position" : r ? "Rotation" : "None";
}

// Writes a failure text over `reason`, reusing its storage.
template <typename... Args>
void SetReason(std::string& reason, fmt::format_string<Args...> pattern, Args&&... args) {
    // The old text goes before the new one is formatted, so no argument may point into `reason`
    // itself.
    reason.clear();
    fmt::format_to(std::back_inserter(reason), pattern, std::forward<Args>(args)...);
}

void AppendVector(std::string& out, Vec3 v) {
    fmt::format_to(std::back_inserter(out), "({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z);
}

void AppendQuaternion(std::string& out, Quat q) {
    // Angles are worked out only for a usable rotation; otherwise they print as zeros, while the
    // raw components after "q=" still show what came in.
    const Vec3 e = VRControllerDevicePoseFallback::IsFinite(q) ? Math::EulerAngles(q) : Vec3(0.0f);
    fmt::format_to(std::back_inserter(out), "({:.1f}, {:.1f}, {:.1f})|q={:.3f},{:.3f},{:.3f},{:.3f}", e.x,
                   e.y, e.z, q.x, q.y, q.z, q.w);
}

// The checks both readers make before a device's value is looked at; false with the reason when the
// device cannot give one.
bool TrackedFor(const VRControllerDevice& device, int bit, bool deviceView, std::string& reason) {
    // The order of the tests matters: each optional is checked for a value before it is read, and
    // the first failing test decides the reason. Only the device view looks at `valid`.
    if (deviceView && !device.valid) {
        SetReason(reason, "{} invalid", device.name);
        return false;
    }
    if (!device.isTracked) {
        SetReason(reason, "{} missing isTracked", device.name);
        return false;
    }
    if (!*device.isTracked) {
        SetReason(reason, "{} isTracked=false", device.name);
        return false;
    }
    if (!device.trackingState) {
        SetReason(reason, "{} missing trackingState", device.name);
        return false;
    }
    // `bit` is a single flag, so a device that tracks only rotation (state 2) fails for position:
    // 2 & 1 is 0, and the text ends "lacks Position (Rotation)".
    if (!(*device.trackingState & bit)) {
        const char* wanted =
            bit == VRControllerDevicePoseFallback::TrackingPosition ? "Position" : "Rotation";
        SetReason(reason, "{0} trackingState lacks {1} ({2})", device.name, wanted,
                  StateText(*device.trackingState));
        return false;
    }
    return true;
}

// Takes the first device that passes every check. A device of the wrong kind or hand is skipped
// without touching `reason`, so the caller's preset text survives when no device fits; otherwise
// each failure overwrites the one before it and the last one remains.
bool ReadPosition(const Devices& devices, bool deviceView, Vec3& position, std::string& reason) {
    for (const VRControllerDevice& device : devices) {
        if (!device.isController || !device.hasUsage) continue;
        if (!TrackedFor(device, VRControllerDevicePoseFallback::TrackingPosition, deviceView, reason))
            continue;
        if (!device.devicePosition) {
            SetReason(reason, "{} missing devicePosition", device.name);
            continue;
        }
        if (VRControllerDevicePoseFallback::IsFinite(*device.devicePosition)) {
            position = *device.devicePosition;
            return true;
        }
        SetReason(reason, "{} invalid devicePosition=", device.name);
        AppendVector(reason, *device.devicePosition);
    }
    // A failed read still writes its output, so callers must go by the return value and not by the
    // position.
    position = Vec3(0.0f);
    return false;
}

bool ReadRotation(const Devices& devices, bool deviceView, Quat& rotation, std::string& reason) {
    for (const VRControllerDevice& device : devices) {
        if (!device.isController || !device.hasUsage) continue;
        if (!TrackedFor(device, VRControllerDevicePoseFallback::TrackingRotation, deviceView, reason))
            continue;
        if (!device.deviceRotation) {
            SetReason(reason, "{} missing deviceRotation", device.name);
            continue;
        }
        const Quat q = *device.deviceRotation;
        // An all-zero rotation is what a device reports before it knows anything: the search ends there.
        if (VRControllerDevicePoseFallback::IsZeroQuaternion(q)) {
            SetReason(reason, "{} zero deviceRotation=", device.name);
            AppendQuaternion(reason, q);
            rotation = Quat(0, 0, 0, 0);
            // Only this list is given up: after a zero rotation from the headset's input,
            // ReadEitherView still goes on to the device view.
            return false;
        }
        // This also turns down a rotation that is nearly but not exactly zero, such as (0, 0, 0,
        // 0.0005), whose squared length of 0.00000025 is under the limit in IsFinite; the next
        // device then gets its turn.
        if (VRControllerDevicePoseFallback::IsFinite(q)) {
            rotation = q;
            return true;
        }
        SetReason(reason, "{} invalid deviceRotation=", device.name);
        AppendQuaternion(reason, q);
    }
    rotation = Math::Identity;
    return false;
}

// Any node other than LeftHand counts as the right hand, as in NodeName.
xr::Hand HandOf(int node) {
    return node == VRControllerDevicePoseFallback::LeftHand ? xr::Hand::Left : xr::Hand::Right;
}

// One device in `devices`, reusing the list's storage and the device's name.
VRControllerDevice& OnlyDevice(std::vector<VRControllerDevice>& devices) {
    devices.resize(1);
    VRControllerDevice& device = devices.front();
    // The optional fields keep whatever the previous fill left in them, so the caller must set all
    // four each time.
    device.isController = device.valid = device.hasUsage = true;
    return device;
}

}  // namespace

void VRControllerDevicePoseFallback::InputDevices(int node, std::vector<VRControllerDevice>& devices) {
    if (InputDevicesOverride) return InputDevicesOverride(node, devices);
    // The list may still hold the device of an earlier frame, so it is emptied while XR is
    // inactive; the reader then finds nothing and the preset reason stands.
    if (!xr::XrSystem::IsActive()) return devices.clear();
    // The headset's input for the hand: a pose only while the hand is tracked now.
    const xr::HandState& hand = xr::XrSystem::GetHand(HandOf(node));
    VRControllerDevice& device = OnlyDevice(devices);
    device.name = node == LeftHand ? "XRController(LeftHand)" : "XRController(RightHand)";
    device.isTracked = hand.tracked;
    device.trackingState = hand.tracked ? TrackingPosition | TrackingRotation : 0;
    // The pose is copied even when the hand is not tracked; isTracked=false makes the reader stop
    // before it looks at these values.
    device.devicePosition = hand.pose.position;
    device.deviceRotation = hand.pose.rotation;
}

void VRControllerDevicePoseFallback::DeviceViewDevices(int node, std::vector<VRControllerDevice>& devices) {
    if (DeviceViewOverride) return DeviceViewOverride(node, devices);
    if (!xr::XrSystem::IsActive()) return devices.clear();
    // The runtime's view of the device: the last pose it still vouches for, tracked now or not.
    const xr::HandState& hand = xr::XrSystem::GetHand(HandOf(node));
    VRControllerDevice& device = OnlyDevice(devices);
    const std::string& product = xr::XrSystem::DeviceName();
    // Built in the name's own storage; with an empty product name the left hand becomes
    // "Controller Left Controller".
    device.name.assign(product.empty() ? std::string_view("Controller") : std::string_view(product))
        .append(node == LeftHand ? " Left Controller" : " Right Controller");
    // All three follow `valid` and not `tracked`, so a hand that is no longer tracked but still
    // has a valid pose fails through InputDevices and succeeds here.
    device.valid = hand.valid;
    device.isTracked = hand.valid;
    device.trackingState = hand.valid ? TrackingPosition | TrackingRotation : 0;
    device.devicePosition = hand.pose.position;
    device.deviceRotation = hand.pose.rotation;
}

// The headset's input first, then the runtime's view of the device; the reason names why each failed.
template <typename T, typename Reader>
bool VRControllerDevicePoseFallback::ReadEitherView(Reader read, T& value, std::string& source,
                                                    std::string& reason) const {
    // This text stands only if the reader meets no fitting device, because any failed check
    // overwrites it.
    inputReason.assign("no XR controller with usage ").append(node == LeftHand ? "LeftHand" : "RightHand");
    InputDevices(node, inputDevices);
    if (read(inputDevices, false, value, inputReason)) {
        source = InputReaderLabel;
        reason = "ok";
        return true;
    }
    SetReason(deviceReason, "no device with characteristics {}", node == LeftHand ? 320 : 576);
    DeviceViewDevices(node, xrDevices);
    if (read(xrDevices, true, value, deviceReason)) {
        source = DeviceReaderLabel;
        reason = "ok";
        return true;
    }
    source = "none";
    // Joins both failures, for example "hand-input=XRController(LeftHand)
    // isTracked=false;device-view=Controller Left Controller invalid". `value` now holds what the
    // second reader wrote on failing.
    SetReason(reason, "{}={};{}={}", InputReaderLabel, inputReason, DeviceReaderLabel, deviceReason);
    return false;
}

bool VRControllerDevicePoseFallback::TryReadDevicePosition(Vec3& position, std::string& source,
                                                           std::string& reason) const {
    return ReadEitherView(ReadPosition, position, source, reason);
}

bool VRControllerDevicePoseFallback::TryReadDeviceRotation(Quat& rotation, std::string& source,
                                                           std::string& reason) const {
    return ReadEitherView(ReadRotation, rotation, source, reason);
}

// Position and rotation may come from different views in the same call, and one may fail without
// the other. A failed read leaves that part of the transform as it was. DiagnosticOnly still reads
// and logs but moves nothing.
void VRControllerDevicePoseFallback::ApplyPose() {
    lastHasPosition = TryReadDevicePosition(lastPosition, lastPositionSource, lastPositionReason);
    lastHasRotation = TryReadDeviceRotation(lastRotation, lastRotationSource, lastRotationReason);
    // Cleared on each call so that the summary speaks of this pose alone.
    lastAppliedPosition = lastAppliedRotation = false;
    Transform& t = GetTransform();
    if (lastHasPosition && ShouldApplyPosition()) {
        t.SetLocalPosition(lastPosition);
        lastAppliedPosition = true;
    }
    if (lastHasRotation && ShouldApplyRotation()) {
        t.SetLocalRotation(lastRotation);
        lastAppliedRotation = true;
    }
    // Comes after the writes so that the applied flags are right in the line; it is logged even
    // when both reads failed, and then carries the reasons.
    if (logFirstPose && !loggedFirstPose) {
        Log::Info("[VRDiag][Fallback] installed name={} {}", GetObject().Name(), BuildDiagnosticSummary());
        loggedFirstPose = true;
    }
}

std::string VRControllerDevicePoseFallback::FormatVector(Vec3 v) {
    std::string out;
    AppendVector(out, v);
    return out;
}

std::string VRControllerDevicePoseFallback::FormatQuaternion(Quat q) {
    std::string out;
    AppendQuaternion(out, q);
    return out;
}

bool VRControllerDevicePoseFallback::IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Asks for more than finite numbers: the squared length must exceed 0.000001, so a zero or almost
// zero quaternion fails too. Unit length is not required.
bool VRControllerDevicePoseFallback::IsFinite(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-6f;
}

std::string VRControllerDevicePoseFallback::BuildDiagnosticSummary() const {
    // Indexed by the enum's value, so the names must keep the order of PoseApplicationMode.
    static constexpr const char* Modes[] = {"DiagnosticOnly", "PositionOnly", "PositionAndRotation"};
    return fmt::format(
        "node={},mode={},beforeRender={},pos={},posSource={},posReason={},posApplied={},rot={},rotSource={},"
        "rotReason={},rotApplied={}",
        NodeName(), Modes[static_cast<int>(poseApplicationMode)], BoolText(applyBeforeRender),
        lastHasPosition ? FormatVector(lastPosition) : "none", lastPositionSource, lastPositionReason,
        BoolText(lastAppliedPosition), lastHasRotation ? FormatQuaternion(lastRotation) : "none",
        lastRotationSource, lastRotationReason, BoolText(lastAppliedRotation));
}

void VRControllerDevicePoseFallback::OnEnabled() {
    // The handler captures `this`, so the subscription is kept for OnDisabled to remove; a handler
    // left behind could outlive the component.
    focusSubscription =
        xr::XrSystem::FocusChanged().Subscribe([this](bool focused) { OnLifecycle("focus", focused); });
}

void VRControllerDevicePoseFallback::OnDisabled() {
    xr::XrSystem::FocusChanged().Unsubscribe(focusSubscription);
    focusSubscription = -1;
}

void VRControllerDevicePoseFallback::OnBeforeRender() {
    // This read comes after those of the frame's steps, and a pose it finds replaces theirs.
    if (applyBeforeRender) ApplyPose();
}

// Runs when focus is lost as well as when it returns, and re-arms the first-pose log both times.
void VRControllerDevicePoseFallback::OnLifecycle(const char* what, bool value) {
    // Taken off and put on again: the next pose is logged afresh.
    loggedFirstPose = false;
    Log::Info("[VRDiag][Lifecycle] fallback={} node={} {}={}", GetObject().Name(), NodeName(), what,
              BoolText(value));
}

}  // namespace qz::vr
