/*
 * Tests visibility by angle and distance alone; nothing here checks for obstacles in between. The
 * search collects colliders around the eye with a physics query, then puts each one through the
 * single-target test and keeps the nearest. Both work out the eye point in the same way, so the
 * query sphere and the test share a centre.
 */
#include "foundation/core/Search.h"

#include "engine/scene/Object.h"

namespace qz::Search {

using engine::Vec3;

// The position plays no part. A dir of (0, 0, 1) gives 90 and (-1, 0, 0) gives 180.
float GetAnglesFromDir(const Vec3&, const Vec3& dir) {
    return std::atan2(dir.z, dir.x) * engine::Math::Rad2Deg;
}

std::pair<bool, float> CanSeeObject(const engine::Transform& transform, const engine::Transform& target,
                                    float targetRadius, float positionZ, float see_range, float see_angle) {
    Vec3 forward = transform.Forward();
    Vec3 eye = transform.Position() + forward * positionZ;
    Vec3 toTarget = target.Position() - eye;
    toTarget.y = 0;

    float lengths = glm::length(forward) * glm::length(toTarget);
    float angle = 0;
    // A target straight above or below the eye has no direction and keeps angle 0, so it counts as
    // ahead. The clamp stops rounding past 1 from making acos return NaN.
    if (lengths >= 1e-15f)
        angle =
            std::acos(std::clamp(glm::dot(forward, toTarget) / lengths, -1.0f, 1.0f)) * engine::Math::Rad2Deg;
    float reach = glm::length(toTarget);
    // With reach 5 and radius 1 the distance is 4; an eye within the radius gets 0.
    float distance = std::clamp(reach - targetRadius, 0.0f, reach);

    // A see_angle of 90 allows less than 45 degrees to either side.
    if (angle < see_angle / 2 && distance < see_range && target.GetObject().ActiveSelf())
        return {true, distance};
    return {false, NotSeen};
}

std::pair<engine::Object*, float> SearchSeeObject(const engine::Transform& transform, float positionZ,
                                                  float see_range, float see_angle,
                                                  std::span<engine::Ref<engine::Collider>> overlapColliders,
                                                  uint32_t objectLayerMask,
                                                  const std::function<float(engine::Object&)>& onCheck) {
    Vec3 eye = transform.Position() + transform.Forward() * positionZ;
    int count = engine::Physics::OverlapSphere(eye, see_range, overlapColliders, objectLayerMask,
                                               engine::TriggerQuery::Ignore);
    if (count == 0) return {nullptr, 0.0f};

    std::pair<engine::Object*, float> best{nullptr, NotSeen};
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = overlapColliders[static_cast<size_t>(i)].Get();
        if (!collider) continue;
        engine::Object& object = collider->GetObject();
        float radius = onCheck ? onCheck(object) : 0.0f;
        // Written as a negation so that NaN, which fails every comparison, is passed over too.
        if (!(radius >= 0)) continue;
        auto [seen, distance] =
            CanSeeObject(transform, object.GetTransform(), radius, positionZ, see_range, see_angle);
        if (seen && distance < best.second) best = {&object, distance};
    }
    return best;
}

}  // namespace qz::Search
