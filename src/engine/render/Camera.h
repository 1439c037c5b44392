// A camera on a scene object: it looks along the object's forward (+z) with a vertical field of view,
// or orthographically, and draws the layers in its culling mask into the screen, a render texture or,
// when a headset sets its eyes, one view an eye. Cameras draw in order of `depth`, lowest first.
// Screen points are pixels from the bottom left of the camera's target.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/render/Frame.h"
#include "engine/scene/Component.h"

namespace qz::engine {

class RenderTexture;

class Camera : public Cloneable<Camera> {
public:
    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.05f;     // metres
    float farClip = 100.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the height in view
    ClearMode clearMode = ClearMode::ColorAndDepth;
    Vec4 backgroundColor{0.06f, 0.045f, 0.04f, 1.0f};
    uint32_t cullingMask = ~0u;
    float depth = 0.0f;
    std::shared_ptr<RenderTexture> targetTexture;  // none: the screen
    Vec4 rect{0, 0, 1, 1};                         // the part of the target, as fractions
    std::optional<float> aspectOverride;
    bool followsRenderScale = true;  // only for the screen
    bool bloom = false;
    bool shadows = true;
    bool cacheStaticScene = true;  // see View::cacheStatic; only for a single view, never for eyes

    // One eye of a headset: where it is and how it sees, and the image it draws into.
    struct Eye {
        Mat4 view{1.0f};
        Mat4 projection{1.0f};
        Vec3 position{0.0f};
        RenderTarget target;
        Vec4 viewport{0, 0, 1, 1};
    };
    // Set each frame by the headset; while not empty, the camera draws these in place of its own view.
    std::vector<Eye> eyes;

    // The first enabled camera tagged "MainCamera".
    static Camera* Main();
    // Every enabled camera on an active object.
    static const std::vector<Camera*>& Live();

    IVec2 TargetSize() const;
    // The camera's part of its target, in pixels. On the screen `rect` is a part of the screen's area,
    // which is the whole window unless a fixed shape was asked for (engine/core/ScreenArea.h).
    Vec4 PixelRect() const;
    // The same as fractions of the target.
    Vec4 TargetViewport() const;
    float Aspect() const;
    Mat4 ProjectionMatrix() const;
    Mat4 WorldToCameraMatrix() const;

    // From a pixel (from the bottom left of the target) into the scene.
    Ray ScreenPointToRay(const Vec2& pixel) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;
    // Pixels from the bottom left; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // 0 to 1 across the camera's rect; z is the distance in front of the camera.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // A pixel and a distance in front of the camera, back into the world.
    Vec3 ScreenToWorldPoint(const Vec3& pixelAndDistance) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewportAndDistance) const;

    // The views this camera adds to a frame: one, or one an eye.
    void AddViews(std::vector<View>& views) const;
    // Draws this camera now, into its target, whether it is enabled or not. Does nothing without a
    // renderer (as in tests that draw nothing).
    void Render();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace qz::engine
