/*
 * Checks that the glow's red, summed over time, rises with the dial from 1 to 5.
 */
#include <gtest/gtest.h>

#include "match/table/CharcoalGlow.h"

namespace qz {
namespace {

TEST(CharcoalGlowTest, TheCoalsGlowBrighterAsTheDialGoesUpAndStayInRange) {
    const engine::Vec4 hottest{2.6f, 1.45f, 0.75f, 1.0f};
    float previous = -1;
    for (int level = 1; level <= 5; ++level) {
        float sum = 0;
        // Sums 28 samples, so a flicker at one instant can't decide the comparison.
        for (float t = 0; t < 10; t += 0.37f) {
            engine::Vec4 glow = CharcoalGlow::GlowFor(level, t, hottest);
            EXPECT_LE(glow.r, hottest.r);
            EXPECT_GT(glow.r, glow.b);  // always warm
            sum += glow.r;
        }
        EXPECT_GT(sum, previous) << level;
        previous = sum;
    }
    // Level 9 is held to level 5.
    EXPECT_EQ(CharcoalGlow::GlowFor(9, 1, hottest), CharcoalGlow::GlowFor(5, 1, hottest));
}

}  // namespace
}  // namespace qz
