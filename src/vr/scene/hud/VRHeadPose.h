// What the head-following pieces of the headset's interface share: the head (the main camera), the test
// for a first real pose from the headset, and the angle arithmetic of their dead zones.
#pragma once

#include "engine/scene/Transform.h"

namespace qz::vr {

struct VRHeadPose {
    // The main camera's transform, or null while there is none.
    static engine::Transform* FindHead();
    // The headset has delivered a pose: the head sits more than 1 cm from the tracking origin.
    static bool IsTracked(const engine::Transform& head) {
        const engine::Vec3 p = head.LocalPosition();
        return p.x * p.x + p.y * p.y + p.z * p.z > 0.0001f;
    }
    // An Euler x angle as a pitch in (-180, 180].
    static float NormalizedPitch(float eulerX);
    // The shortest signed turn from a to b, in (-180, 180].
    static float DeltaAngle(float a, float b);
};

// Waits for a first tracked head pose, at most `timeout` seconds of unscaled time.
struct VRPoseWait {
    float timer = 0;
    bool snapped = false;
    // True once the component may place itself; counts the frame's time while it waits.
    bool Ready(const engine::Transform& head, float unscaledDelta, float timeout) {
        if (snapped) return true;
        timer += unscaledDelta;
        return VRHeadPose::IsTracked(head) || timer >= timeout;
    }
};

}  // namespace qz::vr
