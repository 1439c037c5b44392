// Flat quads for the interface and for text: a picture rectangle or a glyph, placed by its four corners
// on a canvas (x right, y up, facing a camera that looks along +z), written into one mesh a batch.
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace qz::engine {

namespace QuadMesh {
void Clear(MeshData& mesh);
// Corners: bottom left, top left, top right, bottom right. uvRect: x, y, width, height.
void Add(MeshData& mesh, const std::array<Vec3, 4>& corners, const Vec4& uvRect, const Vec4& color);
// An axis-aligned rectangle on the canvas plane (z = 0).
void AddRect(MeshData& mesh, const Vec2& min, const Vec2& max, const Vec4& uvRect, const Vec4& color);
// Closes the batch: one sub-mesh over every quad, and the bounds.
void Finish(MeshData& mesh);
}  // namespace QuadMesh

}  // namespace qz::engine
