/*
 * Converts both ways between screen pixels and world space through the override camera's pose and
 * field of view. Both directions scale by this device's screen size, so pixels produced by one can
 * be fed to the other. Without an override, only the pixel-to-ray direction gives a result,
 * through the main camera.
 */
#include "match/cursor/NetProjection.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

namespace {

Vec3 UnitOrZero(const Vec3& v) {
    const float length = glm::length(v);
    return length <= 0.00001f ? Vec3(0.0f) : v / length;
}

Vec2 ScreenSize() {
    const IVec2 size = RenderTarget::ScreenSize();
    // At least one pixel each way, so dividing by the size stays finite.
    return {std::max(size.x, 1), std::max(size.y, 1)};
}

}  // namespace

Ray NetProjection::ScreenPointToRay(Vec3 screenPos) {
    Camera* reference = overrideCamera.Get();
    if (!reference) {
        Camera* main = Camera::Main();
        return main ? main->ScreenPointToRay(Vec2(screenPos)) : Ray();
    }
    const Vec2 screen = ScreenSize();
    // Maps pixels to -1..1: on a 1920-wide screen, x 1440 gives 0.5.
    const float nx = screenPos.x / screen.x * 2.0f - 1.0f;
    const float ny = screenPos.y / screen.y * 2.0f - 1.0f;
    const float t = std::tan(0.5f * reference->fieldOfView * Math::Deg2Rad);
    const Vec3 local = UnitOrZero({nx * t * ASPECT, ny * t, 1.0f});
    const Transform& pose = reference->GetTransform();
    Ray ray;
    ray.origin = pose.Position();
    ray.direction = UnitOrZero(pose.Rotation() * local);
    return ray;
}

Vec3 NetProjection::WorldToFakeScreen(Vec3 world) {
    Camera* reference = overrideCamera.Get();
    if (!reference) return Vec3(0.0f);
    const Transform& pose = reference->GetTransform();
    const Vec3 p = pose.InverseTransformPoint(world);
    const float t = std::tan(0.5f * reference->fieldOfView * Math::Deg2Rad);
    // Without this floor, a point at or behind the camera would divide by zero or come out
    // mirrored.
    const float depth = std::max(p.z, 0.0001f);
    const Vec2 screen = ScreenSize();
    return {(p.x / (depth * t * ASPECT) * 0.5f + 0.5f) * screen.x,
            (p.y / (depth * t) * 0.5f + 0.5f) * screen.y, 0.0f};
}

}  // namespace qz
