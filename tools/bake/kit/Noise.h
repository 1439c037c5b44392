// Deterministic noise for the bake: integer hashing, value and gradient noise, fractal sums and cells.
// Every function depends on its arguments and seed alone, so a recipe bakes the same bytes everywhere.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace qz::bake {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

uint32_t Hash(uint32_t x);
uint32_t Hash(int x, int y, uint32_t seed);
uint32_t Hash(int x, int y, int z, uint32_t seed);
// In [0, 1).
float Hash01(int x, int y, uint32_t seed);

// Value noise in [0, 1]. A period above 0 makes it repeat every `period` units.
float ValueNoise(Vec2 p, uint32_t seed, int period = 0);
// Gradient noise in about [-1, 1].
float GradientNoise(Vec2 p, uint32_t seed, int period = 0);
float GradientNoise(Vec3 p, uint32_t seed);
// A fractal sum of gradient noise, about [-1, 1]; each octave doubles the frequency (and the period).
float Fbm(Vec2 p, int octaves, uint32_t seed, int period = 0, float gain = 0.5f);
float Fbm(Vec3 p, int octaves, uint32_t seed, float gain = 0.5f);

// Distances to the nearest and second nearest of one random point per unit cell.
struct Cells {
    float nearest = 0, second = 0;
    uint32_t id = 0;  // a hash of the nearest cell
};
Cells Worley(Vec2 p, uint32_t seed, int period = 0);

float Smoothstep(float edge0, float edge1, float x);

}  // namespace qz::bake
