/*
 * Rebuilds a ribbon mesh from the point list each time Collect runs, and adds it to the frame.
 * Widths and colours are spread by point index, not by distance, before LineStrip::Build writes
 * the geometry.
 */
#include "engine/render/LineRenderer.h"

#include "engine/scene/Transform.h"

namespace qz::engine {

LineRenderer::LineRenderer() : mesh(Mesh::Create({}, true)) {
    materials = {DefaultMaterial()};
    castShadows = false;
    receiveShadows = false;
}

// The copy gets its own mesh because Collect rewrites it; with a shared one, both lines would show
// whichever was collected last.
LineRenderer::LineRenderer(const LineRenderer& other)
    : Cloneable(other),
      positions(other.positions),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      startColor(other.startColor),
      endColor(other.endColor),
      useWorldSpace(other.useWorldSpace),
      loop(other.loop),
      mesh(Mesh::Create({}, true)) {}

std::shared_ptr<Material> LineRenderer::DefaultMaterial() {
    static const auto material = Material::CreateTransparent("line", "Default-Line");
    return material;
}

Bounds LineRenderer::WorldBounds() const {
    const Mat4& toWorld = GetTransform().LocalToWorld();
    // With no points, the bounds shrink to the object's own position.
    if (positions.empty()) return {Vec3(toWorld[3]), Vec3(toWorld[3])};
    const float widest = std::max(startWidth, endWidth) * 0.5f;
    Bounds bounds;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 at = useWorldSpace ? positions[i] : Vec3(toWorld * Vec4(positions[i], 1.0f));
        if (i == 0) bounds = {at, at};
        bounds.Encapsulate(at);
    }
    bounds.min -= Vec3(widest);
    bounds.max += Vec3(widest);
    return bounds;
}

void LineRenderer::Collect(Frame& frame) {
    // Needing two points also keeps `last` from being zero in the division below: three points
    // give t = 0, 0.5 and 1.
    if (positions.size() < 2 || materials.empty() || !materials[0]) return;
    points.clear();
    const float last = static_cast<float>(positions.size() - 1);
    for (size_t i = 0; i < positions.size(); ++i) {
        const float t = static_cast<float>(i) / last;
        points.push_back({positions[i], Math::LerpUnclamped(startWidth, endWidth, t),
                          startColor + (endColor - startColor) * t});
    }
    LineStrip::Build(points, mesh->Edit(), loop);
    // World-space points are already in place, so they take an identity matrix.
    AddItems(frame, *mesh, useWorldSpace ? Mat4(1.0f) : GetTransform().LocalToWorld(), WorldBounds());
}

}  // namespace qz::engine
