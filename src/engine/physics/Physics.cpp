/*
 * Runs each query as a linear pass over the registered colliders. Meets filters by layer, trigger
 * rule and active state before a world shape is built for the exact geometric test. Nearest-hit
 * casts remember the best hit with its owner, all-hits casts feed Insert, and the overlap queries
 * share one template. Register and Unregister maintain the list, whose order settles ties.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/physics/Casts.h"
#include "engine/physics/Overlaps.h"
#include "engine/scene/Object.h"

namespace qz::engine {
namespace {

bool Meets(const Collider& c, uint32_t layerMask, TriggerQuery triggers) {
    // LayerBit gives 0 for a layer outside 0..31, so such a collider is never met, not even with
    // AllLayers.
    if (!(layerMask & Physics::LayerBit(c.Layer()))) return false;
    if (c.isTrigger) {
        if (triggers == TriggerQuery::Ignore) return false;
        if (triggers == TriggerQuery::Default && !Physics::queriesHitTriggers) return false;
    }
    return c.IsActiveAndEnabled();
}

RaycastHit ToHit(const geometry::ShapeHit& hit, Collider& c) {
    return {hit.point, hit.normal, hit.distance, Ref<Collider>(c)};
}

// Keeps the buffer sorted by distance, nearest first; when it is full the farthest falls out. Equal
// distances keep the order in which colliders were enabled.
void Insert(std::span<RaycastHit> results, int& count, RaycastHit hit) {
    if (results.empty()) return;
    int at = count;
    while (at > 0 && results[at - 1].distance > hit.distance) --at;
    if (at == static_cast<int>(results.size())) return;
    // Opens a gap at `at`, working from the back so that no entry is overwritten before it has
    // moved. In a full buffer of three with distances 1, 4 and 6, a hit at 2 gives at = 1 and last
    // = 2: the 4 replaces the 6, the 2 takes its old place, and the count stays 3.
    int last = std::min(count, static_cast<int>(results.size()) - 1);
    for (int i = last; i > at; --i) results[i] = std::move(results[i - 1]);
    results[at] = std::move(hit);
    count = std::min(count + 1, static_cast<int>(results.size()));
}

template <class Query>
int Overlap(const Query& query, std::span<Ref<Collider>> results, uint32_t layerMask, TriggerQuery triggers) {
    int count = 0;
    for (Collider* c : Physics::Colliders()) {
        // Overlaps have no distance to rank by, so the first matches win and a full buffer ends
        // the scan. An empty buffer returns 0 before any test.
        if (count == static_cast<int>(results.size())) break;
        if (Meets(*c, layerMask, triggers) && geometry::Overlaps(query, c->WorldShape()))
            results[count++] = *c;
    }
    return count;
}

}  // namespace

void Physics::Register(Collider& collider) {
    // A second entry would make the all-hits and overlap queries report the collider twice.
    if (std::find(colliders.begin(), colliders.end(), &collider) == colliders.end())
        colliders.push_back(&collider);
}

void Physics::Unregister(Collider& collider) {
    // Erasing a pointer that is not listed does nothing, so a collider can be disabled and later
    // destroyed. One that is enabled again joins at the end of the order.
    std::erase(colliders, &collider);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask,
                                           TriggerQuery triggers) {
    std::optional<geometry::ShapeHit> best;
    Collider* owner = nullptr;
    for (Collider* c : colliders) {
        if (!Meets(*c, layerMask, triggers)) continue;
        auto hit = geometry::RayCast(ray, maxDistance, c->WorldShape());
        // The strict comparison leaves a tie with the collider enabled first. The hit and its
        // owner must change together, because ToHit pairs them below.
        if (hit && (!best || hit->distance < best->distance)) best = hit, owner = c;
    }
    if (!best) return std::nullopt;
    return ToHit(*best, *owner);
}

int Physics::RaycastAll(const Ray& ray, std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                        TriggerQuery triggers) {
    int count = 0;
    for (Collider* c : colliders) {
        if (!Meets(*c, layerMask, triggers)) continue;
        if (auto hit = geometry::RayCast(ray, maxDistance, c->WorldShape()))
            Insert(results, count, ToHit(*hit, *c));
    }
    return count;
}

std::optional<RaycastHit> Physics::SphereCast(const Ray& ray, float radius, float maxDistance,
                                              uint32_t layerMask, TriggerQuery triggers) {
    std::optional<geometry::ShapeHit> best;
    Collider* owner = nullptr;
    for (Collider* c : colliders) {
        if (!Meets(*c, layerMask, triggers)) continue;
        auto hit =
            geometry::SphereCast(ray, radius, maxDistance, c->WorldShape(), geometry::StartOverlap::Ignore);
        if (hit && (!best || hit->distance < best->distance)) best = hit, owner = c;
    }
    if (!best) return std::nullopt;
    return ToHit(*best, *owner);
}

int Physics::SphereCastAll(const Ray& ray, float radius, std::span<RaycastHit> results, float maxDistance,
                           uint32_t layerMask, TriggerQuery triggers) {
    int count = 0;
    for (Collider* c : colliders) {
        if (!Meets(*c, layerMask, triggers)) continue;
        // Shapes that overlap the start come back at distance 0, so Insert places them ahead of
        // everything farther along the path.
        auto hit =
            geometry::SphereCast(ray, radius, maxDistance, c->WorldShape(), geometry::StartOverlap::Report);
        if (hit) Insert(results, count, ToHit(*hit, *c));
    }
    return count;
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> results,
                           uint32_t layerMask, TriggerQuery triggers) {
    return Overlap(geometry::Sphere{center, radius}, results, layerMask, triggers);
}

int Physics::OverlapCapsule(const Vec3& a, const Vec3& b, float radius, std::span<Ref<Collider>> results,
                            uint32_t layerMask, TriggerQuery triggers) {
    // When a equals b, the segment has no length, and the distance functions treat it as a single
    // point.
    return Overlap(geometry::Capsule{a, b, radius}, results, layerMask, triggers);
}

int Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                        std::span<Ref<Collider>> results, uint32_t layerMask, TriggerQuery triggers) {
    // The rotation matrix has unit axes only for a unit quaternion, and clamping between
    // -halfExtents and halfExtents needs extents that are not negative.
    return Overlap(geometry::OrientedBox{center, Math::Normalized(rotation), glm::abs(halfExtents)}, results,
                   layerMask, triggers);
}

}  // namespace qz::engine
