// What an eye on the horizontal plane can see: a target inside its cone of view and its range.
#pragma once

#include <limits>
#include <utility>

#include "engine/scene/Transform.h"

namespace qz::Search {

// The heading of dir on the horizontal plane in degrees, counted from +x toward +z.
float GetAnglesFromDir(const engine::Vec3& position, const engine::Vec3& dir);

// Whether an eye positionZ ahead of `transform` sees the target (within half of see_angle of its forward
// direction and nearer than see_range, measured on the horizontal plane to the target's edge), and how
// far; infinity when it does not. A target whose object is switched off is never seen.
std::pair<bool, float> CanSeeObject(const engine::Transform& transform, const engine::Transform& target,
                                    float targetRadius, float positionZ, float see_range, float see_angle);

inline constexpr float NotSeen = std::numeric_limits<float>::infinity();

}  // namespace qz::Search
