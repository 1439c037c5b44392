/*
 * Grows, tests and transforms axis-aligned boxes; points on the faces count as inside.
 */
#include "engine/core/Bounds.h"

namespace qz::engine {

void Bounds::Encapsulate(const Vec3& point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
}

void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.min);
    Encapsulate(other.max);
}

bool Bounds::Contains(const Vec3& point) const {
    return glm::all(glm::greaterThanEqual(point, min)) && glm::all(glm::lessThanEqual(point, max));
}

Bounds Bounds::Transformed(const Mat4& matrix) const {
    Vec3 center = Vec3(matrix * Vec4(Center(), 1.0f));
    Vec3 e = Extents();
    Vec3 extents{0.0f};
    // Sums the absolute columns, each scaled by its half size: half sizes (1, 1, 1) turned 45
    // degrees about z give about (1.41, 1.41, 1).
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(Vec3(matrix[axis])) * e[axis];
    return {center - extents, center + extents};
}

}  // namespace qz::engine
