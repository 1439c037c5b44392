// A mesh that can be drawn: the CPU data stays readable (bounds, sub-meshes, vertices), and its GPU
// buffers are made on first draw and made again after any change. Dynamic meshes (particles, lines,
// interface quads) change every frame and are uploaded into the same buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshData.h"

namespace qz::engine {

class Mesh {
public:
    explicit Mesh(MeshData data = {}, bool dynamic = false);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    static std::shared_ptr<Mesh> Create(MeshData data, bool dynamic = false) {
        return std::make_shared<Mesh>(std::move(data), dynamic);
    }

    const MeshData& Data() const { return data; }
    // For changes in place; the next draw uploads them. Call RecalculateBounds on the data if the
    // vertices moved.
    MeshData& Edit() {
        changed = true;
        ++version;
        return data;
    }
    void Replace(MeshData replacement) {
        data = std::move(replacement);
        changed = true;
        ++version;
    }
    // Grows with every Edit or Replace.
    uint64_t Version() const { return version; }
    const Bounds& LocalBounds() const { return data.bounds; }
    const std::string& Name() const { return data.name; }
    bool Skinned() const { return !data.skin.empty(); }
    bool Dynamic() const { return dynamic; }
    size_t SubMeshCount() const { return data.subMeshes.size(); }

    // Binds the vertex array, uploading first when needed. Needs a current context.
    void Bind();
    // Draws one sub-mesh of the bound mesh; returns the triangles drawn.
    uint32_t DrawSubMesh(size_t index) const;

private:
    void Upload();

    MeshData data;
    bool dynamic;
    bool changed = true;
    uint64_t version = 0;
    GpuName vertexArray, vertexBuffer, skinBuffer, uv2Buffer, indexBuffer;
    bool shortIndices = false;
    size_t vertexCapacity = 0, indexCapacity = 0;
};

}  // namespace qz::engine
