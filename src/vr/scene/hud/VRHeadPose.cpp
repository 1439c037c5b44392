/*
 * Looks up the head and folds angles in degrees into half a turn either side of zero.
 */
#include "vr/scene/hud/VRHeadPose.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace qz::vr {

using namespace engine;

Transform* VRHeadPose::FindHead() {
    Camera* camera = Camera::Main();
    return camera ? &camera->GetTransform() : nullptr;
}

float VRHeadPose::NormalizedPitch(float eulerX) {
    float a = std::fmod(eulerX, 360.0f);
    if (a < 0) a += 360.0f;
    return a > 180.0f ? a - 360.0f : a;
}

float VRHeadPose::DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    // From 350 to 10, d starts at -340 and becomes 20.
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

}  // namespace qz::vr
