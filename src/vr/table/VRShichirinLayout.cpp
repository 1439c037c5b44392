/*
 * Answers where a piece can rest and what a throw hits, working from the collider lists that
 * Configure hands over. The downward probes all end in RaycastSupports, which takes the nearest of
 * the listed supports and the dish contacts that VRTabletopProp reports. The throw's sweep asks
 * the physics world instead and filters the hits by the same lists. Enabled layouts enter
 * themselves in a static list, which ForScene searches first.
 */
#include "vr/table/VRShichirinLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "match/vr/VRTabletop.h"

namespace qz::vr {

using namespace engine;

namespace {

bool Live(const Collider* collider) {
    return collider && collider->Enabled() && collider->GetObject().ActiveInHierarchy();
}

template <typename T>
bool Contains(const std::vector<Ref<T>>& list, const Collider* collider) {
    // Without this, a null query would match an entry whose Ref resolves to null.
    if (!collider) return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<T>& entry) { return entry.Get() == collider; });
}

}  // namespace

VRShichirinLayout* VRShichirinLayout::ForScene(const Scene* scene) {
    for (VRShichirinLayout* layout : activeLayouts)
        if (layout->IsActiveAndEnabled() && layout->GetObject().GetScene() == scene) return layout;
    // Falls back to searching the world, for a layout that is not in the active list, for instance
    // after ResetLayouts emptied it; one already being destroyed is passed over.
    for (VRShichirinLayout* layout : World::FindAll<VRShichirinLayout>())
        if (layout->GetObject().GetScene() == scene && !layout->GetObject().IsBeingDestroyed()) return layout;
    return nullptr;
}

void VRShichirinLayout::OnEnabled() {
    if (std::find(activeLayouts.begin(), activeLayouts.end(), this) == activeLayouts.end())
        activeLayouts.push_back(this);
}

void VRShichirinLayout::OnDisabled() {
    std::erase(activeLayouts, this);
}

void VRShichirinLayout::Configure(CapsuleCollider* pan, std::vector<Collider*> logical,
                                  std::vector<Collider*> supports, BoxCollider* top, Transform* heater,
                                  std::vector<Renderer*> renderers) {
    panArea = Ref<CapsuleCollider>(pan);
    logicalTables.clear();
    for (Collider* c : logical) logicalTables.emplace_back(c);
    supportSurfaces.clear();
    for (Collider* c : supports) supportSurfaces.emplace_back(c);
    tabletop = Ref<BoxCollider>(top);
    heaterAnchor = Ref<Transform>(heater);
    visibleRenderers.clear();
    for (Renderer* r : renderers) visibleRenderers.emplace_back(r);
}

// When no box is set, the first box support named TabletopName is taken and remembered, so later
// calls skip the search. This caching is why neither this nor TryResolveRestSurface is const.
BoxCollider* VRShichirinLayout::Tabletop() {
    if (tabletop) return tabletop.Get();
    for (const Ref<Collider>& entry : supportSurfaces) {
        auto* box = dynamic_cast<BoxCollider*>(entry.Get());
        if (box && box->GetObject().Name() == TabletopName) {
            tabletop = Ref<BoxCollider>(box);
            return box;
        }
    }
    return nullptr;
}

Vec3 VRShichirinLayout::GrateCenterOf(const CapsuleCollider& capsule) {
    Vec3 c = capsule.WorldBounds().Center();
    // Only x and z come from the capsule; the height is the fixed cooking level.
    c.y = CookingY;
    return c;
}

Vec3 VRShichirinLayout::GrateCenter() const {
    if (const CapsuleCollider* pan = panArea.Get()) return GrateCenterOf(*pan);
    // Without a pan the object's own position stands in, with its own height rather than CookingY.
    return GetTransform().Position();
}

bool VRShichirinLayout::IsLogicalTable(const Collider* collider) const {
    return Contains(logicalTables, collider);
}

bool VRShichirinLayout::IsSupport(const Collider* collider) const {
    return Contains(supportSurfaces, collider);
}

// On a miss `point` is left at the origin, so callers must go by the return value.
bool VRShichirinLayout::RaycastSupports(const Ray& ray, Vec3& point) const {
    point = Vec3(0.0f);
    bool found = false;
    float best = INFINITY;
    for (const Ref<Collider>& entry : supportSurfaces) {
        const Collider* collider = entry.Get();
        if (!Live(collider)) continue;
        if (auto hit = collider->Raycast(ray, SupportRayLength); hit && hit->distance < best) {
            best = hit->distance;
            point = hit->point;
            found = true;
        }
    }
    RaycastHit dish;
    // With no support hit `best` is still infinite, so any dish hit wins; otherwise the dish must
    // be strictly nearer.
    if (VRTabletopProp::RaycastDishContacts(ray, SupportRayLength, GetObject().GetScene(), dish) &&
        dish.distance < best) {
        point = dish.point;
        found = true;
    }
    return found;
}

bool VRShichirinLayout::TrySupportBelow(Vec3 point, Vec3& surfacePoint) const {
    // Starting 2 m up with a 5 m ray, the probe reaches 3 m below the point. The first surface
    // from above wins, so the result can lie higher than `point`.
    return RaycastSupports(Ray(point + Vec3(0.0f, ProbeLift, 0.0f), -Math::Up), surfacePoint);
}

bool VRShichirinLayout::IsAboveSupport(Vec3 point) const {
    Vec3 ignored;
    return TrySupportBelow(point, ignored);
}

bool VRShichirinLayout::TrySupportDirectlyBelow(Vec3 point, Vec3& surfacePoint) const {
    return RaycastSupports(Ray(point, -Math::Up), surfacePoint);
}

bool VRShichirinLayout::TryResolveRestSurface(Vec3 point, Vec3& surfacePoint) {
    if (TrySupportBelow(point, surfacePoint)) return true;
    BoxCollider* top = Tabletop();
    if (!Live(top)) return false;
    const Bounds b = top->WorldBounds();
    const Vec3 c = b.Center(), e = b.Extents();
    auto clampAxis = [](float v, float center, float extent) {
        // The inset never exceeds the half extent, which keeps the clamp's lower bound from
        // passing its upper one. A half extent of 0.5 about 0 allows -0.41 to 0.41; one of 0.05
        // leaves only the centre.
        const float inset = std::min(TabletopEdgeInset, extent);
        return std::clamp(v, center - extent + inset, center + extent - inset);
    };
    const Vec3 clamped{clampAxis(point.x, c.x, e.x), c.y + e.y, clampAxis(point.z, c.z, e.z)};
    // Probed again at the clamped spot, since a support or dish there may stand above the
    // tabletop; failing that, the box's top face is the answer.
    if (!TrySupportBelow(clamped, surfacePoint)) surfacePoint = clamped;
    return true;
}

bool VRShichirinLayout::SphereCast(Vec3 origin, float radius, Vec3 direction, float distance, uint32_t mask,
                                   RaycastHit& nearestHit) const {
    nearestHit = {};
    // The surface layer is always swept, so supports are hit even when `mask` leaves it out.
    const uint32_t layers = mask | Physics::LayerBit(SurfaceLayer);
    Ray ray;
    ray.origin = origin;
    ray.direction = direction;
    int count;
    // A full buffer may have cut hits off, so 16 hits grow it to 32 and the sweep runs again until
    // there is room to spare. The buffer is static and keeps its size for later sweeps.
    while ((count = Physics::SphereCastAll(ray, radius, sweepBuffer, distance, layers,
                                           TriggerQuery::Ignore)) >= static_cast<int>(sweepBuffer.size()))
        sweepBuffer.resize(sweepBuffer.size() * 2);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const RaycastHit& hit = sweepBuffer[static_cast<size_t>(i)];
        const Collider* collider = hit.collider.Get();
        // A distance of zero marks a collider that the sphere already overlaps at its start.
        if (!collider || hit.distance <= 0 || IsLogicalTable(collider)) continue;
        if (collider->GetObject().Layer() == SurfaceLayer && !IsSupport(collider)) continue;
        if (!found || hit.distance < nearestHit.distance) {
            nearestHit = hit;
            found = true;
        }
    }
    return found;
}

float VRShichirinLayout::HighestSurfaceY() const {
    // Starting from the cooking level makes it the lower limit, and the result when there are no
    // supports.
    float y = CookingY;
    for (const Ref<Collider>& entry : supportSurfaces)
        if (const Collider* collider = entry.Get()) y = std::max(y, collider->WorldBounds().max.y);
    return y;
}

}  // namespace qz::vr
