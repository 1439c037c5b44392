// Lines with a width in metres (the controller's ray, guides), written into a dynamic mesh for the
// "line" shader, which keeps the ribbon facing the camera.
#pragma once

#include <span>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace qz::engine {

struct LinePoint {
    Vec3 position{0.0f};
    float width = 0.005f;
    Vec4 color{1.0f};
};

namespace LineStrip {
// Replaces the mesh's contents with one ribbon through the points; fewer than two draw nothing.
void Build(std::span<const LinePoint> points, MeshData& mesh, bool loop = false);
}  // namespace LineStrip

}  // namespace qz::engine
