// One frame as the renderer takes it: the views to draw (screen, eyes, textures), the things that may
// be drawn in them, and the lights. The scene's renderers and cameras fill it each frame; tests and
// tools can fill it by hand. Items point at meshes and materials that must outlive the Render call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProperty.h"

namespace qz::engine {

class Mesh;
class Material;

enum class ClearMode { None, Depth, ColorAndDepth };

struct View {
    std::string name;
    Mat4 view{1.0f};        // world to view: left-handed, the camera looks along +z
    Mat4 projection{1.0f};  // view to clip, as the helpers below build it
    Vec3 position{0.0f};    // the camera in the world, for sorting and lighting
    RenderTarget target;
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the target, from the bottom left
    ClearMode clear = ClearMode::ColorAndDepth;
    Vec4 clearColor{0, 0, 0, 1};
    uint32_t layerMask = ~0u;
    // Drawn at the renderer's render scale and stretched to the viewport; overlay items stay sharp.
    bool followsRenderScale = false;
    bool bloom = false;
    bool shadows = true;
    // Keeps the static opaque items drawn, with their depth, for as long as the camera and they stay
    // as they are; each frame then draws only what moves. Stops by itself while the camera moves.
    bool cacheStatic = false;

    // Projections. A vertical field of view in degrees; aspect is width over height.
    static Mat4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
    // An orthographic view `halfHeight` tall above and below its centre.
    static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
    // An asymmetric frustum from the tangents of its four half-angles (left and down negative), as a
    // headset gives one for each eye.
    static Mat4 OffCenter(float tanLeft, float tanRight, float tanDown, float tanUp, float nearPlane,
                          float farPlane);
    // The world-to-view matrix of a camera at `position` turned by `rotation`.
    static Mat4 LookFrom(const Vec3& position, const Quat& rotation);
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    uint32_t subMesh = 0;
    const Material* material = nullptr;
    Mat4 world{1.0f};
    Bounds bounds;  // in the world, for culling and sorting
    int layer = 0;
    // Within a queue, lower first. Between equals, opaque items go front to back, transparent ones back
    // to front, and overlay items (laid out, not placed in depth) in the order given.
    int sortOrder = 0;
    const PropertySet* overrides = nullptr;  // per-renderer values that win over the material's
    std::span<const Mat4> bones;             // skinning palette: mesh space to the item's space
    bool castShadows = true;
    bool receiveShadows = true;
    // Never moves or changes: may be drawn once and kept (with its baked light, without live shadows).
    bool isStatic = false;
    // The index of the one view that draws it, whatever that view's layer mask; -1 for every view
    // that sees its layer. The screen overlay draws its items this way in a view that sees no layer.
    int onlyInView = -1;
};

enum class LightType { Directional, Point, Spot };

struct LightItem {
    LightType type = LightType::Point;
    Vec3 position{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 color{1.0f};  // linear, intensity included
    float range = 10.0f;
    float spotAngle = 30.0f;       // full cone, degrees
    float innerSpotAngle = 20.0f;  // where the falloff begins
    uint32_t cullingMask = ~0u;    // the layers it lights
    bool shadows = false;
    float shadowStrength = 1.0f;
};

struct Frame {
    std::vector<View> views;
    std::vector<DrawItem> items;
    std::vector<LightItem> lights;
    Vec3 ambient{0.2f};
    float time = 0.0f;  // seconds, for shaders that move

    void Clear() {
        views.clear();
        items.clear();
        lights.clear();
    }
};

}  // namespace qz::engine
