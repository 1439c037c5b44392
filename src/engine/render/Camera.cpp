/*
 * Keeps the list of enabled cameras and turns a camera's settings and transform into matrices,
 * rays and the views of a frame. PixelRect is the base of the screen conversions: it gives the
 * camera's part of the target, from which the aspect, the projection and the mapping between
 * pixels and 0..1 viewport points follow. AddViews packs the same values for the renderer, unless
 * eyes are set, which bring their own matrices.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/ScreenArea.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace qz::engine {
namespace {

// Cameras stand in the order in which they were enabled, which decides which one Main finds first.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> live;
    return live;
}

}  // namespace

// The copy takes the settings but not `eyes`, and does not enter the registry here: that happens
// in OnEnabled.
Camera::Camera(const Camera& other)
    : Cloneable(other),
      fieldOfView(other.fieldOfView),
      nearClip(other.nearClip),
      farClip(other.farClip),
      orthographic(other.orthographic),
      orthographicSize(other.orthographicSize),
      clearMode(other.clearMode),
      backgroundColor(other.backgroundColor),
      cullingMask(other.cullingMask),
      depth(other.depth),
      targetTexture(other.targetTexture),
      rect(other.rect),
      aspectOverride(other.aspectOverride),
      followsRenderScale(other.followsRenderScale),
      bloom(other.bloom),
      shadows(other.shadows),
      cacheStaticScene(other.cacheStaticScene) {}

Camera::~Camera() {
    std::erase(Registry(), this);
}

Camera* Camera::Main() {
    for (Camera* camera : Registry()) {
        if (camera->GetObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::Live() {
    return Registry();
}

void Camera::OnEnabled() {
    auto& live = Registry();
    // A camera enabled twice is still listed once.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Camera::OnDisabled() {
    std::erase(Registry(), this);
}

IVec2 Camera::TargetSize() const {
    return targetTexture ? targetTexture->Size() : RenderTarget::ScreenSize();
}

Vec4 Camera::PixelRect() const {
    const Vec2 size(TargetSize());
    const Vec4 area =
        targetTexture || !eyes.empty() ? Vec4(0, 0, size.x, size.y) : ScreenArea::PixelsIn(size);
    // Rect {0.5, 0, 0.5, 1} on a 1920 x 1080 area gives {960, 0, 960, 1080}. At least one pixel
    // each way keeps Aspect and the pixel conversions from dividing by zero.
    return {area.x + rect.x * area.z, area.y + rect.y * area.w, std::max(rect.z * area.z, 1.0f),
            std::max(rect.w * area.w, 1.0f)};
}

Vec4 Camera::TargetViewport() const {
    const Vec2 size = glm::max(Vec2(TargetSize()), Vec2(1.0f));
    const Vec4 pixels = PixelRect();
    return {pixels.x / size.x, pixels.y / size.y, pixels.z / size.x, pixels.w / size.y};
}

float Camera::Aspect() const {
    if (aspectOverride) return *aspectOverride;
    const Vec4 pixels = PixelRect();
    return pixels.z / pixels.w;
}

Mat4 Camera::ProjectionMatrix() const {
    // The near plane stays above zero and the far plane beyond it, as the depth terms divide by
    // their difference.
    const float nearPlane = std::max(nearClip, 1e-4f), farPlane = std::max(farClip, nearPlane * 1.001f);
    if (orthographic) return View::Orthographic(orthographicSize, Aspect(), nearPlane, farPlane);
    return View::Perspective(fieldOfView, Aspect(), nearPlane, farPlane);
}

Mat4 Camera::WorldToCameraMatrix() const {
    const Transform& transform = GetTransform();
    return View::LookFrom(transform.Position(), transform.Rotation());
}

// Takes the point back through the inverse matrix at both ends of the depth range, -1 and 1; the
// ray runs from the near one towards the far one.
Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    const Mat4 inverse = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    const Vec2 ndc = viewport * 2.0f - 1.0f;
    Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f), farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    // A perspective ray starts at the camera; an orthographic one on the near plane.
    const Vec3 origin = orthographic ? Vec3(nearPoint) : GetTransform().Position();
    return Ray(origin, Vec3(farPoint) - Vec3(nearPoint));
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
    const Vec4 pixels = PixelRect();
    return ViewportPointToRay({(pixel.x - pixels.x) / pixels.z, (pixel.y - pixels.y) / pixels.w});
}

// z is measured along the camera's forward and is negative behind it. Callers must check it, since
// a point behind the camera still gets x and y.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 clip = ProjectionMatrix() * WorldToCameraMatrix() * Vec4(world, 1.0f);
    const float distance = glm::dot(world - GetTransform().Position(), GetTransform().Forward());
    // A point in the plane of a perspective camera has no place on the picture, so the centre is
    // returned in place of a division by zero.
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, distance};
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 viewport = WorldToViewportPoint(world);
    const Vec4 pixels = PixelRect();
    return {pixels.x + viewport.x * pixels.z, pixels.y + viewport.y * pixels.w, viewport.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    const Ray ray = ViewportPointToRay(Vec2(viewport));
    // The distance is measured along the camera's forward, not along the ray.
    const float along = glm::dot(ray.direction, GetTransform().Forward());
    if (orthographic || along <= 1e-6f) return ray.At(viewport.z);
    // Where the forward part of the direction is 0.5, a distance of 2 needs 4 steps along the ray.
    return GetTransform().Position() + ray.direction * (viewport.z / along);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& pixelAndDistance) const {
    const Vec4 pixels = PixelRect();
    return ViewportToWorldPoint({(pixelAndDistance.x - pixels.x) / pixels.z,
                                 (pixelAndDistance.y - pixels.y) / pixels.w, pixelAndDistance.z});
}

// With eyes set, their views differ only in matrices, position, target and viewport; cacheStatic
// and followsRenderScale keep their default of false.
void Camera::AddViews(std::vector<View>& views) const {
    View view;
    view.name = GetObject().Name();
    view.clear = clearMode;
    view.clearColor = backgroundColor;
    view.layerMask = cullingMask;
    view.bloom = bloom;
    view.shadows = shadows;
    if (!eyes.empty()) {
        for (const Eye& eye : eyes) {
            View eyeView = view;
            eyeView.view = eye.view;
            eyeView.projection = eye.projection;
            eyeView.position = eye.position;
            eyeView.target = eye.target;
            eyeView.viewport = eye.viewport;
            views.push_back(std::move(eyeView));
        }
        return;
    }
    view.view = WorldToCameraMatrix();
    view.projection = ProjectionMatrix();
    view.position = GetTransform().Position();
    view.viewport = TargetViewport();
    view.cacheStatic = cacheStaticScene;
    if (targetTexture) {
        view.target = RenderTarget::ToTexture(targetTexture);
    } else {
        view.followsRenderScale = followsRenderScale;
    }
    views.push_back(std::move(view));
}

void Camera::Render() {
    RenderSystem::RenderCamera(*this);
}

}  // namespace qz::engine
