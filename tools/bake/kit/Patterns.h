// Procedural patterns that the texture recipes compose: wood grain, fat marbling, stripes, seared grate
// marks and cracks. Each returns a mask in [0, 1] for a point in its own units.
#pragma once

#include "tools/bake/kit/Noise.h"

namespace qz::bake {

// Growth rings seen on a plank cut along the trunk: x runs with the grain. `period` repeats in x.
float WoodGrain(Vec2 p, uint32_t seed, int period = 0);
// Thin, branching, wandering veins of fat; `density` 0..1 widens them.
float Marbling(Vec2 p, uint32_t seed, float density);
// Soft bands across y of the given width, wobbling with noise: 1 inside a band.
float Stripes(Vec2 p, float period, float duty, float wobble, uint32_t seed);
// Parallel seared lines across the direction `angle` (degrees), `spacing` apart, `width` wide, each
// charred unevenly along its length.
float GrateMarks(Vec2 p, float spacing, float width, float angle, uint32_t seed);
// A network of cracks between cells, `width` in cell units.
float Cracks(Vec2 p, float width, uint32_t seed);
// Short fibres along x, as lean muscle shows them.
float Fibres(Vec2 p, uint32_t seed);

}  // namespace qz::bake
