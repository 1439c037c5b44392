#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/DistanceField.h"
#include "engine/text/GlyphAtlas.h"

namespace qz::engine::text {
namespace {

// The true signed distance from a texel's centre to the border of texels [x0, x1) x [y0, y1).
float BoxDistance(float px, float py, float x0, float y0, float x1, float y1) {
    float dx = std::max({x0 - px, 0.0f, px - x1}), dy = std::max({y0 - py, 0.0f, py - y1});
    if (dx > 0 || dy > 0) return -std::sqrt(dx * dx + dy * dy);
    return std::min({px - x0, x1 - px, py - y0, y1 - py});
}

TEST(DistanceFieldTest, MatchesTheTrueDistanceAroundAFilledBox) {
    const int w = 20, h = 12, spread = 4;
    std::vector<uint8_t> coverage(w * h, 0);
    for (int y = 3; y < 9; ++y)
        for (int x = 5; x < 15; ++x) coverage[y * w + x] = 255;
    DistanceField field = MakeDistanceField(coverage, w, h, spread);
    ASSERT_EQ(field.width, w + 2 * spread);
    ASSERT_EQ(field.height, h + 2 * spread);
    float worst = 0;
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            float truth = BoxDistance(x + 0.5f, y + 0.5f, 5 + spread, 3 + spread, 15 + spread, 9 + spread);
            truth = std::clamp(truth, -float(spread), float(spread));
            worst = std::max(worst, std::abs(field.Distance(x, y) - truth));
            EXPECT_EQ(field.Distance(x, y) > 0, truth > 0) << x << "," << y;
        }
    }
    EXPECT_LT(worst, 0.45f);  // texels near a corner are the least exact
}

TEST(DistanceFieldTest, PartialCoveragePlacesTheEdgeInsideATexel) {
    // Rows of full, full, then a texel a quarter covered: the edge lies a quarter into it.
    const uint8_t row[] = {255, 255, 64, 0, 0};
    std::vector<uint8_t> coverage;
    for (int y = 0; y < 7; ++y) coverage.insert(coverage.end(), std::begin(row), std::end(row));
    DistanceField field = MakeDistanceField(coverage, 5, 7, 3);
    auto at = [&](int x) { return field.Distance(x + 3, 3 + 3); };  // the middle row, far from the ends
    EXPECT_NEAR(at(2), 64 / 255.0f - 0.5f, 0.02f);                  // -0.25: just outside the edge
    EXPECT_NEAR(at(3), -1.25f, 0.05f);
    // Between two edges a texel takes its nearest seed's view: 0.75 from the right, 1.5 from the left.
    EXPECT_GE(at(1), 0.7f);
    EXPECT_LE(at(1), 1.55f);
    EXPECT_LT(at(4), at(3));
    EXPECT_EQ(field.At(0, 0), 0);  // the padding's far corner is fully outside
}

TEST(GlyphAtlasTest, PacksWithoutOverlapFlipsRowsAndTracksWhatChanged) {
    GlyphAtlas atlas(64);
    const std::vector<uint8_t> image = {1, 2, 3,   // top row
                                        4, 5, 6};  // bottom row
    auto first = atlas.Insert(3, 2, image);
    ASSERT_TRUE(first);
    const AtlasPage& page = atlas.Page(0);
    EXPECT_EQ(page.texels[first->rect.y * 64 + first->rect.x], 4);  // row 0 is the bottom
    EXPECT_EQ(page.texels[(first->rect.y + 1) * 64 + first->rect.x + 2], 3);
    EXPECT_EQ(atlas.TakeDirty(0), (AtlasRect{0, 0, 64, 64}));  // a new page uploads whole
    EXPECT_FALSE(atlas.TakeDirty(0));

    std::vector<uint8_t> glyph(14 * 10, 9);
    std::vector<AtlasSlot> slots;
    for (int i = 0; i < 40; ++i) {
        auto slot = atlas.Insert(14, i % 2 ? 10 : 9, glyph);
        ASSERT_TRUE(slot);
        slots.push_back(*slot);
    }
    EXPECT_EQ(atlas.PageCount(), 2u);  // 40 glyphs of 14 x 10 overflow a 64 x 64 page
    for (size_t a = 0; a < slots.size(); ++a) {
        const AtlasRect& r = slots[a].rect;
        EXPECT_LE(r.x + r.width, 64);
        EXPECT_LE(r.y + r.height, 64);
        for (size_t b = a + 1; b < slots.size(); ++b) {
            if (slots[a].page != slots[b].page) continue;
            const AtlasRect& s = slots[b].rect;
            bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x || r.y + r.height <= s.y ||
                         s.y + s.height <= r.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
    auto dirty = atlas.TakeDirty(0);
    ASSERT_TRUE(dirty);
    for (const AtlasSlot& slot : slots) {
        if (slot.page != 0) continue;
        EXPECT_EQ(dirty->Union(slot.rect), *dirty);
    }
    EXPECT_FALSE(atlas.Insert(64, 8, std::vector<uint8_t>(64 * 8)));  // wider than a page with its gap
    EXPECT_FALSE(atlas.Insert(4, 4, std::vector<uint8_t>(3)));        // fewer texels than it claims
}

}  // namespace
}  // namespace qz::engine::text
