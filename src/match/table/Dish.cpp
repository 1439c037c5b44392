/*
 * Makes raw pieces from a rotating list of templates and keeps the decorative pieces on the plate
 * in step with them. CreateMeat can turn a new piece like a decorative one through TryGetViewYaw,
 * which notes that one in lastAlignedView. HideViewOneMeat then hides the noted piece first, and
 * ShowViewOneMeat brings hidden pieces back, last hidden first.
 */
#include "match/table/Dish.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "match/GameManager.h"

namespace qz {

using namespace engine;

Meat* Dish::CreateMeat(Vec3 position, Vec3 dragPosition, bool isEndress, bool alignToView) {
    // The empty check also protects the modulo by the list's size below.
    if (!canCreateMeat || meatTemplates.empty()) return nullptr;
    // A client of a networked match gets null; pieces are made by the server or in a standalone
    // session.
    if (!GameManager::NetIsServer() && !GameManager::IsStandaloneSession()) return nullptr;

    const auto& chosen = meatTemplates[static_cast<size_t>(index) % meatTemplates.size()];
    float yaw = 0.0f;
    // This runs before the piece is instantiated, so lastAlignedView is already set if a listener
    // to the creation hides a decorative piece. Without a match the turn is random.
    if (!(alignToView && chosen && TryGetViewYaw(*chosen, position, yaw)))
        yaw = Random::Shared().Range(-90.0f, 90.0f);
    // The rotation moves on before the null check, so an empty entry costs one call and does not
    // block the dish.
    index = (index + 1) % static_cast<int>(meatTemplates.size());
    if (!chosen) return nullptr;

    Object& instance = chosen->Instantiate();
    instance.GetTransform().SetPositionAndRotation(dragPosition, Math::AngleAxis(yaw, Math::Up));
    Meat* created = instance.GetComponent<Meat>();
    meat = Ref<Meat>(created);
    // Without a running host the piece is a plain local object.
    if (auto* networked = instance.GetComponent<net::NetworkObject>();
        networked && !GameManager::NetIsServer())
        networked->SetOffline(true);
    if (!created) return nullptr;
    created->Setup(isEndress, allow_return_to_dish);
    return created;
}

void Dish::SetMeatTemplates(std::vector<std::shared_ptr<Template>> templates, bool allowReturnToDish) {
    meatTemplates = std::move(templates);
    // With the list emptied, HideViewOneMeat finds nothing to hide until viewMeats is filled
    // again.
    viewMeats.clear();
    allow_return_to_dish = allowReturnToDish;
    index = 0;
}

Object* Dish::FindViewMeat(const Transform* part) const {
    if (!part) return nullptr;
    // The part may lie deep inside a decorative piece; the result is the entry of viewMeats that
    // holds it. Hidden pieces do not match.
    for (const auto& view : viewMeats)
        if (Object* o = view.Get(); o && o->ActiveInHierarchy() && part->GetObject().IsChildOf(*o)) return o;
    return nullptr;
}

void Dish::HideViewOneMeat() {
    Object* chosen = FindViewMeat(lastAlignedView.Get());
    if (!chosen)
        for (const auto& view : viewMeats)
            if (Object* o = view.Get(); o && o->ActiveInHierarchy()) {
                chosen = o;
                break;
            }
    // The note serves one hide. Later calls without a new alignment take the first active piece in
    // list order.
    lastAlignedView = nullptr;
    if (!chosen) return;
    chosen->SetActive(false);
    hiddenViews.push_back(Ref<Object>(chosen));
}

void Dish::ShowViewOneMeat() {
    while (!hiddenViews.empty()) {
        Ref<Object> last = hiddenViews.back();
        hiddenViews.pop_back();
        // Entries that are gone or already active are dropped, so one call shows at most one
        // piece.
        if (Object* o = last.Get(); o && !o->ActiveSelf()) {
            o->SetActive(true);
            return;
        }
    }
}

bool Dish::TryGetViewYaw(const Template& meatTemplate, Vec3 near, float& yaw) {
    yaw = 0.0f;
    // The template's mesh, from a throwaway look at it; built inactive so that nothing of it runs.
    std::shared_ptr<Mesh> wanted;
    {
        Object& probe = Build([&]() -> Object& {
            Object& holder = Object::Create("ViewYawProbe");
            holder.SetActive(false);
            meatTemplate.Instantiate(&holder);
            return holder;
        });
        // The shared pointer keeps the mesh valid after the probe is destroyed.
        if (auto* renderer = probe.GetComponentInChildren<MeshRenderer>(true)) wanted = renderer->mesh;
        probe.Destroy();
    }
    if (!wanted) return false;

    MeshRenderer* best = nullptr;
    bool bestActive = false;
    float bestDistance = INFINITY;
    // Hidden pieces are searched too, so a turn can still be found when the plate looks empty.
    for (MeshRenderer* candidate : GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (candidate->mesh != wanted) continue;
        const bool active = candidate->GetObject().ActiveInHierarchy();
        const Vec3 p = candidate->GetTransform().Position();
        const float distance = (p.x - near.x) * (p.x - near.x) + (p.z - near.z) * (p.z - near.z);
        // An active piece beats a hidden one at any distance; distance decides between two of the
        // same state. It is squared and ignores height, which is enough for comparing.
        if (!best || (active && !bestActive) || (active == bestActive && distance < bestDistance)) {
            best = candidate;
            bestActive = active;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    // A hidden match lends its turn but is not noted, because it cannot be hidden again.
    lastAlignedView = bestActive ? Ref<Transform>(best->GetTransform()) : nullptr;
    Vec3 forward = best->GetTransform().Forward();
    forward.y = 0.0f;
    // A piece that points almost straight up or down has no usable heading, so the caller falls
    // back to a random turn.
    if (glm::dot(forward, forward) < 1e-6f) return false;
    // Measured from +Z towards +X: a forward of (1, 0, 0) gives 90 degrees.
    yaw = std::atan2(forward.x, forward.z) * Math::Rad2Deg;
    return true;
}

}  // namespace qz
