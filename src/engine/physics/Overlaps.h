// Whether two solid shapes share a point, and the distances behind that answer. Touching counts.
#pragma once

#include "engine/physics/Shapes.h"

namespace qz::engine::geometry {

// The smallest squared distance between the two segments.
float SegmentSegmentDistanceSq(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1);

// The smallest squared distance between the segment and the solid box (0 when they meet). The piecewise
// quadratic is minimised exactly, piece by piece between the points where the segment crosses a face plane.
float SegmentBoxDistanceSq(const Vec3& a, const Vec3& b, const OrientedBox& box);

// Separating axes: the faces of both boxes and the cross products of their edges.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b);

bool Overlaps(const Sphere& query, const Shape& shape);
bool Overlaps(const Capsule& query, const Shape& shape);
bool Overlaps(const OrientedBox& query, const Shape& shape);

}  // namespace qz::engine::geometry
