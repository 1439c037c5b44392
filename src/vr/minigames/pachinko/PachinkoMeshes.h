// The small meshes the pachinko decor is made of, built in code. Flat pieces that are seen from both
// sides carry each side on vertices of its own, so that each side is lit by its own normal.
#pragma once

#include "engine/render/MeshData.h"

namespace qz::vr {

struct PachinkoMeshes {
    // A filled circle in the local xy plane, facing +z.
    static engine::MeshData Disc(float radius, int segments);
    // A flat ring between two radii in the local xy plane, facing +z.
    static engine::MeshData Ring(float inner, float outer, int segments);
    // A rectangle centred on the origin in the xy plane, seen from both sides.
    static engine::MeshData Quad(float width, float height);
    // A tube from depth 0 to depth `height` along +z, closed by a cap at `height`, open at 0.
    static engine::MeshData Cylinder(float radius, float height, int segments);
    // A box centred on the origin, seen from outside and from inside.
    static engine::MeshData Box(float length, float thickness, float depth);
};

}  // namespace qz::vr
