/*
 * Uploads an item's matrices to the program in use, skipping uniforms it lacks (negative
 * locations), then binds the mesh and draws one sub-mesh.
 */
#include "engine/render/ItemDraw.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/Mesh.h"

namespace qz::engine::render {

bool IsSkinned(const DrawItem& item) {
    return item.mesh->Skinned() && !item.bones.empty();
}

uint32_t DrawItemMesh(const DrawItem& item, const Shader::BuiltIns& at) {
    if (at.model >= 0) glUniformMatrix4fv(at.model, 1, GL_FALSE, &item.world[0][0]);
    // A palette longer than MaxBones is cut: of 120 bones, the first 96 are sent.
    if (IsSkinned(item) && at.bones >= 0)
        glUniformMatrix4fv(at.bones, static_cast<GLsizei>(std::min(item.bones.size(), MaxBones)), GL_FALSE,
                           &item.bones[0][0][0]);
    Mesh& mesh = const_cast<Mesh&>(*item.mesh);
    mesh.Bind();
    return mesh.DrawSubMesh(item.subMesh);
}

}  // namespace qz::engine::render
