/*
 * Builds a puck from two nested objects: the returned root, which the caller can move and turn,
 * and a holder under it that keeps the centring, turn and scale. Create copies the piece's mesh
 * renderers into the holder in the piece's own axes, measures them together and then fits the
 * holder. Hide switches off the real piece's colliders and renderers and leaves its objects in
 * place.
 */
#include "vr/minigames/pachinko/PachinkoPuckCopy.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "match/meat/Meat.h"

namespace qz::vr {

using namespace engine;

Transform* PachinkoPuckCopy::Create(Meat& meat, Transform& parent, float longestSide,
                                    const std::string& name) {
    Object& root = Object::Create(name, &parent.GetObject());
    Object& holder = Object::Create("Meat", &root);
    const Transform& piece = meat.GetTransform();
    const Quat inverse = Math::Inverse(piece.Rotation());
    // Scale is left at 1, so sizes measured through this matrix stay in world units while the axes
    // are the piece's.
    const Mat4 toPiece = glm::inverse(Math::TRS(piece.Position(), piece.Rotation(), Vec3(1.0f)));
    bool any = false;
    Vec3 low(0.0f), high(0.0f);
    for (MeshRenderer* renderer : meat.GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (!renderer->mesh) continue;
        const Transform& t = renderer->GetTransform();
        Object& part = Object::Create(renderer->GetObject().Name(), &holder);
        part.GetTransform().SetLocalPosition(inverse * (t.Position() - piece.Position()));
        part.GetTransform().SetLocalRotation(inverse * t.Rotation());
        part.GetTransform().SetLocalScale(t.LossyScale());
        auto& copy = part.AddComponent<MeshRenderer>();
        copy.mesh = renderer->mesh;
        copy.materials = renderer->materials;
        copy.castShadows = false;
        const Mat4 r = toPiece * t.LocalToWorld();
        const Bounds& b = renderer->mesh->LocalBounds();
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the corner: i = 5 takes max x, min y and max z.
            const Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                              i & 4 ? b.max.z : b.min.z};
            const Vec3 p = Vec3(r * Vec4(corner, 1.0f));
            // The first corner sets both bounds, so the initial zeros never widen the box.
            low = any ? glm::min(low, p) : p;
            high = any ? glm::max(high, p) : p;
            any = true;
        }
    }
    if (any) {
        // The piece's thinnest side turns to face the player, so the puck shows its broad face.
        const Vec3 size = high - low, centre = (low + high) * 0.5f;
        // Ties go to x, then y. A size of (0.10, 0.02, 0.06) picks y, so the piece's up axis turns
        // to forward, and k is longestSide / 0.10.
        const Vec3 thin = size.x <= size.y && size.x <= size.z ? Math::Right
                          : size.y <= size.z                   ? Math::Up
                                                               : Math::Forward;
        const Quat q = Math::FromToRotation(thin, Math::Forward);
        const float k = longestSide / std::max({size.x, size.y, size.z, 0.0001f});
        holder.GetTransform().SetLocalRotation(q);
        holder.GetTransform().SetLocalScale(Vec3(k));
        // The holder scales and rotates before it moves, so this offset brings the box's centre to
        // the root's origin.
        holder.GetTransform().SetLocalPosition(-(q * centre) * k);
    }
    // With no mesh found the root still comes back, with an empty holder.
    return &root.GetTransform();
}

void PachinkoPuckCopy::Hide(Meat& meat) {
    for (Collider* collider : meat.GetObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(false);
    for (Renderer* renderer : meat.GetObject().GetComponentsInChildren<Renderer>(true))
        renderer->SetEnabled(false);
}

}  // namespace qz::vr
