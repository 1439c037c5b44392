// The one projection from screen positions to table rays that picking and dragging use, so that a
// normalised pointer position means the same point of the table on every peer. Without an override it
// is the main camera; with one it is a virtual camera with the reference camera's pose and vertical
// field of view but always 16:9.
#pragma once

#include "engine/core/Ray.h"
#include "engine/render/Camera.h"

namespace qz {

class NetProjection {
public:
    static constexpr float ASPECT = 1.7777778f;

    static bool HasOverride() { return overrideCamera.Get() != nullptr; }
    static void SetOverride(engine::Camera* camera) { overrideCamera = engine::Ref<engine::Camera>(camera); }
    static void ClearOverride() { SetOverride(nullptr); }

    // A ray through a pixel of this device's screen.
    static engine::Ray ScreenPointToRay(engine::Vec3 screenPos);
    // A world point on the virtual camera's screen, in this device's pixels (z 0); only with an override.
    static engine::Vec3 WorldToFakeScreen(engine::Vec3 world);

private:
    static inline engine::Ref<engine::Camera> overrideCamera;
};

}  // namespace qz
