/*
 * Turns a short history of grab-point positions into one release velocity. The Push overloads fill
 * a ring buffer, and ResolvePeak reads it: ChordVelocity gives the direction,
 * TryPositionVelocityAt gives short-span speeds, and TrySelectAngularMode decides whether the
 * controller's own velocities agree with the positions well enough to supply the speed instead.
 * ControllerVelocitySource builds those device velocities from the XR hand state and the
 * controller's transforms. Samples must be pushed in order of rising time, because the window
 * searches stop at the first sample that crosses their limit.
 */
#include "vr/hands/throwing/ReleaseVelocity.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "engine/scene/Object.h"
#include "engine/xr/XrSystem.h"

namespace qz::vr {

using namespace engine;
using Tracker = ReleaseVelocityTracker;

namespace {

float Length(Vec3 v) {
    return glm::length(v);
}

// Degrees between two vectors; 0 when either is too short to have a direction.
float AngleBetween(Vec3 a, Vec3 b) {
    const float lengths = Length(a) * Length(b);
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    return std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)) * Math::Rad2Deg;
}

bool AllFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const char* AngularModeName(Tracker::AngularMode mode) {
    switch (mode) {
        case Tracker::AngularMode::None: return "None";
        case Tracker::AngularMode::Tracking: return "Tracking";
        case Tracker::AngularMode::TrackingFlipped: return "TrackingFlipped";
        case Tracker::AngularMode::Local: return "Local";
        case Tracker::AngularMode::LocalFlipped: return "LocalFlipped";
    }
    return "None";
}

// Adds one reading of the spin to the linear velocity. Subtracting the term equals reversing the
// spin, since cross(-w, r) = -cross(w, r).
Vec3 Tracker::DeviceVelocity::Tip(AngularMode mode) const {
    switch (mode) {
        case AngularMode::None: return linear;
        case AngularMode::Tracking: return linear + rotationTracking;
        case AngularMode::TrackingFlipped: return linear - rotationTracking;
        case AngularMode::Local: return linear + rotationLocal;
        case AngularMode::LocalFlipped: return linear - rotationLocal;
    }
    return linear;
}

void Tracker::Push(Vec3 position, Vec3 handPosition, std::optional<DeviceVelocity> device, float time) {
    Sample sample;
    sample.position = position;
    sample.handPosition = handPosition;
    sample.hasHand = true;
    sample.hasVelocity = device.has_value();
    if (device) sample.device = *device;
    sample.time = time;
    Add(sample);
}

// hasHand stays false, so ResolvePeak judges the final stop on the piece's position instead of the
// hand's.
void Tracker::Push(Vec3 position, float time) {
    Sample sample;
    sample.position = position;
    sample.time = time;
    Add(sample);
}

// With both rotation terms left at zero, all five modes give the same tip, so TrySelectAngularMode
// keeps None, the first it tries.
void Tracker::Push(Vec3 position, Vec3 tipVelocity, float time) {
    Sample sample;
    sample.position = position;
    sample.device.linear = tipVelocity;
    sample.hasVelocity = true;
    sample.time = time;
    Add(sample);
}

// head is the oldest sample and (head + count) % 32 the slot after the newest. Once the buffer is
// full, that slot is head itself: with head = 5, slot 37 % 32 = 5 is overwritten and head moves to
// 6.
void Tracker::Add(const Sample& sample) {
    samples[static_cast<size_t>((head + count) % Capacity)] = sample;
    if (count < Capacity)
        ++count;
    else
        head = (head + 1) % Capacity;
}

// Displacement from the oldest sample inside the window to the newest, divided by the time between
// them. With samples at 0, 0.05, 0.12 and 0.14 s and a 0.1 s window, the chord starts at 0.05 and
// dt is 0.09. No samples, or a span under 0.02 s, give zero.
Vec3 Tracker::ChordVelocity(float window, bool hand) const {
    if (count == 0) return Vec3(0.0f);
    const Sample& newest = At(count - 1);
    const float t = newest.time;
    int first = count - 1;
    for (int i = 0; i < count; ++i)
        if (t - At(i).time <= window) {
            first = i;
            break;
        }
    const Sample& oldest = At(first);
    const float dt = t - oldest.time;
    if (dt < MinSampleSpan) return Vec3(0.0f);
    const Vec3 to = hand ? newest.handPosition : newest.position;
    const Vec3 from = hand ? oldest.handPosition : oldest.position;
    return (to - from) / dt;
}

// Velocity over the shortest span ending at sample i that lasts at least 0.03 s; from receives the
// index where it starts. At 90 samples per second the third step back, 0.033 s, is used. Fails
// with from = -1 when history runs out or a gap stretches the span past 0.1 s.
bool Tracker::TryPositionVelocityAt(int i, Vec3& velocity, int& from) const {
    velocity = Vec3(0.0f);
    from = -1;
    for (int j = i - 1; j >= 0; --j) {
        const float dt = At(i).time - At(j).time;
        if (dt > Window) return false;
        if (dt >= PeakSubWindow) {
            velocity = (At(i).position - At(j).position) / dt;
            from = j;
            return true;
        }
    }
    return false;
}

// Compares the five readings of the spin with the velocity measured from positions and keeps the
// one with the lowest mean relative error. Succeeds only if that error is at most 0.35.
bool Tracker::TrySelectAngularMode(float peakWindow, AngularMode& best, float& bestError) const {
    best = AngularMode::None;
    bestError = std::numeric_limits<float>::max();
    if (count == 0) return false;
    const float t = At(count - 1).time;
    for (AngularMode mode : {AngularMode::None, AngularMode::Tracking, AngularMode::TrackingFlipped,
                             AngularMode::Local, AngularMode::LocalFlipped}) {
        float sum = 0;
        int counted = 0;
        for (int i = count - 1; i >= 0 && t - At(i).time <= peakWindow; --i) {
            if (!At(i).hasVelocity) continue;
            Vec3 velocity;
            int from;
            // Both ends need a device velocity, because their tips are averaged to match a
            // position velocity covering the same span.
            if (!TryPositionVelocityAt(i, velocity, from) || !At(from).hasVelocity) continue;
            const Vec3 average = (At(i).device.Tip(mode) + At(from).device.Tip(mode)) * 0.5f;
            // The 0.3 m/s floor keeps slow motion from inflating the ratio: an error of 0.06 at
            // 0.1 m/s counts as 0.2, not 0.6.
            sum += Length(average - velocity) / std::max(Length(velocity), 0.3f);
            ++counted;
        }
        if (counted == 0) return false;
        const float mean = sum / static_cast<float>(counted);
        // The margin leaves near ties with the earlier mode, so None wins when the spin terms
        // hardly matter.
        if (mean < bestError - 0.0001f) {
            best = mode;
            bestError = mean;
        }
    }
    return bestError <= DeviceMaxRelativeError;
}

Vec3 Tracker::ResolvePeak(float peakWindow) {
    lastAngularMode.reset();
    lastDeviceError = 0;
    lastPeakSpeed = 0;
    const Vec3 chord = ChordVelocity(Window, false);
    // An empty tracker also leaves here, since its chord is zero; the At(count - 1) calls below
    // rely on that.
    if (peakWindow <= 0 || glm::dot(chord, chord) < 1e-10f) return chord;

    // Which way the chord goes decides the direction; the peak may only point roughly along it.
    auto alongChord = [&](Vec3 v) {
        return Length(chord) * Length(v) < 1e-15f || AngleBetween(chord, v) <= PeakMaxAngle;
    };
    const float t = At(count - 1).time;
    // Starting from the chord means the position peak can raise the speed but not lower it.
    Vec3 best = chord;
    for (int i = count - 1; i >= 0 && t - At(i).time <= peakWindow; --i) {
        Vec3 v;
        int from;
        if (!TryPositionVelocityAt(i, v, from) || !alongChord(v)) continue;
        if (Length(v) > Length(best)) best = v;
    }

    AngularMode mode;
    float error;
    if (TrySelectAngularMode(peakWindow, mode, error)) {
        Vec3 deviceBest(0.0f);
        for (int i = count - 1; i >= 0 && t - At(i).time <= peakWindow; --i) {
            if (!At(i).hasVelocity) continue;
            const Vec3 tip = At(i).device.Tip(mode);
            if (!alongChord(tip)) continue;
            if (Length(tip) > Length(deviceBest)) deviceBest = tip;
        }
        // Still zero when no device tip pointed near the chord, and the position peak then stands.
        // Otherwise the device speed replaces that peak even if it is lower.
        if (deviceBest != Vec3(0.0f)) {
            best = deviceBest;
            lastAngularMode = mode;
            lastDeviceError = error;
        }
    }

    const float peak = Length(best);
    lastPeakSpeed = peak;
    // Both the chord and this last 0.05 s must be slow to count as placing. With a peak of 2 m/s
    // the limit is 0.8: a chord of 0.7 with a stop of 0.3 returns the chord, while a chord of 1.2
    // still leaves at 2.
    const Vec3 stop = ChordVelocity(StopWindow, At(count - 1).hasHand);
    // A hand that had come to rest before letting go places the piece: keep the slow chord.
    if (Length(chord) < PeakMinLatestRatio * peak && Length(stop) < PeakMinLatestRatio * peak) return chord;
    if (Length(chord) <= 1e-5f) return Vec3(0.0f);
    return chord / Length(chord) * peak;
}

ControllerVelocitySource::ControllerVelocitySource(Transform* attach, bool left)
    : attachPoint(attach), isLeft(left) {}

// An attach point without a parent stands in for the controller, which makes the lever zero and
// removes the spin's share.
Transform* ControllerVelocitySource::Controller() const {
    Transform* attach = attachPoint.Get();
    if (!attach) return nullptr;
    Transform* parent = attach->Parent();
    return parent ? parent : attach;
}

bool ControllerVelocitySource::TryGetDeviceVelocity(Tracker::DeviceVelocity& device) const {
    device = {};
    Transform* attach = attachPoint.Get();
    if (disposed || !attach || !xr::XrSystem::IsActive()) return false;
    const xr::HandState& hand = xr::XrSystem::GetHand(isLeft ? xr::Hand::Left : xr::Hand::Right);
    if (!hand.valid) return false;
    Transform* controller = Controller();
    Transform* space = controller->Parent();
    const Vec3 v = hand.velocity, w = hand.angularVelocity;
    Vec3 linear = v, spinTracking = w;
    // The controller's parent serves as the tracking space. Without one, the reported values are
    // used as world space unchanged.
    if (space) {
        linear = space->TransformVector(v);
        spinTracking = space->Rotation() * w;
    }
    // The same spin is also read as if given in the controller's own frame; the tracker later
    // picks the reading that fits the motion.
    const Vec3 spinLocal = controller->Rotation() * w;
    const Vec3 lever = attach->Position() - controller->Position();
    Tracker::DeviceVelocity read;
    read.linear = linear;
    read.rotationTracking = glm::cross(spinTracking, lever);
    read.rotationLocal = glm::cross(spinLocal, lever);
    // One NaN or infinity would spread through the tracker's sums, so the whole reading is dropped
    // and device stays zero.
    if (!AllFinite(read.linear) || !AllFinite(read.rotationTracking) || !AllFinite(read.rotationLocal))
        return false;
    device = read;
    return true;
}

bool ControllerVelocitySource::TryGetTipVelocity(Vec3& tipVelocity) const {
    Tracker::DeviceVelocity device;
    if (!TryGetDeviceVelocity(device)) {
        tipVelocity = Vec3(0.0f);
        return false;
    }
    tipVelocity = device.linear + device.rotationTracking;
    return true;
}

// Climbs to the nearest name holding both "controller" and a side, ignoring case. A controller
// name without a side is passed over, and one with both sides counts as left.
bool ControllerVelocitySource::IsLeftHand(const Transform* transform) {
    for (const Transform* t = transform; t; t = t->Parent()) {
        const std::string name = Lower(t->GetObject().Name());
        if (name.find("controller") == std::string::npos) continue;
        if (name.find("left") != std::string::npos) return true;
        if (name.find("right") != std::string::npos) return false;
    }
    return false;
}

}  // namespace qz::vr
