/*
 * Builds the meshes of images and works out what canvas groups do to the objects beneath them.
 * Populate takes the rectangle, the texture region and the effective colour, and adds quads for a
 * plain, nine-patch or partly filled image; CollectParts pairs that mesh with its texture and
 * material. Group alpha is multiplied into the vertex colours here, so a change to a group's alpha
 * shows only once the mesh is built again. The group queries walk up from an object through its
 * parents and share one loop.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/ui/CanvasRenderer.h"

namespace qz::engine {

// Two triangles that share the diagonal from bottom left to top right. The base index is taken
// before the vertices are added, so a second quad in the mesh uses 4, 5, 6 and 4, 6, 7.
void UiMesh::AddQuad(const UiVertex& bottomLeft, const UiVertex& topLeft, const UiVertex& topRight,
                     const UiVertex& bottomRight) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {bottomLeft, topLeft, topRight, bottomRight});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Each channel is rounded to 0 to 63 and takes one base-64 digit, red highest and alpha lowest.
// Opaque white gives 64^4 - 1 = 16777215, just under 2^24, up to which a float holds every whole
// number. Another bit per channel would lose the low digits.
Vec4 UiShape::PackedB() const {
    // The outline's colour as four 6-bit numbers in one float, which holds them exactly.
    auto q = [](float v) { return std::round(Math::Clamp01(v) * 63.0f); };
    float packed = ((q(outlineColor.r) * 64.0f + q(outlineColor.g)) * 64.0f + q(outlineColor.b)) * 64.0f +
                   q(outlineColor.a);
    return {halfSize.x, halfSize.y, outlineWidth, packed};
}

std::shared_ptr<Material> Graphic::DefaultMaterial() const {
    return CanvasRenderer::DefaultMaterial(drawOverGeometry);
}

// Reuses the first part, so its mesh is cleared before it is filled. The return value is how many
// parts are in use, not the size of the list: an empty mesh gives 0 although the part stays there.
size_t Graphic::CollectParts(std::vector<UiDrawPart>& parts) {
    if (parts.empty()) parts.emplace_back();
    UiDrawPart& part = parts[0];
    part.mesh.Clear();
    Populate(part.mesh);
    part.texture = MainTexture();
    part.material = material;
    return part.mesh.Empty() ? 0 : 1;
}

// Groups fade only the alpha; the colour channels come from the graphic's colour and tint alone.
Color Graphic::EffectiveColor() const {
    Color c = color * tint;
    c.a *= CanvasGroup::AlphaAt(GetObject());
    return c;
}

namespace {

UiVertex Vertex(Vec2 p, Vec2 uv, const Color& color) {
    return {Vec3(p, 0.0f), uv, color};
}

// Texture coordinates of a sprite's region: (u0, v0) bottom left to (u1, v1) top right.
Rect UvRect(const Sprite& sprite) {
    // A sprite without a region shows its whole texture.
    if (sprite.region.width <= 0 || sprite.region.height <= 0) return {0, 0, 1, 1};
    // At least one pixel each way, so an unset texture size doesn't divide by zero.
    Vec2 size = glm::max(sprite.textureSize, Vec2(1.0f));
    return {sprite.region.x / size.x, sprite.region.y / size.y, sprite.region.width / size.x,
            sprite.region.height / size.y};
}

void SimpleQuad(UiMesh& mesh, Rect r, Rect uv, const Color& color, const UiShape& shape = {}) {
    UiVertex corners[4] = {
        Vertex(r.Min(), uv.Min(), color), Vertex({r.x, r.y + r.height}, {uv.x, uv.y + uv.height}, color),
        Vertex(r.Max(), uv.Max(), color), Vertex({r.x + r.width, r.y}, {uv.x + uv.width, uv.y}, color)};
    if (!shape.Empty()) {
        Vec4 b = shape.PackedB();
        for (UiVertex& v : corners) {
            // The corner's offset from the centre differs at each vertex and is interpolated
            // across the quad, which tells the shader where a pixel lies within the shape;
            // `shapeB` is the same at all four.
            v.shapeA = shape.PackedA(Vec2(v.position) - r.Center());
            v.shapeB = b;
        }
    }
    mesh.AddQuad(corners[0], corners[1], corners[2], corners[3]);
}

}  // namespace

void Image::Populate(UiMesh& mesh) const {
    Rect r = GetRect().GetRect();
    Rect uv = UvRect(sprite);
    uv.x += uvOffset.x;
    uv.y += uvOffset.y;
    Color c = EffectiveColor();
    // The shader rounds corners and draws the outline from the half size, radius and outline width.
    UiShape shape;
    if (cornerRadius > 0 || outlineWidth > 0) {
        // The outline has its own colour, which EffectiveColor doesn't cover, so tint and group
        // alpha are applied to it here; otherwise a fading image would keep a solid outline.
        Color outline = outlineColor * tint;
        outline.a *= CanvasGroup::AlphaAt(GetObject());
        shape = {{r.width * 0.5f, r.height * 0.5f}, cornerRadius, outlineWidth, outline};
    }

    if (type == Type::Sliced && sprite.border != Vec4(0.0f)) {
        // Nine patches: the corners keep their size, the edges and middle stretch.
        Vec2 texture = glm::max(sprite.textureSize, Vec2(1.0f));
        // Turns border pixels into rectangle units: a 20 pixel border at 2 pixels per unit is 10
        // units wide. The texture coordinates below divide the same border by the texture size
        // instead.
        float scale = 1.0f / std::max(sprite.pixelsPerUnit, 1e-3f);
        // The border holds left, bottom, right and top in x, y, z and w. The four values are the
        // cell edges from left to right.
        float xs[4] = {r.x, r.x + sprite.border.x * scale, r.x + r.width - sprite.border.z * scale,
                       r.x + r.width};
        float ys[4] = {r.y, r.y + sprite.border.y * scale, r.y + r.height - sprite.border.w * scale,
                       r.y + r.height};
        float us[4] = {uv.x, uv.x + sprite.border.x / texture.x,
                       uv.x + uv.width - sprite.border.z / texture.x, uv.x + uv.width};
        float vs[4] = {uv.y, uv.y + sprite.border.y / texture.y,
                       uv.y + uv.height - sprite.border.w / texture.y, uv.y + uv.height};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                Rect cellUv{us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
                // A border of zero gives empty cells, and a rectangle narrower than its two side
                // borders gives a middle column of negative width; neither is drawn.
                if (cell.width > 0 && cell.height > 0) SimpleQuad(mesh, cell, cellUv, c);
            }
        return;
    }
    if (type == Type::Filled && fillAmount < 1.0f) {
        float amount = Math::Clamp01(fillAmount);
        if (amount <= 0.0f) return;
        if (fillMethod == FillMethod::Radial360) {
            // A fan from the centre, clockwise from the top.
            Vec2 center = r.Center();
            const int segments = 48;
            // Fewer segments for a smaller fill, so each covers at most 1/48 of a turn: an amount
            // of 0.25 uses 12, and 0.3 uses 15, as 14.4 is rounded up.
            int used = std::max(1, static_cast<int>(std::ceil(segments * amount)));
            auto at = [&](float t) {
                // t is a part of a full turn: 0 points up, 0.25 right and 0.5 down.
                float angle = Math::Pi * 0.5f - t * 2.0f * Math::Pi;
                Vec2 d{std::cos(angle), std::sin(angle)};
                // Onto the rectangle's edge.
                float k = std::min(std::abs(d.x) > 1e-6f ? r.width * 0.5f / std::abs(d.x) : 1e9f,
                                   std::abs(d.y) > 1e-6f ? r.height * 0.5f / std::abs(d.y) : 1e9f);
                return center + d * k;
            };
            // Maps a point by its place in the rectangle, so the fan uncovers the picture without
            // bending it. The lower limit on the size avoids a division by zero in an empty
            // rectangle.
            auto uvAt = [&](Vec2 p) {
                Vec2 f = (p - r.Min()) / glm::max(r.Size(), Vec2(1e-6f));
                return uv.Min() + f * uv.Size();
            };
            for (int i = 0; i < used; ++i) {
                float t0 = amount * i / used, t1 = amount * (i + 1) / used;
                Vec2 a = at(t0), b = at(t1);
                // The centre is given twice because AddQuad wants four corners; the second
                // triangle has no area and draws nothing.
                mesh.AddQuad(Vertex(center, uvAt(center), c), Vertex(a, uvAt(a), c), Vertex(b, uvAt(b), c),
                             Vertex(center, uvAt(center), c));
            }
            return;
        }
        // Rectangle and texture region shrink together, so the picture is cut off, not squeezed.
        // At 0.25 a 200 wide image becomes 50 wide, and filling from the end moves it 150 to the
        // right.
        Rect part = r, partUv = uv;
        if (fillMethod == FillMethod::Horizontal) {
            part.width *= amount;
            partUv.width *= amount;
            if (fillFromEnd) part.x += r.width - part.width, partUv.x += uv.width - partUv.width;
        } else {
            part.height *= amount;
            partUv.height *= amount;
            if (fillFromEnd) part.y += r.height - part.height, partUv.y += uv.height - partUv.height;
        }
        SimpleQuad(mesh, part, partUv, c);
        return;
    }
    SimpleQuad(mesh, r, uv, c, shape);
}

void RawImage::Populate(UiMesh& mesh) const {
    SimpleQuad(mesh, GetRect().GetRect(), uvRect, EffectiveColor());
}

namespace {

// Visits the enabled groups from the object itself upwards. The walk ends when `visit` returns
// false, or after a group that ignores its parents, which is itself still counted.
template <typename F>
void ForGroups(const Object& object, F&& visit) {
    for (const Object* o = &object; o; o = o->Parent())
        if (CanvasGroup* group = o->GetComponent<CanvasGroup>(); group && group->Enabled()) {
            if (!visit(*group)) return;
            if (group->ignoreParentGroups) return;
        }
}

}  // namespace

// Nested groups multiply: 0.5 within 0.8 gives 0.4. Without any group the result is 1.
float CanvasGroup::AlphaAt(const Object& object) {
    float alpha = 1.0f;
    ForGroups(object, [&](const CanvasGroup& g) {
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

// One group that doesn't block is enough to let the pointer through, so the walk stops there. An
// object under no group blocks.
bool CanvasGroup::BlocksRaycastsAt(const Object& object) {
    bool blocks = true;
    ForGroups(object, [&](const CanvasGroup& g) {
        blocks = blocks && g.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

bool CanvasGroup::InteractableAt(const Object& object) {
    bool interactable = true;
    ForGroups(object, [&](const CanvasGroup& g) {
        interactable = interactable && g.interactable;
        return interactable;
    });
    return interactable;
}

}  // namespace qz::engine
