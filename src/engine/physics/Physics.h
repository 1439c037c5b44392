// Queries against every enabled collider on an active object: rays, sphere sweeps and overlaps. There are
// no bodies and no simulation. A layer mask has bit N set for layer N; triggers are met unless a query
// leaves them out. Results go into the caller's buffer, nearest first for casts and in enabling order
// for overlaps; a full buffer keeps the nearest hits, and the count says how many were written.
// Nothing here allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

namespace qz::engine {

enum class TriggerQuery {
    Default,  // as Physics::queriesHitTriggers says
    Ignore,
    Include,
};

class Physics {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;

    // Whether queries with TriggerQuery::Default meet triggers.
    static inline bool queriesHitTriggers = true;

    static uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

    // The nearest hit. A ray that starts inside a collider does not meet it.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITY,
                                             uint32_t layerMask = AllLayers,
                                             TriggerQuery triggers = TriggerQuery::Default);
    static int RaycastAll(const Ray& ray, std::span<RaycastHit> results, float maxDistance = INFINITY,
                          uint32_t layerMask = AllLayers, TriggerQuery triggers = TriggerQuery::Default);

    // A sphere of `radius` moved from ray.origin along ray.direction. The nearest-hit form passes over
    // colliders that the sphere overlaps where it starts; the all-hits form reports them at distance 0,
    // at their point nearest to the start.
    static std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = INFINITY,
                                                uint32_t layerMask = AllLayers,
                                                TriggerQuery triggers = TriggerQuery::Default);
    static int SphereCastAll(const Ray& ray, float radius, std::span<RaycastHit> results,
                             float maxDistance = INFINITY, uint32_t layerMask = AllLayers,
                             TriggerQuery triggers = TriggerQuery::Default);

    // Colliders that share a point with the shape; touching counts.
    static int OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> results,
                             uint32_t layerMask = AllLayers, TriggerQuery triggers = TriggerQuery::Default);
    // The capsule around the segment from a to b; a == b is a sphere.
    static int OverlapCapsule(const Vec3& a, const Vec3& b, float radius, std::span<Ref<Collider>> results,
                              uint32_t layerMask = AllLayers, TriggerQuery triggers = TriggerQuery::Default);
    static int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                          std::span<Ref<Collider>> results, uint32_t layerMask = AllLayers,
                          TriggerQuery triggers = TriggerQuery::Default);

    // Every collider that queries can meet, in the order they were enabled.
    static std::span<Collider* const> Colliders() { return colliders; }

private:
    friend class Collider;
    static void Register(Collider& collider);
    static void Unregister(Collider& collider);

    static inline std::vector<Collider*> colliders;
};

}  // namespace qz::engine
