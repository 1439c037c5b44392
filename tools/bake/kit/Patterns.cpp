/*
 * Shapes the noise functions into masks by bending coordinates, folding them into repeats or
 * ridges and cutting the result with Smoothstep. The functions share no state, and small offsets
 * to the seed keep the layers within one pattern from copying each other.
 */
#include "tools/bake/kit/Patterns.h"

#include <cmath>

namespace qz::bake {

float WoodGrain(Vec2 p, uint32_t seed, int period) {
    // Rings are level lines of a slowly varying field; the log's slight wobble bends them.
    float warp = Fbm(Vec2(p.x * 1.1f, p.y * 1.6f), 4, seed, period) * 2.4f;
    float rings = p.y * 22.0f + warp * 2.2f + Fbm(Vec2(p.x * 0.12f, p.y * 0.4f), 2, seed + 11, period) * 5.0f;
    float ring = rings - std::floor(rings);
    // Darkens slowly from 0.55 to 0.95 and drops sharply by 1. It is 0 at both ends of the ring,
    // so the jump from 1 back to 0 does not show.
    float late = Smoothstep(0.55f, 0.95f, ring) * (1.0f - Smoothstep(0.95f, 1.0f, ring));
    float streak = Fbm(Vec2(p.x * 1.5f, p.y * 60.0f), 2, seed + 23, period) * 0.5f + 0.5f;
    return engine::Math::Clamp01(late * 0.75f + streak * 0.35f);
}

float Marbling(Vec2 p, uint32_t seed, float density) {
    Vec2 warp(Fbm(p * 0.7f, 3, seed + 1), Fbm(p * 0.7f + Vec2(5.2f, 1.3f), 3, seed + 2));
    Vec2 q = p + warp * 1.4f;
    float ridge = 1.0f - std::abs(Fbm(q, 4, seed + 3));
    float fine = 1.0f - std::abs(GradientNoise(q * 3.1f, seed + 4));
    // Ridges peak where the noise crosses zero, and a lower exponent widens them. A ridge of 0.9
    // gives 0.9^7 * 0.85 = 0.41 at density 0 but 0.9^3 * 0.85 = 0.62 at density 1.
    float veins = std::pow(ridge, 7.0f - 4.0f * density) * 0.85f + std::pow(fine, 12.0f) * 0.35f * density;
    return Smoothstep(0.35f, 0.65f, veins);
}

float Stripes(Vec2 p, float period, float duty, float wobble, uint32_t seed) {
    float y = p.y + Fbm(Vec2(p.x * 0.8f, p.y * 0.3f), 3, seed) * wobble;
    float f = y / period - std::floor(y / period);
    float edge = 0.08f;
    // The soft edges are fractions of the period and lie inside the band: duty 0.5 is full from
    // 0.08 to 0.42 and gone at 0.5.
    return Smoothstep(0, edge, f) * (1.0f - Smoothstep(duty - edge, duty, f));
}

float GrateMarks(Vec2 p, float spacing, float width, float angle, uint32_t seed) {
    float a = angle * engine::Math::Deg2Rad;
    float across = p.x * std::cos(a) - p.y * std::sin(a);
    float along = p.x * std::sin(a) + p.y * std::cos(a);
    across += GradientNoise(Vec2(along * 8.0f, 0.5f), seed) * width * 0.25f;
    float f = across / spacing - std::floor(across / spacing) - 0.5f;
    float d = std::abs(f) * spacing;
    float line = 1.0f - Smoothstep(width * 0.3f, width * 0.5f, d);
    // The line's index picks the noise row, so neighbouring marks char differently.
    float uneven = 0.7f + 0.3f * Fbm(Vec2(along * 6.0f, std::floor(across / spacing) * 3.7f), 2, seed + 5);
    return engine::Math::Clamp01(line * uneven);
}

float Cracks(Vec2 p, float width, uint32_t seed) {
    Vec2 q = p + Vec2(Fbm(p * 1.3f, 2, seed), Fbm(p * 1.3f + Vec2(3.1f, 7.7f), 2, seed)) * 0.35f;
    Cells c = Worley(q, seed + 9);
    // The two distances are equal on the border between cells, so a small gap marks a crack.
    float gap = c.second - c.nearest;
    return 1.0f - Smoothstep(width * 0.4f, width, gap);
}

float Fibres(Vec2 p, uint32_t seed) {
    float n = GradientNoise(Vec2(p.x * 1.2f, p.y * 14.0f), seed) * 0.6f +
              GradientNoise(Vec2(p.x * 3.0f, p.y * 40.0f), seed + 1) * 0.4f;
    return n * 0.5f + 0.5f;
}

}  // namespace qz::bake
