// Rays and moving spheres against one shape, solved in closed form. Distances are metres along the
// ray's unit direction. A ray that starts inside a shape does not hit it: there is no surface to enter.
#pragma once

#include <optional>

#include "engine/core/Ray.h"
#include "engine/physics/Shapes.h"

namespace qz::engine::geometry {

struct ShapeHit {
    float distance = 0.0f;
    Vec3 point{0.0f};   // on the shape's surface
    Vec3 normal{0.0f};  // the surface's outward unit normal there
};

std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Shape& shape);
std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Sphere& sphere);
std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const Capsule& capsule);
std::optional<ShapeHit> RayCast(const Ray& ray, float maxDistance, const OrientedBox& box);

// What a sweep does with a shape that the sphere already overlaps where it starts.
enum class StartOverlap {
    Ignore,  // no hit: the sweep looks for surfaces ahead only
    Report,  // a hit at distance 0, at the shape's point nearest to the start
};

// A sphere of `radius` moving from path.origin along path.direction. The hit's point is where it touches
// the shape's surface, and its normal points from there to the sphere's centre, so it rounds off at the
// edges and corners of a box.
std::optional<ShapeHit> SphereCast(const Ray& path, float radius, float maxDistance, const Shape& shape,
                                   StartOverlap startOverlap);

}  // namespace qz::engine::geometry
