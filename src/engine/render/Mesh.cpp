/*
 * Packs a mesh's separate CPU channels into GPU buffers and draws index ranges from them. Bind
 * creates the vertex array and buffers when there is no live one, then runs Upload if the data
 * changed; DrawSubMesh relies on that bind and on the index width Upload chose. Each GL name is
 * stored with the device generation it was made in, and because the CPU data is kept, the buffers
 * can be filled again under a new generation. Construction touches no GL, so a mesh can be made
 * before a context is current.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace qz::engine {
namespace {

// The vertex as the GPU sees it: 36 bytes.
struct Vertex {
    // Upload takes attribute offsets from these fields, but component counts and types are written
    // out there, so a changed field needs its glVertexAttribPointer call changed too.
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

struct SkinVertex {
    uint8_t bones[4];
    float weights[4];
};

// Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Deletes only a live name, then clears it, so a second call does nothing.
void Drop(GpuName& name, void (*deleteFunction)(GLsizei, const GLuint*)) {
    if (name.Live()) deleteFunction(1, &name.name);
    name = {};
}

// epoxy exposes GL calls as function pointers resolved at run time, so plain functions wrap them
// to match Drop's parameter type.
void DeleteVertexArrays(GLsizei n, const GLuint* names) {
    glDeleteVertexArrays(n, names);
}
void DeleteBuffers(GLsizei n, const GLuint* names) {
    glDeleteBuffers(n, names);
}

}  // namespace

Mesh::Mesh(MeshData data, bool dynamic) : data(std::move(data)), dynamic(dynamic) {}

Mesh::~Mesh() {
    Drop(vertexArray, DeleteVertexArrays);
    Drop(vertexBuffer, DeleteBuffers);
    Drop(skinBuffer, DeleteBuffers);
    Drop(uv2Buffer, DeleteBuffers);
    Drop(indexBuffer, DeleteBuffers);
}

void Mesh::Bind() {
    if (!vertexArray.Live()) {
        const uint32_t generation = GraphicsDevice::Generation();
        // The generation is recorded before glGen fills in the names. Capacities go back to zero
        // below because the new buffers have no storage yet, and `changed` forces a full upload.
        vertexArray = vertexBuffer = indexBuffer = {0, generation};
        skinBuffer = uv2Buffer = {};
        glGenVertexArrays(1, &vertexArray.name);
        glGenBuffers(1, &vertexBuffer.name);
        glGenBuffers(1, &indexBuffer.name);
        vertexCapacity = indexCapacity = 0;
        changed = true;
    }
    // Must come before Upload: the attribute layout and the index buffer binding are recorded in
    // whichever vertex array is bound.
    glBindVertexArray(vertexArray.name);
    if (changed) Upload();
}

void Mesh::Upload() {
    const size_t count = data.positions.size();
    std::vector<Vertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        Vertex& v = vertices[i];
        const Vec3& p = data.positions[i];
        // Vertices without a normal, uv or colour get up, zero and opaque white.
        const Vec3 n = i < data.normals.size() ? data.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < data.uvs.size() ? data.uvs[i] : Vec2(0);
        const Vec4 c = i < data.colors.size() ? data.colors[i] : Vec4(1);
        v = {{p.x, p.y, p.z},
             {n.x, n.y, n.z},
             {uv.x, uv.y},
             {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
    }
    const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer.name);
    const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    if (dynamic && vertices.size() <= vertexCapacity && vertexCapacity > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
    } else {
        // Dynamic buffers get half as much again: 100 vertices reserve 150, so a later 120 reuses
        // the storage and 151 reallocates to 226. Ten vertices reserve the minimum of 64.
        vertexCapacity = dynamic ? std::max<size_t>(vertices.size() * 3 / 2, 64) : vertices.size();
        // Reserved with no data first, because the capacity may exceed the vector and passing its
        // pointer here would read past its end.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(Vertex)), nullptr,
                     usage);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
    }
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE maps bytes 0..255 to 0..1 in the shader; the bone indices below pass GL_FALSE so
    // that 7 arrives as 7.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));

    if (!data.skin.empty()) {
        std::vector<SkinVertex> skin(count);
        for (size_t i = 0; i < count && i < data.skin.size(); ++i) {
            const SkinWeights& w = data.skin[i];
            // The shaders hold 96 bones; a bone past them would read outside the palette.
            auto bone = [](uint8_t index) { return std::min<uint8_t>(index, 95); };
            skin[i] = {{bone(w.bones[0]), bone(w.bones[1]), bone(w.bones[2]), bone(w.bones[3])},
                       {w.weights.x, w.weights.y, w.weights.z, w.weights.w}};
        }
        if (!skinBuffer.Live()) {
            skinBuffer = {0, GraphicsDevice::Generation()};
            glGenBuffers(1, &skinBuffer.name);
        }
        glBindBuffer(GL_ARRAY_BUFFER, skinBuffer.name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)), skin.data(),
                     usage);
        const auto skinStride = static_cast<GLsizei>(sizeof(SkinVertex));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    } else {
        glDisableVertexAttribArray(4);
        glDisableVertexAttribArray(5);
        // With the array disabled, the shader reads this constant: full weight on the first bone
        // slot.
        glVertexAttrib4f(5, 1, 0, 0, 0);
    }

    if (!data.uv2.empty()) {
        std::vector<Vec4> extra(data.uv2);
        // Pads a short channel with zeros or cuts a long one, so the buffer holds one entry per
        // vertex.
        extra.resize(count, Vec4(0.0f));
        if (!uv2Buffer.Live()) {
            uv2Buffer = {0, GraphicsDevice::Generation()};
            glGenBuffers(1, &uv2Buffer.name);
        }
        glBindBuffer(GL_ARRAY_BUFFER, uv2Buffer.name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(extra.size() * sizeof(Vec4)), extra.data(),
                     usage);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Vec4), nullptr);
    } else {
        glDisableVertexAttribArray(6);
        glVertexAttrib4f(6, 0, 0, 0, 0);
    }

    // Small meshes take 16-bit indices: half the bytes to read per triangle.
    shortIndices = count <= 65535;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.name);
    std::vector<uint16_t> shorts;
    const void* indexData = data.indices.data();
    size_t indexSize = sizeof(uint32_t);
    if (shortIndices) {
        // Narrowing loses nothing while every index is below the vertex count, here at most 65535.
        shorts.assign(data.indices.begin(), data.indices.end());
        indexData = shorts.data();
        indexSize = sizeof(uint16_t);
    }
    const auto indexBytes = static_cast<GLsizeiptr>(data.indices.size() * indexSize);
    const size_t indexNeed = data.indices.size() * indexSize;
    if (dynamic && indexNeed <= indexCapacity && indexCapacity > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indexData);
    } else {
        // Capacity is counted in bytes, unlike vertexCapacity, because the index width may change
        // between uploads. 200 bytes reserve 300; 72 reserve the minimum of 256.
        indexCapacity = dynamic ? std::max<size_t>(indexNeed * 3 / 2, 256) : indexNeed;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity), nullptr, usage);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indexData);
    }
    changed = false;
}

// Call after Bind, and bind again after an edit: the range is checked against the CPU indices but
// drawn from the uploaded ones. A missing, empty or out-of-range sub-mesh draws nothing and
// returns 0.
uint32_t Mesh::DrawSubMesh(size_t index) const {
    if (index >= data.subMeshes.size()) return 0;
    const SubMesh& sub = data.subMeshes[index];
    if (sub.indexCount == 0 || sub.firstIndex + sub.indexCount > data.indices.size()) return 0;
    const size_t indexSize = shortIndices ? sizeof(uint16_t) : sizeof(uint32_t);
    // GL wants the start as a byte offset: first index 36 is byte 72 with 16-bit indices and 144
    // with 32-bit ones.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount),
                   shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(sub.firstIndex * indexSize));
    return sub.indexCount / 3;
}

}  // namespace qz::engine
