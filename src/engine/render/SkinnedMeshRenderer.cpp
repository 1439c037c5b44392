/*
 * Turns the current pose of a skeleton into one matrix a bone and hands it on with the mesh. Three
 * lists go by the same index: the mesh's bone names, `bones` and the inverse bind poses. BindBones
 * fills `bones` in that order, and Collect computes the palette from it every time.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/ItemDraw.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace qz::engine {
namespace {

constexpr float BoneMargin = 0.05f;  // metres around each bone: flesh reaches past the joints

}  // namespace

void SkinnedMeshRenderer::BindBones(Object& skeleton) {
    bones.clear();
    if (!mesh) return;
    for (const std::string& name : mesh->Data().boneNames) {
        Object* found = skeleton.Name() == name ? &skeleton : skeleton.FindDeep(name);
        // A name that is not found still takes a slot, or the bones after it would shift to wrong
        // indices.
        bones.emplace_back(found ? &found->GetTransform() : nullptr);
    }
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Mat4& world = GetTransform().LocalToWorld();
    Bounds bounds = mesh ? mesh->LocalBounds().Transformed(world) : Bounds{Vec3(world[3]), Vec3(world[3])};
    for (const Ref<Transform>& bone : bones) {
        if (const Transform* t = bone.Get()) {
            const Vec3 at = t->Position();
            bounds.Encapsulate(Bounds{at - Vec3(BoneMargin), at + Vec3(BoneMargin)});
        }
    }
    return bounds;
}

// The mesh must be set. With three bind poses and two bones, the third matrix stays identity,
// which leaves its vertices unbent.
void SkinnedMeshRenderer::UpdatePalette() {
    const MeshData& data = mesh->Data();
    const size_t count = std::min<size_t>(data.inverseBindPoses.size(), render::MaxBones);
    palette.assign(count, Mat4(1.0f));
    const Mat4 toRenderer = GetTransform().WorldToLocal();
    for (size_t i = 0; i < count && i < bones.size(); ++i) {
        if (const Transform* bone = bones[i].Get()) {
            // Read from the right: mesh space to bone space at bind time, to the world by the
            // bone's present pose, then into the renderer's space.
            palette[i] = toRenderer * bone->LocalToWorld() * data.inverseBindPoses[i];
        }
    }
}

void SkinnedMeshRenderer::Collect(Frame& frame) {
    if (!mesh) return;
    UpdatePalette();
    AddItems(frame, *mesh, GetTransform().LocalToWorld(), WorldBounds(), palette);
}

void SkinnedMeshRenderer::RemapReferences(const CloneMap& map) {
    for (Ref<Transform>& bone : bones) map.Remap(bone);
    map.Remap(rootBone);
}

}  // namespace qz::engine
