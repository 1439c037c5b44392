/*
 * Setup walks the loaded mesh renderers, and for each display lemon without a dish it first moves
 * the lemon across its plate and then builds a trigger box, a Dish and a hover highlight around
 * it. The move has to come before the bounds are read, because the box is placed and sized from
 * them. HasDish recognises the result of an earlier run, so Setup can be called again without
 * stacking dishes.
 */
#include "vr/table/VRLemonDish.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "match/table/Dish.h"
#include "match/vr/VRTabletop.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTemplates.h"

namespace qz::vr {

using namespace engine;

bool IsOnlineTable() {
    return VRNetBootstrap::IsOnline();
}

Vec3 VRLemonDish::OppositeOnPlate(Vec3 point, Vec3 plateCenter) {
    return {2 * plateCenter.x - point.x, point.y, 2 * plateCenter.z - point.z};
}

// Starts at `from` itself and climbs. A "Plate_" object without a renderer is passed over and the
// climb goes on; a null `from` gives null.
Renderer* VRLemonDish::FindPlateRenderer(Transform* from) {
    for (Object* o = from ? &from->GetObject() : nullptr; o; o = o->Parent())
        if (o->Name().starts_with("Plate_"))
            if (auto* renderer = o->GetComponent<Renderer>()) return renderer;
    return nullptr;
}

// Turns the object behind the prop's source renderer, not the lemon passed in, then refreshes the
// props fed from it. If the prop, its source or the plate is missing nothing moves, and Setup
// builds the dish where the lemon already lies.
void VRLemonDish::MoveToOppositeCorner(Renderer& lemon) {
    Object* parent = lemon.GetObject().Parent();
    auto* prop = lemon.GetComponent<VRTabletopProp>();
    Renderer* source = prop ? prop->SourceRenderer() : nullptr;
    Renderer* plate = source ? FindPlateRenderer(&source->GetTransform()) : nullptr;
    if (!parent || !prop || !source || !plate) return;
    // When the source sits under a "lemon..." parent, that parent is turned instead, so its
    // children keep their arrangement.
    Object* sourceParent = source->GetObject().Parent();
    Transform& moved = sourceParent && sourceParent->Name().starts_with("lemon")
                           ? sourceParent->GetTransform()
                           : source->GetTransform();
    // Half a turn about the plate's vertical axis: mirrored across the plate and turned round.
    const Vec3 c = plate->WorldBounds().Center();
    const Quat half = Math::AngleAxis(180.0f, Math::Up);
    moved.SetPositionAndRotation(c + half * (moved.Position() - c), half * moved.Rotation());
    for (VRTabletopProp* other : parent->GetComponentsInChildren<VRTabletopProp>(true))
        if (Renderer* s = other->SourceRenderer(); s && s->GetObject().IsChildOf(moved.GetObject()))
            other->Refresh();
}

bool VRLemonDish::HasDish(const Renderer& lemon) {
    if (lemon.GetObject().GetComponentInChildren<Dish>(true)) return true;
    // The dish is built beside the lemon, so a second set-up finds it there.
    const Object* parent = lemon.GetObject().Parent();
    if (!parent) return false;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        const Object& sibling = parent->Child(i);
        if (sibling.Name() != DishName || sibling.IsBeingDestroyed() || !sibling.GetComponent<Dish>())
            continue;
        // The same parent may hold dishes of several lemons, so the name alone proves nothing. A
        // dish counts only if its highlight lists this renderer, which relies on Setup handing the
        // lemon to Attach.
        const auto* source = sibling.GetComponent<VRHoverHighlightSource>();
        if (!source) continue;
        for (const auto& r : source->renderers)
            if (r.Get() == &lemon) return true;
    }
    return false;
}

int VRLemonDish::Setup() {
    if (IsOnlineTable()) return 0;
    std::shared_ptr<Template> lemonTemplate = LoadVRTemplate(TemplatePath);
    if (!lemonTemplate) {
        Log::Warning("[VRLemonDish] レモンのテンプレートが見つかりません: {}", TemplatePath);
        return 0;
    }
    int built = 0;
    for (MeshRenderer* lemon : World::FindAll<MeshRenderer>()) {
        if (lemon->GetObject().Name() != DisplayName || HasDish(*lemon)) continue;
        MoveToOppositeCorner(*lemon);
        const Bounds bounds = lemon->WorldBounds();
        const Vec3 c = bounds.Center(), e = bounds.Extents();
        Object& dishObject = Object::Create(DishName, lemon->GetObject().Parent());
        dishObject.SetLayer(VRShichirinLayout::SurfaceLayer);
        dishObject.GetTransform().SetPositionAndRotation(c, Math::Identity);
        // The collider's size is in local units, so metres are divided by the inherited scale; the
        // floor keeps a zero scale from dividing by zero. A lemon 0.06 m wide gets 0.08 m, which
        // is a size of 0.16 under a scale of 0.5.
        const Vec3 scale = glm::max(glm::abs(dishObject.GetTransform().LossyScale()), Vec3(1e-4f));
        auto& box = dishObject.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size =
            Vec3(2 * e.x + BoxMargin, std::max(2 * e.y + BoxMargin, MinHeight), 2 * e.z + BoxMargin) / scale;
        auto& dish = dishObject.AddComponent<Dish>();
        dish.SetMeatTemplates({lemonTemplate}, true);
        VRHoverHighlightSource::Attach(dishObject, true, {lemon});
        ++built;
    }
    return built;
}

}  // namespace qz::vr
