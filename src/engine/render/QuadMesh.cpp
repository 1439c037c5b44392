/*
 * Appends quads to the arrays of a MeshData, four vertices and six indices each. A batch runs
 * Clear, then Add or AddRect for its quads, then Finish, since Add leaves the sub-mesh list and
 * bounds as they were.
 */
#include "engine/render/QuadMesh.h"

namespace qz::engine {

void QuadMesh::Clear(MeshData& mesh) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    mesh.subMeshes.clear();
    mesh.bounds = {};
}

void QuadMesh::Add(MeshData& mesh, const std::array<Vec3, 4>& corners, const Vec4& uvRect,
                   const Vec4& color) {
    // Read before the pushes, so it is the index of this quad's first vertex: with two quads
    // already in, base is 8 and the indices are 8, 9, 10 and 8, 10, 11.
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    const Vec2 uvs[4] = {{uvRect.x, uvRect.y},
                         {uvRect.x, uvRect.y + uvRect.w},
                         {uvRect.x + uvRect.z, uvRect.y + uvRect.w},
                         {uvRect.x + uvRect.z, uvRect.y}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.emplace_back(0, 0, -1);
        mesh.uvs.push_back(uvs[i]);
        mesh.colors.push_back(color);
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void QuadMesh::AddRect(MeshData& mesh, const Vec2& min, const Vec2& max, const Vec4& uvRect,
                       const Vec4& color) {
    Add(mesh, {Vec3(min.x, min.y, 0), Vec3(min.x, max.y, 0), Vec3(max.x, max.y, 0), Vec3(max.x, min.y, 0)},
        uvRect, color);
}

void QuadMesh::Finish(MeshData& mesh) {
    mesh.subMeshes = {{0, static_cast<uint32_t>(mesh.indices.size())}};
    mesh.RecalculateBounds();
}

}  // namespace qz::engine
