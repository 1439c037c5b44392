// Turns a glyph's anti-aliased coverage into a signed distance field, the form in which glyphs sit in the
// atlas: one image then draws sharp at any size, and the shader widens, outlines or shadows it by moving
// its threshold. Plain arithmetic over plain data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qz::engine::text {

// Value v of a texel encodes the distance d to the glyph's edge, in texels, positive inside:
// v / 255 = 0.5 + d / (2 * spread), clamped. Rows run from the top down, like the coverage.
struct DistanceField {
    int width = 0, height = 0;  // the coverage's size plus `spread` on every side
    int spread = 0;
    std::vector<uint8_t> values;

    uint8_t At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
    // The decoded distance in texels.
    float Distance(int x, int y) const { return (At(x, y) / 255.0f - 0.5f) * 2.0f * spread; }
};

// `coverage` holds width x height values, 0 to 255. The edge sits where coverage crosses one half; partial
// coverage places it inside a texel, so the field is smooth rather than stepped.
DistanceField MakeDistanceField(std::span<const uint8_t> coverage, int width, int height, int spread);

}  // namespace qz::engine::text
