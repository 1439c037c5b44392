/*
 * Fits a camera's viewport to the wanted ratio and leaves the uncovered part of the screen to a
 * border camera. Starting creates the border camera if none is held yet and computes the first
 * rectangle; each later frame compares the camera's ratio with the stored one and recomputes only
 * on a difference.
 */
#include "foundation/ui/AspectCamera.h"

#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"

namespace qz::core {

void AspectCamera::OnStart() {
    aspectRate = aspect.x / aspect.y;
    camera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    // The border camera is static, so the first camera to start sets the colour of the bars for
    // all.
    if (!backgroundCamera) {
        engine::Object& object = engine::Object::Create("BG Color Camera");
        auto& border = object.AddComponent<engine::Camera>();
        border.depth = -99;
        border.fieldOfView = 1;
        border.nearClip = 1;
        border.farClip = 1.1f;
        border.cullingMask = 0;  // it only clears
        border.clearMode = engine::ClearMode::ColorAndDepth;
        border.backgroundColor = backgroundColor;
        border.shadows = false;
        backgroundCamera = engine::Ref<engine::Camera>(border);
    }
    UpdateViewport();
}

void AspectCamera::UpdateViewport() {
    engine::Camera* cam = camera.Get();
    if (!cam) return;
    engine::IVec2 size = engine::RenderTarget::ScreenSize();
    if (size.x <= 0 || size.y <= 0) return;
    // Both ratios are height over width, the inverse of aspectRate. For 4:3 on 1920x1080, wanted
    // is 0.75 and screen 0.5625, so the rectangle is 0.75 wide and starts at x 0.125, with bars
    // left and right.
    float wanted = aspect.y / aspect.x;
    float screen = static_cast<float>(size.y) / static_cast<float>(size.x);
    if (wanted <= screen)
        cam->rect = {0, (1 - wanted / screen) / 2, 1, wanted / screen};
    else
        cam->rect = {(1 - screen / wanted) / 2, 0, screen / wanted, 1};
    const engine::Vec4& r = cam->rect;
    // The 0.001 margin absorbs rounding, so a picture that fills the screen switches the border
    // camera off.
    bool full = r.x <= 0.001f && r.y <= 0.001f && r.x + r.z >= 0.999f && r.y + r.w >= 0.999f;
    if (auto* border = backgroundCamera.Get()) border->SetEnabled(!full);
}

bool AspectCamera::IsChangeAspect() const {
    engine::Camera* cam = camera.Get();
    // A missing camera counts as matching, which makes OnStep leave early.
    return !cam || cam->Aspect() == aspectRate;
}

void AspectCamera::OnStep() {
    if (IsChangeAspect()) return;
    UpdateViewport();
    if (auto* cam = camera.Get()) cam->aspectOverride.reset();
}

}  // namespace qz::core
