// What an eye on the horizontal plane can see: a target inside its cone of view and its range.
#pragma once

#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

namespace qz::Search {

// The heading of dir on the horizontal plane in degrees, counted from +x toward +z.
float GetAnglesFromDir(const engine::Vec3& position, const engine::Vec3& dir);

// Whether an eye positionZ ahead of `transform` sees the target (within half of see_angle of its forward
// direction and nearer than see_range, measured on the horizontal plane to the target's edge), and how
// far; infinity when it does not. A target whose object is switched off is never seen.
std::pair<bool, float> CanSeeObject(const engine::Transform& transform, const engine::Transform& target,
                                    float targetRadius, float positionZ, float see_range, float see_angle);

// The nearest object that the eye sees among the colliders within see_range of it (triggers left out);
// the caller's buffer bounds how many are looked at. onCheck gives each object's radius, and an object
// it gives a negative or NaN radius is passed over. (null, 0) when nothing is in range, (null, infinity)
// when nothing in range is seen; of equally near objects the first wins.
std::pair<engine::Object*, float> SearchSeeObject(const engine::Transform& transform, float positionZ,
                                                  float see_range, float see_angle,
                                                  std::span<engine::Ref<engine::Collider>> overlapColliders,
                                                  uint32_t objectLayerMask,
                                                  const std::function<float(engine::Object&)>& onCheck = {});

inline constexpr float NotSeen = std::numeric_limits<float>::infinity();

}  // namespace qz::Search
