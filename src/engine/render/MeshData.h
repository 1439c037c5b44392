// A mesh as the CPU keeps it: vertices, triangles in sub-meshes (one per material slot), bounds, and an
// optional skin. The bake step writes it to ".mesh" files and the game reads them back; meshes made or
// combined at run time use the same type. Front faces wind clockwise seen from outside (left-handed).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace qz::engine {

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Up to four bones a vertex; the weights add up to one.
struct SkinWeights {
    std::array<uint8_t, 4> bones{};
    Vec4 weights{1, 0, 0, 0};
};

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;       // empty, or one per vertex
    std::vector<Vec2> uvs;           // empty, or one per vertex; v = 0 is the bottom of a texture
    std::vector<Vec4> colors;        // empty, or one per vertex: tint in rgb, baked light in a
    std::vector<uint32_t> indices;   // triangles, three a face
    std::vector<SubMesh> subMeshes;  // at least one when there are indices
    std::vector<SkinWeights> skin;   // empty, or one per vertex
    // Empty, or one per vertex: four more values for shaders that want them (the interface puts the
    // shape of rounded panels here). Not kept in mesh files.
    std::vector<Vec4> uv2;
    std::vector<std::string> boneNames;
    std::vector<Mat4> inverseBindPoses;  // one per bone name
    Bounds bounds;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }

    void RecalculateBounds();
    // Smooth normals from the triangles, weighted by their area.
    void RecalculateNormals();
    // Appends another mesh's vertices and triangles, moved by `transform`, as new sub-meshes (or into
    // the last sub-mesh when `mergeSubMeshes`). Channels that only one side has are filled with defaults.
    void Append(const MeshData& other, const Mat4& transform = Mat4(1.0f), bool mergeSubMeshes = false);
    // Empty when the mesh is well formed; otherwise what is wrong with it.
    std::string Validate() const;
};

// The ".mesh" file: a small header, then each channel as a raw little-endian array.
namespace MeshFile {
std::vector<uint8_t> Encode(const MeshData& mesh);
// Nothing, with `error` set, when the bytes are not a whole, valid mesh.
std::optional<MeshData> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
bool Write(const std::filesystem::path& path, const MeshData& mesh, std::string* error = nullptr);
std::optional<MeshData> Read(const std::filesystem::path& path, std::string* error = nullptr);
}  // namespace MeshFile

}  // namespace qz::engine
