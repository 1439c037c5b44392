// An axis-aligned box given by its corners: what meshes, renderers and colliders report as their extent.
#pragma once

#include "engine/core/Math.h"

namespace qz::engine {

struct Bounds {
    Vec3 min{0.0f}, max{0.0f};

    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    Vec3 Size() const { return max - min; }
    void Encapsulate(const Vec3& point);
    void Encapsulate(const Bounds& other);
    bool Contains(const Vec3& point) const;
    // The bounds of this box after a transform (the box around the moved corners).
    Bounds Transformed(const Mat4& matrix) const;
};

}  // namespace qz::engine
