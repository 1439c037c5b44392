/*
 * Builds noise from integer hashes of lattice coordinates, with no lookup state kept between
 * calls. The lattice functions take the floor of a point, hash the surrounding corners through
 * Wrap and blend the corner values with Fade. Fbm layers gradient noise at doubling frequencies,
 * while Worley scatters one point per cell and measures distances. The seed enters through the
 * hashes, so changing a multiplier or the mixing order changes the patterns built on top.
 */
#include "tools/bake/kit/Noise.h"

#include <cmath>

namespace qz::bake {

uint32_t Hash(uint32_t x) {
    // A 32-bit integer finaliser: every input bit reaches every output bit.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t Hash(int x, int y, uint32_t seed) {
    // y is mixed with the seed and hashed before x joins in, so the two coordinates play different
    // parts and (1, 2) is not tied to (2, 1).
    return Hash(static_cast<uint32_t>(x) * 0x8da6b343u ^ Hash(static_cast<uint32_t>(y) * 0xd8163841u ^ seed));
}

uint32_t Hash(int x, int y, int z, uint32_t seed) {
    return Hash(x, y, Hash(static_cast<uint32_t>(z) * 0xcb1ab31fu ^ seed));
}

float Hash01(int x, int y, uint32_t seed) {
    // Dropping 8 bits leaves 24, which a float holds exactly: the largest result is 16777215 /
    // 16777216, so rounding cannot reach 1.
    return static_cast<float>(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Folds a coordinate into [0, period). The remainder keeps the sign of v, so with period 4, -1
// first gives -1 and then 3. A period of 0 or less turns repetition off.
int Wrap(int v, int period) {
    if (period <= 0) return v;
    int r = v % period;
    return r < 0 ? r + period : r;
}

// First and second derivatives are zero at 0 and 1, so neighbouring cells join without a crease.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float Grad(int x, int y, uint32_t seed, float dx, float dy) {
    // Eight directions around the circle, unit length.
    static constexpr float D = 0.70710678f;
    static constexpr float G[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {D, D}, {-D, D}, {D, -D}, {-D, -D}};
    // The mask selects one of eight rows, so it has to change together with the table's size.
    const float* g = G[Hash(x, y, seed) & 7];
    return g[0] * dx + g[1] * dy;
}

float Grad3(int x, int y, int z, uint32_t seed, float dx, float dy, float dz) {
    static constexpr float G[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                       {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                       {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    const float* g = G[Hash(x, y, z, seed) % 12];
    return g[0] * dx + g[1] * dy + g[2] * dz;
}

}  // namespace

float ValueNoise(Vec2 p, uint32_t seed, int period) {
    float fx = std::floor(p.x), fy = std::floor(p.y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float tx = Fade(p.x - fx), ty = Fade(p.y - fy);
    auto v = [&](int dx, int dy) { return Hash01(Wrap(x0 + dx, period), Wrap(y0 + dy, period), seed); };
    float a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    float b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return a + (b - a) * ty;
}

float GradientNoise(Vec2 p, uint32_t seed, int period) {
    float fx = std::floor(p.x), fy = std::floor(p.y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float dx = p.x - fx, dy = p.y - fy;
    auto g = [&](int ix, int iy) {
        return Grad(Wrap(x0 + ix, period), Wrap(y0 + iy, period), seed, dx - ix, dy - iy);
    };
    float tx = Fade(dx), ty = Fade(dy);
    float a = g(0, 0) + (g(1, 0) - g(0, 0)) * tx;
    float b = g(0, 1) + (g(1, 1) - g(0, 1)) * tx;
    // Unit gradients peak at the cell's centre, where (0.5, 0.5) against a diagonal gives 0.7071;
    // the factor stretches that to 1.
    return (a + (b - a) * ty) * 1.41421356f;
}

float GradientNoise(Vec3 p, uint32_t seed) {
    Vec3 f = glm::floor(p);
    int x0 = static_cast<int>(f.x), y0 = static_cast<int>(f.y), z0 = static_cast<int>(f.z);
    Vec3 d = p - f;
    auto g = [&](int i, int j, int k) {
        return Grad3(x0 + i, y0 + j, z0 + k, seed, d.x - i, d.y - j, d.z - k);
    };
    float tx = Fade(d.x), ty = Fade(d.y), tz = Fade(d.z);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float x00 = lerp(g(0, 0, 0), g(1, 0, 0), tx), x10 = lerp(g(0, 1, 0), g(1, 1, 0), tx);
    float x01 = lerp(g(0, 0, 1), g(1, 0, 1), tx), x11 = lerp(g(0, 1, 1), g(1, 1, 1), tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

float Fbm(Vec2 p, int octaves, uint32_t seed, int period, float gain) {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += GradientNoise(p, seed + static_cast<uint32_t>(i) * 0x9e3779b9u, period) * amplitude;
        total += amplitude;
        amplitude *= gain;
        p *= 2.0f;
        // The period grows with the frequency so that the octaves close at the same place: period
        // 4 in the first becomes 8 cells over the same span in the second. A period of 0 stays 0.
        period *= 2;
    }
    // Dividing by the summed amplitudes keeps the range independent of octaves and gain; three
    // octaves at 0.5 sum to 1.75. At least one octave is needed, or this is 0 / 0.
    return sum / total;
}

float Fbm(Vec3 p, int octaves, uint32_t seed, float gain) {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += GradientNoise(p, seed + static_cast<uint32_t>(i) * 0x9e3779b9u) * amplitude;
        total += amplitude;
        amplitude *= gain;
        p *= 2.0f;
    }
    return sum / total;
}

Cells Worley(Vec2 p, uint32_t seed, int period) {
    float fx = std::floor(p.x), fy = std::floor(p.y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    Cells c{1e9f, 1e9f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int cx = Wrap(x0 + i, period), cy = Wrap(y0 + j, period);
            // The hash takes the wrapped cell but the position the unwrapped one, so a point
            // across the seam lies beside p and not a whole period away.
            Vec2 point{fx + i + Hash01(cx, cy, seed), fy + j + Hash01(cx, cy, seed ^ 0x5bd1e995u)};
            float d = glm::length(point - p);
            if (d < c.nearest) {
                c.second = c.nearest;
                c.nearest = d;
                c.id = Hash(cx, cy, seed ^ 0x68e31da4u);
            } else if (d < c.second) {
                c.second = d;
            }
        }
    return c;
}

// The edges must differ, since their difference is the divisor. Halfway between them the result is
// 0.5.
float Smoothstep(float edge0, float edge1, float x) {
    float t = engine::Math::Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

}  // namespace qz::bake
