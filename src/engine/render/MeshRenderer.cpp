/*
 * Gives the mesh's bounds in world space and hands its sub-meshes to the frame; without a mesh,
 * the bounds shrink to the object's position.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Transform.h"

namespace qz::engine {

Bounds MeshRenderer::WorldBounds() const {
    const Mat4& world = GetTransform().LocalToWorld();
    if (!mesh) {
        const Vec3 at(world[3]);
        return {at, at};
    }
    return mesh->LocalBounds().Transformed(world);
}

void MeshRenderer::Collect(Frame& frame) {
    if (!mesh) return;
    AddItems(frame, *mesh, GetTransform().LocalToWorld(), WorldBounds());
}

}  // namespace qz::engine
