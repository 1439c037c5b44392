// Draws a mesh bent by a skeleton: each vertex follows up to four bones of `bones`, which are matched
// to the mesh's bone names by index. Bones that are missing stay in their bind pose.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace qz::engine {

class Transform;

class SkinnedMeshRenderer : public Cloneable<SkinnedMeshRenderer, Renderer> {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // Finds the bones by the mesh's bone names among the descendants of `skeleton`.
    void BindBones(Object& skeleton);

    // The mesh in its bind pose where the object is, grown to take in every bone.
    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;
    void RemapReferences(const CloneMap& map) override;

    // The palette of the last collect: mesh space to the renderer's space, one matrix a bone.
    const std::vector<Mat4>& Palette() const { return palette; }

private:
    void UpdatePalette();
    std::vector<Mat4> palette;
};

}  // namespace qz::engine
