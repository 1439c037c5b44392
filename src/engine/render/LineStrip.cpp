/*
 * Writes two vertices per stop along the line and joins neighbouring stops with quads. Both
 * vertices lie on the centre line; the direction goes in the normal and the signed half width in
 * the second texture coordinate, so the shader can push them apart.
 */
#include "engine/render/LineStrip.h"

namespace qz::engine {

void LineStrip::Build(std::span<const LinePoint> points, MeshData& mesh, bool loop) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    mesh.subMeshes = {{0, 0}};
    mesh.bounds = {};
    const size_t count = points.size();
    if (count < 2) return;
    // A loop visits its first point twice: three points make four stops, and the last continues
    // the travelled length instead of falling back to 0.
    const size_t stops = loop ? count + 1 : count;
    float travelled = 0.0f;
    float widest = 0.0f;
    for (size_t s = 0; s < stops; ++s) {
        const LinePoint& point = points[s % count];
        // In a loop, the first and closing stops get the same two neighbours, so their directions
        // match where the ends meet.
        const Vec3& previous = points[s == 0 ? (loop ? count - 1 : 0) : (s - 1) % count].position;
        const Vec3& next =
            points[(s + 1 < stops) ? (s + 1) % count : (loop ? 1 % count : count - 1)].position;
        Vec3 along = Math::Normalized(next - previous);
        // The neighbours coincide where a line doubles back, as at the middle of A, B, A; the way
        // to the next point is used instead.
        if (along == Vec3(0.0f)) along = Math::Normalized(next - point.position);
        if (s > 0) travelled += glm::length(point.position - points[(s - 1) % count].position);
        for (float side : {-0.5f, 0.5f}) {
            mesh.positions.push_back(point.position);
            mesh.normals.push_back(along);
            mesh.uvs.emplace_back(travelled, side * point.width);
            mesh.colors.push_back(point.color);
        }
        widest = std::max(widest, point.width);
        if (s == 0) mesh.bounds = {point.position, point.position};
        mesh.bounds.Encapsulate(point.position);
        if (s + 1 < stops) {
            // Stop 1 owns vertices 2 and 3, and its quad reaches on to 4 and 5.
            const auto a = static_cast<uint32_t>(2 * s);
            // Both windings: a ribbon has no back to hide.
            mesh.indices.insert(mesh.indices.end(),
                                {a, a + 1, a + 3, a, a + 3, a + 2, a, a + 3, a + 1, a, a + 2, a + 3});
        }
    }
    mesh.bounds.min -= Vec3(widest * 0.5f);
    mesh.bounds.max += Vec3(widest * 0.5f);
    mesh.subMeshes = {{0, static_cast<uint32_t>(mesh.indices.size())}};
}

}  // namespace qz::engine
