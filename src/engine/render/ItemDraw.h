// Drawing one item's mesh with a program already in use: what the main passes and the shadow map share,
// so that both hand a model matrix and a skinning palette to their shaders the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/Frame.h"
#include "engine/render/Shader.h"

namespace qz::engine::render {

constexpr size_t MaxBones = 96;  // as many as the shaders' palette holds

// A skinned mesh with a palette to move it; without one it is drawn as it was modelled.
bool IsSkinned(const DrawItem& item);

// Sets the item's model matrix and, when skinned, its palette where the program reads them, then draws
// its sub-mesh. Returns the triangles drawn.
uint32_t DrawItemMesh(const DrawItem& item, const Shader::BuiltIns& at);

}  // namespace qz::engine::render
