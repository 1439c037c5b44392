#include "engine/text/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace qz::engine::text {

namespace {

constexpr float Far = 1e20f;

// The squared distance from each sample to the nearest seed along one line (f is 0 at seeds, Far
// elsewhere), and which sample that seed is: the lower envelope of parabolas, in linear time.
void Transform1D(const float* f, int n, float* distance, int* nearest, int* v, float* z) {
    int k = 0;
    v[0] = 0;
    z[0] = -Far;
    z[1] = Far;
    auto meet = [&](int q, int p) {
        return ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        // z[0] is below every meeting point (f is at most Far), so k never falls below 0.
        float s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = Far;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        float dq = static_cast<float>(q - v[k]);
        distance[q] = dq * dq + f[v[k]];
        nearest[q] = v[k];
    }
}

}  // namespace

DistanceField MakeDistanceField(std::span<const uint8_t> coverage, int width, int height, int spread) {
    DistanceField field;
    field.spread = std::max(spread, 1);
    field.width = width + 2 * field.spread;
    field.height = height + 2 * field.spread;
    const int w = field.width, h = field.height, pad = field.spread;
    auto index = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };

    // Coverage on the padded grid, as 0..1.
    std::vector<float> c(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c[index(x + pad, y + pad)] = coverage[static_cast<size_t>(y) * width + x] / 255.0f;

    // Seeds: texels the edge passes through. A partly covered texel says itself how far in the edge
    // lies; between a full and an empty texel (diagonals too) it lies on their common border.
    std::vector<float> f(c.size(), Far);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float value = c[index(x, y)];
            bool seed = value > 0.0f && value < 1.0f;
            for (int dy = -1; dy <= 1 && !seed; ++dy) {
                for (int dx = -1; dx <= 1 && !seed; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    seed = c[index(nx, ny)] == 1.0f - value;
                }
            }
            if (seed) f[index(x, y)] = 0.0f;
        }
    }
    auto inside = [&](int x, int y) { return c[index(x, y)] >= 0.5f; };

    // Two passes, columns then rows, keeping the nearest seed of every texel.
    const int longest = std::max(w, h);
    std::vector<float> line(longest), lineDistance(longest), z(longest + 1);
    std::vector<int> lineNearest(longest), v(longest);
    std::vector<float> columnDistance(c.size());
    std::vector<int> nearestRow(c.size());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) line[y] = f[index(x, y)];
        Transform1D(line.data(), h, lineDistance.data(), lineNearest.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) {
            columnDistance[index(x, y)] = lineDistance[y];
            nearestRow[index(x, y)] = lineNearest[y];
        }
    }

    field.values.resize(c.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) line[x] = columnDistance[index(x, y)];
        Transform1D(line.data(), w, lineDistance.data(), lineNearest.data(), v.data(), z.data());
        for (int x = 0; x < w; ++x) {
            int seedX = lineNearest[x];
            int seedY = nearestRow[index(seedX, y)];
            // The seed's own coverage says how far inside it the edge lies.
            float offset = c[index(seedX, seedY)] - 0.5f;
            float reach = std::sqrt(lineDistance[x]);
            float d = (inside(x, y) ? reach : -reach) + offset;
            float encoded = 0.5f + d / (2.0f * static_cast<float>(pad));
            field.values[index(x, y)] =
                static_cast<uint8_t>(std::lround(std::clamp(encoded, 0.0f, 1.0f) * 255.0f));
        }
    }
    return field;
}

}  // namespace qz::engine::text
