/*
 * Measures what a wall prop shows and fits one box collider to it in the prop's own frame, so a
 * turned prop gets a box turned with it. The box is taken once; parts added or moved afterwards do
 * not change it.
 */
#include "vr/scene/wall/VRWallProps.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace qz::vr {

using namespace engine;

BoxCollider* VRWallProps::AddBoundsCollider(Object* root, std::span<const std::string> exclude) {
    if (!root) return nullptr;
    for (size_t i = 0; i < root->ChildCount(); ++i)
        if (Object& child = root->Child(i); child.Name() == ColliderName)
            return child.GetComponent<BoxCollider>();

    const Mat4 toRoot = root->GetTransform().WorldToLocal();
    // Starts inside out, so the first corner taken in sets both ends.
    Bounds box{Vec3(std::numeric_limits<float>::infinity()), Vec3(-std::numeric_limits<float>::infinity())};
    bool any = false;
    for (Renderer* renderer : root->GetComponentsInChildren<Renderer>(true)) {
        const std::string& name = renderer->GetObject().Name();
        if (std::find(exclude.begin(), exclude.end(), name) != exclude.end()) continue;
        // A mesh's own bounds follow its turn exactly; other renderers give their world box.
        Bounds local;
        // Stays identity for a renderer that is not a mesh, because its box is in world space
        // already.
        Mat4 toWorld(1.0f);
        if (auto* mesh = dynamic_cast<MeshRenderer*>(renderer); mesh && mesh->mesh) {
            local = mesh->mesh->LocalBounds();
            toWorld = renderer->GetTransform().LocalToWorld();
        } else {
            local = renderer->WorldBounds();
        }
        const Mat4 toBox = toRoot * toWorld;
        // Every corner has to be turned, since any of them may end up outermost; corner 5, for
        // one, is max x, min y, max z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p{corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                         corner & 4 ? local.max.z : local.min.z};
            box.Encapsulate(Vec3(toBox * Vec4(p, 1.0f)));
        }
        any = true;
    }
    if (!any) return nullptr;

    Object& holder = Object::Create(ColliderName, root);
    holder.SetLayer(WallLayer);
    holder.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    auto& collider = holder.AddComponent<BoxCollider>();
    collider.center = box.Center();
    collider.size = box.Size();
    return &collider;
}

}  // namespace qz::vr
