/*
 * Checks number formatting against tables of value, pattern and expected text, then the brace
 * patterns that place formatted arguments in a sentence. Bad patterns must throw
 * std::invalid_argument and not give partial text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/NumberFormat.h"

namespace qz::engine {
namespace {

TEST(NumberFormatTest, FormatsNumbersWithPointAndCommaAlways) {
    struct Case {
        double value;
        const char* format;
        const char* expected;
    };
    // Ties go away from zero, judged on the stored value: 0.125 is exact and gives 0.13, but 2.675
    // is stored slightly below and gives 2.67. A result that rounds to zero loses its minus sign,
    // and 9.9996 carries into a new digit. 1e21 is too big for a 64-bit integer, so the digits
    // cannot come from one.
    const Case cases[] = {
        {1234567, "#,0", "1,234,567"},
        {0, "#,0", "0"},
        {-1234.5, "#,0", "-1,235"},
        {999.5, "#,0", "1,000"},
        {12.5, "00.000", "12.500"},
        {5.0625, "00.000", "05.063"},
        {2.675, "F2", "2.67"},
        {0.125, "F2", "0.13"},
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {-0.001, "F2", "0.00"},
        {1.0, "F", "1.00"},
        {9.9996, "F3", "10.000"},
        {1234.5678, "N2", "1,234.57"},
        {0.5, "#.##", ".5"},
        {1.5, "0.0#", "1.5"},
        {1.256, "0.0#", "1.26"},
        {42, "+0 pt", "+42 pt"},
        {7, "'#'0", "#7"},
        {7, "\\#0", "#7"},
        {0.1, "", "0.1"},
        {1e21, "#,0", "1,000,000,000,000,000,000,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " " << c.format;

    // Widened to double, 0.1f would show as 0.10000000149011612.
    EXPECT_EQ(FormatNumber(0.1f), "0.1");  // a float's own shortest form
    EXPECT_EQ(FormatNumber(12345, "#,0"), "12,345");
    EXPECT_EQ(FormatNumber(42, "D5"), "00042");
    // The five digits do not include the sign.
    EXPECT_EQ(FormatNumber(-42, "D5"), "-00042");
    // The magnitude of this value does not fit in int64_t, so it cannot simply be negated first.
    EXPECT_EQ(FormatNumber(std::numeric_limits<int64_t>::min(), "#,0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumber(7, "F2"), "7.00");
    EXPECT_EQ(FormatNumber(std::nan(""), "F2"), "NaN");
    // D is for integers: a double is refused even though 42 is accepted above.
    EXPECT_THROW(FormatNumber(1.5, "D2"), std::invalid_argument);
    EXPECT_THROW(FormatNumber(1.5, "X4"), std::invalid_argument);
}

TEST(NumberFormatTest, CompositePatternsPlaceTheirArguments) {
    EXPECT_EQ(FormatText("世界で焼かれた肉 {0}枚", {FormatNumber(1234567, "#,0")}),
              "世界で焼かれた肉 1,234,567枚");
    EXPECT_EQ(FormatText("{0}:{1:00.000}", {3, 7.25}), "3:07.250");
    EXPECT_EQ(FormatText("NAME_{0:00000}", {42}), "NAME_00042");
    EXPECT_EQ(FormatText("{1}-{0}-{1}", {"a", "b"}), "b-a-b");
    // Doubled braces are literal ones, so the inner {0} is still replaced.
    EXPECT_EQ(FormatText("{{{0}}}", {5}), "{5}");
    // A positive width pads on the left, a negative one on the right. The width counts characters,
    // not bytes: this one takes three bytes in UTF-8 and still gets three spaces.
    EXPECT_EQ(FormatText("[{0,4}][{0,-4}]", {"肉"}), "[   肉][肉   ]");
    EXPECT_EQ(FormatText("{0:#,0} {1}", {1500.0f, true}), "1,500 True");
    // One argument is passed, so {1} is already out of range; the others are malformed.
    for (const char* bad : {"{1}", "{", "}", "{x}", "{0,x}", "{-1}"})
        EXPECT_THROW(FormatText(bad, {0}), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace qz::engine
