/*
 * Turns a list of billboards into one mesh of four vertices and two triangles each, without
 * knowing the camera. The four vertices of a quad share its centre as position, while the corner's
 * offset and the turn travel in the normal, from which the shader spreads the quad.
 */
#include "engine/render/Billboard.h"

namespace qz::engine {

void BillboardMesh::Build(std::span<const Billboard> billboards, MeshData& mesh) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    mesh.bounds = {};
    const size_t count = billboards.size();
    mesh.positions.reserve(count * 4);
    mesh.normals.reserve(count * 4);
    mesh.uvs.reserve(count * 4);
    mesh.colors.reserve(count * 4);
    mesh.indices.reserve(count * 6);
    // Corners clockwise from the bottom left, as the front of a quad faces the camera.
    static constexpr Vec2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (size_t i = 0; i < count; ++i) {
        const Billboard& b = billboards[i];
        const auto base = static_cast<uint32_t>(mesh.positions.size());
        const float radians = -b.rotation * Math::Deg2Rad;
        for (const Vec2& corner : corners) {
            mesh.positions.push_back(b.position);
            // x and y hold the offset from the centre, z the turn in radians: size 2 puts the
            // first corner at (-1, -1).
            mesh.normals.emplace_back(corner * b.size, radians);
            mesh.uvs.emplace_back(b.uvRect.x + (corner.x + 0.5f) * b.uvRect.z,
                                  b.uvRect.y + (corner.y + 0.5f) * b.uvRect.w);
            mesh.colors.push_back(b.color);
        }
        // Indices count from the quad's own first vertex: the second quad gets 4, 5, 6 and 4, 6,
        // 7.
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        const Vec3 reach(b.size * 0.7072f);  // half the diagonal, whatever the turn
        if (i == 0) mesh.bounds = {b.position - reach, b.position + reach};
        mesh.bounds.Encapsulate(Bounds{b.position - reach, b.position + reach});
    }
    mesh.subMeshes = {{0, static_cast<uint32_t>(mesh.indices.size())}};
}

}  // namespace qz::engine
