#include "foundation/core/Search.h"

#include "engine/scene/Object.h"

namespace qz::Search {

using engine::Vec3;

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
    if (lengths >= 1e-15f)
        angle =
            std::acos(std::clamp(glm::dot(forward, toTarget) / lengths, -1.0f, 1.0f)) * engine::Math::Rad2Deg;
    float reach = glm::length(toTarget);
    float distance = std::clamp(reach - targetRadius, 0.0f, reach);

    if (angle < see_angle / 2 && distance < see_range && target.GetObject().ActiveSelf())
        return {true, distance};
    return {false, NotSeen};
}

}  // namespace qz::Search
