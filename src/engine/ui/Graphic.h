// What an interface element draws: a coloured, optionally textured shape inside its rectangle. Graphics
// draw in hierarchy order within a canvas (a later sibling over an earlier one) and are hit by pointers
// and controller rays where they are raycast targets. UI is never culled by facing, so a world canvas
// reads correctly from the front whichever way its axes point.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace qz::engine {

class Texture;
class Material;

using Color = Vec4;

namespace Colors {
inline const Color White{1, 1, 1, 1}, Black{0, 0, 0, 1}, Clear{0, 0, 0, 0};
// From 0xRRGGBB and an alpha in 0..1.
inline Color Hex(uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}
}  // namespace Colors

// What the interface shader needs to draw a rounded rectangle with an outline on a quad: the point
// relative to the shape's centre (interpolated), the half size, the corner radius, the outline's width
// and colour, all in the element's own units. Packed into two spare vertex channels.
struct UiShape {
    Vec2 halfSize{0.0f};
    float radius = 0;
    float outlineWidth = 0;
    Color outlineColor{0.0f};

    bool Empty() const { return halfSize.x <= 0 || halfSize.y <= 0; }
    // The two channels of a vertex at `fromCenter`.
    Vec3 PackedA(Vec2 fromCenter) const { return {fromCenter.x, fromCenter.y, radius}; }
    Vec4 PackedB() const;
};

// One vertex of the interface mesh, in the element's own space.
struct UiVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
    Vec3 shapeA{0.0f};  // see UiShape
    Vec4 shapeB{0.0f};
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    // Two triangles, clockwise seen from the front (-z side) of the canvas.
    void AddQuad(const UiVertex& bottomLeft, const UiVertex& topLeft, const UiVertex& topRight,
                 const UiVertex& bottomRight);
};

// A piece of a graphic to draw: its mesh, the texture it samples and the material it needs (null for
// the interface's own). Graphics with the same texture and material are drawn together.
struct UiDrawPart {
    UiMesh mesh;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material;
};

// A region of a texture with optional borders for nine-slice scaling, in texture pixels.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Vec2 textureSize{1, 1};  // in pixels
    Rect region;             // in pixels; empty means the whole texture
    Vec4 border{0.0f};       // left, bottom, right, top, in pixels
    float pixelsPerUnit = 1.0f;
};

class Graphic : public Component {
public:
    Color color = Colors::White;
    bool raycastTarget = true;
    // Drawn on top of everything in the world (depth test off); for labels and panels that must stay
    // readable through the table or the hands.
    bool drawOverGeometry = false;
    std::shared_ptr<Material> material;  // null: the interface's default
    // The material it draws with when `material` is null. Its "GUIZTestMode" value is the depth test, so
    // a copy with 8 there draws over geometry.
    std::shared_ptr<Material> DefaultMaterial() const;

    RectTransform& GetRect() const { return AddRect(GetObject()); }
    // The colour it draws with: its own, times the alpha of the groups above it and any tint.
    Color EffectiveColor() const;
    // The tint a selectable applies (its state colour); multiplies the colour.
    Color tint = Colors::White;

    // Fills `mesh` in its own space (the rectangle's coordinates).
    virtual void Populate(UiMesh& mesh) const = 0;
    // The texture it draws with, if any.
    virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }
    // What to draw, in its own space: by default one part from Populate, MainTexture and `material`.
    // `parts` may hold parts from before, to be filled again; the count used is returned.
    virtual size_t CollectParts(std::vector<UiDrawPart>& parts);
    // A point in its own space that hits it (the rectangle, by default).
    virtual bool HitTest(Vec2 local) const { return GetRect().GetRect().Contains(local); }
};

class Image final : public Cloneable<Image, Graphic> {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    bool fillFromEnd = false;   // fill from the right or top instead
    Vec2 uvOffset{0.0f};        // scrolls the texture within the shape
    float cornerRadius = 0.0f;  // rounded corners, in canvas units
    float outlineWidth = 0.0f;  // drawn inside the shape's edge, in canvas units
    Color outlineColor = Colors::Black;

    void Populate(UiMesh& mesh) const override;
    std::shared_ptr<Texture> MainTexture() const override { return sprite.texture; }
};

// Shows a whole texture, such as a render texture (the avatar preview, LED text).
class RawImage final : public Cloneable<RawImage, Graphic> {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    void Populate(UiMesh& mesh) const override;
    std::shared_ptr<Texture> MainTexture() const override { return texture; }
};

// Fades, blocks or disables everything below it.
class CanvasGroup final : public Cloneable<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
    bool ignoreParentGroups = false;

    // The product of the alphas of the groups above an object, and whether they let rays and
    // interaction through.
    static float AlphaAt(const Object& object);
    static bool BlocksRaycastsAt(const Object& object);
    static bool InteractableAt(const Object& object);
};

// Clips the graphics below it to its rectangle (the box around it in its canvas's plane).
class RectMask final : public Cloneable<RectMask> {};

}  // namespace qz::engine
