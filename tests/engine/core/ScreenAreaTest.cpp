/*
 * Checks how a fixed width-to-height shape is fitted into a window, in whole pixels and as
 * fractions, and when a change of shape is announced. The shape is static state shared by the
 * whole process, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/ScreenArea.h"

namespace qz::engine {
namespace {

class ScreenAreaTest : public ::testing::Test {
protected:
    ~ScreenAreaTest() override { ScreenArea::SetAspect(std::nullopt); }
};

TEST_F(ScreenAreaTest, AFixedShapeIsTheLargestCentredRectangleInWholePixels) {
    // Pixels are left, top or bottom offset, width and height. For 1280x720 at 9:16 the width is
    // 720 * 9 / 16 = 405 and the left edge (1280 - 405) / 2 = 437.5, cut to 437.
    struct Case {
        Vec2 window;
        std::optional<float> aspect;
        Vec4 pixels;
        bool bars;
    } cases[] = {
        {{1280, 720}, std::nullopt, {0, 0, 1280, 720}, false},
        {{1280, 720}, 9.0f / 16, {437, 0, 405, 720}, true},
        {{1440, 900}, 9.0f / 16, {467, 0, 506, 900}, true},
        {{720, 1600}, 9.0f / 16, {0, 160, 720, 1280}, true},  // a window taller still: bars above and below
        {{1080, 1920}, 9.0f / 16, {0, 0, 1080, 1920}, false},
        {{0, 0}, 9.0f / 16, {0, 0, 0, 0}, false},  // a minimised window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
        ScreenArea::SetAspect(c.aspect);
        EXPECT_EQ(ScreenArea::PixelsIn(c.window), c.pixels);
        EXPECT_EQ(ScreenArea::LeavesBars(c.window), c.bars);
        // A window of no size has no fractions to check.
        if (c.window.x > 0) {
            const Vec4 f = ScreenArea::FractionsIn(c.window);
            // The fractions come from the whole-pixel rectangle: multiplied by the window they
            // give 437 and 405 again.
            EXPECT_FLOAT_EQ(f.x * c.window.x, c.pixels.x);
            EXPECT_FLOAT_EQ(f.z * c.window.x, c.pixels.z);
            EXPECT_FLOAT_EQ(f.w * c.window.y, c.pixels.w);
        }
    }
}

TEST_F(ScreenAreaTest, OnlyARealChangeOfShapeIsAnnounced) {
    int changes = 0;
    // Declared after the counter it writes to, so it is destroyed first.
    Subscription watch = ScreenArea::Changed().Scoped([&] { ++changes; });
    ScreenArea::SetAspect(9.0f / 16);
    ScreenArea::SetAspect(9.0f / 16);
    EXPECT_EQ(changes, 1);
    ScreenArea::SetAspect(0.0f);  // no shape at all: the whole window
    EXPECT_FALSE(ScreenArea::Aspect());
    EXPECT_EQ(changes, 2);
    // The zero above already cleared the shape, so this changes nothing and the count stays at 2.
    ScreenArea::SetAspect(std::nullopt);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace qz::engine
