// Random collision shapes for the tests that hold the closed forms against brute force, and the plain
// point-in-shape tests that the brute force rests on.
#pragma once

#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Shapes.h"

namespace qz::engine::geometry::sample {

// A shape made the way colliders make theirs: a local shape under a randomly turned, non-uniformly
// scaled pose. About one in four is 3 mm thin along one of its axes.
Shape RandomShape(Random& random);
Vec3 RandomPoint(Random& random, float range);
Vec3 RandomDirection(Random& random);
Quat RandomRotation(Random& random);

// Point in the closed solid, by its definition alone; `slack` grows the shape.
bool Inside(const Shape& shape, const Vec3& p, float slack = 0.0f);

// A ball around the shape, for marching only where something can be met.
Sphere Enclosing(const Shape& shape);

// Points that fill the shape: its corners and edges where it has them, then random points inside.
std::vector<Vec3> SamplePoints(const Shape& shape, Random& random, int count);
// Points on the faces of a box on a grid of `perSide` by `perSide` per face.
std::vector<Vec3> SampleBoxSurface(const OrientedBox& box, int perSide);

}  // namespace qz::engine::geometry::sample
