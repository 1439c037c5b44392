/*
 * Builds a display copy of a piece from its meshes, measures such a copy, and switches the real
 * piece off. Create gathers the parts under a holder in the piece's own frame while growing a box
 * around them, then turns, scales and shifts the holder alone. The returned root therefore stays
 * free for the caller to move. ProjectVertices reads the transforms as they stand, so a copy
 * should be placed before it is measured.
 */
#include "vr/minigames/MeatVisualCopy.h"

#include <array>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "match/meat/Meat.h"

namespace qz::vr {

using namespace engine;

Transform* MeatVisualCopy::Create(Meat& meat, Transform& parent,
                                  const std::function<float(const Bounds&)>& scaleFor,
                                  const std::string& name) {
    Object& root = Object::Create(name, &parent.GetObject());
    Object& holder = Object::Create("Meat", &root);
    const Transform& piece = meat.GetTransform();
    const Quat inverse = Math::Inverse(piece.Rotation());
    // The scale here is one, so the box keeps the piece's world scale, matching the lossy scale
    // given to each part.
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
        const Vec3 mn = b.min, mx = b.max;
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
            const Vec3 p = Vec3(r * Vec4(corner, 1.0f));
            // The first corner seeds both ends; starting from zero would stretch the box to
            // include the piece's origin.
            if (!any) low = high = p;
            low = glm::min(low, p);
            high = glm::max(high, p);
            any = true;
        }
    }
    // With no mesh there is no box: scaleFor is not called and the caller still gets a root, with
    // nothing to draw.
    if (any) {
        const Vec3 size = high - low, centre = (low + high) * 0.5f;
        Vec3 thin = Math::Right;
        // Ties go to x, then y. A box of 0.2 by 0.05 by 0.1 picks Up, so its y axis is turned onto
        // z.
        if (size.x <= size.y && size.x <= size.z)
            thin = Math::Right;
        else if (size.y <= size.z)
            thin = Math::Up;
        else
            thin = Math::Forward;
        const Quat q = Math::FromToRotation(thin, Math::Forward);
        Bounds box;
        box.min = low;
        box.max = high;
        const float k = scaleFor(box);
        holder.GetTransform().SetLocalRotation(q);
        holder.GetTransform().SetLocalScale(Vec3(k));
        // A point c lands at position + q * c * k, so this offset brings the box centre exactly
        // onto the root.
        holder.GetTransform().SetLocalPosition(-(q * centre) * k);
    }
    return &root.GetTransform();
}

std::vector<Vec2> MeatVisualCopy::ProjectVertices(Transform& copy, const Transform& frame) {
    std::vector<Vec2> points;
    const Mat4 toFrame = frame.WorldToLocal();
    for (MeshRenderer* renderer : copy.GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (!renderer->mesh) continue;
        const Mat4 r = toFrame * renderer->GetTransform().LocalToWorld();
        // Shared vertices are not merged, and z is dropped after the transform, so the points are
        // a flat outline cloud in the frame's units.
        for (const Vec3& v : renderer->mesh->Data().positions) {
            const Vec4 p = r * Vec4(v, 1.0f);
            points.emplace_back(p.x, p.y);
        }
    }
    return points;
}

void MeatVisualCopy::Hide(Meat* meat) {
    if (!meat) return;
    for (Collider* collider : meat->GetObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(false);
    for (Renderer* renderer : meat->GetObject().GetComponentsInChildren<Renderer>(true))
        renderer->SetEnabled(false);
}

}  // namespace qz::vr
