// A half-line: where it starts and the unit direction it runs in. Cameras make them from screen points
// and physics casts them.
#pragma once

#include "engine/core/Math.h"

namespace qz::engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction = Math::Forward;  // unit length; zero when made from a zero vector

    Ray() = default;
    Ray(const Vec3& origin, const Vec3& direction) : origin(origin), direction(Math::Normalized(direction)) {}

    Vec3 At(float distance) const { return origin + direction * distance; }
};

}  // namespace qz::engine
