// A smooth path through points, as a Catmull-Rom spline. The first and the last point only shape the
// ends: the path starts at the second point and ends at the last but one. It is walked at an even speed,
// by the length of each stretch.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine {

class CatmullRomPath {
public:
    // Throws std::invalid_argument with fewer than four points.
    explicit CatmullRomPath(std::span<const Vec3> points);
    CatmullRomPath(std::initializer_list<Vec3> points)
        : CatmullRomPath(std::span<const Vec3>(points.begin(), points.size())) {}

    // The point at share t of the path's length, t in [0, 1].
    Vec3 At(float t) const;
    Vec3 Start() const { return points[1]; }
    Vec3 End() const { return points[points.size() - 2]; }
    float Length() const { return lengths.back(); }
    std::span<const Vec3> Points() const { return points; }

private:
    Vec3 OnSegment(size_t segment, float u) const;

    std::vector<Vec3> points;
    std::vector<float> lengths;  // the path's length up to each sample, SamplesPerSegment a segment
};

}  // namespace qz::engine
