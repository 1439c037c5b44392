// Camera-facing quads for particles (smoke, puffs, fire): the simulation fills a list each frame and
// this writes them into a dynamic mesh for the "particle" shader, which turns each quad to whichever
// view draws it, so one mesh serves both eyes.
#pragma once

#include <span>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace qz::engine {

struct Billboard {
    Vec3 position{0.0f};
    float size = 0.1f;      // metres across
    float rotation = 0.0f;  // degrees, clockwise on screen
    Vec4 color{1.0f};
    Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in the picture, for animated sheets
};

namespace BillboardMesh {
// Replaces the mesh's contents; bounds cover every quad at its largest.
void Build(std::span<const Billboard> billboards, MeshData& mesh);
}  // namespace BillboardMesh

}  // namespace qz::engine
