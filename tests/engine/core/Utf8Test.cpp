/*
 * Runs UTF-8 conversion, counting and cutting on fixed strings and compares the results with
 * values worked out by hand. Well-formed text must survive the trip to code points or UTF-16 and
 * back, and malformed bytes must turn into U+FFFD while IsValid refuses them. Cuts are measured in
 * UTF-16 units or code points and must end between characters.
 */
#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

namespace qz::engine {
namespace {

TEST(Utf8Test, RoundTripsEveryWidthThroughCodePointsAndUtf16) {
    const std::string text = "A\u00e9\u713c\U0001F356z";  // 1, 2, 3 and 4 bytes
    EXPECT_EQ(Utf8::ToCodePoints(text), (std::u32string{U'A', 0xE9, 0x713C, 0x1F356, U'z'}));
    EXPECT_EQ(Utf8::FromCodePoints(Utf8::ToCodePoints(text)), text);
    // U+1F356 lies above U+FFFF and takes a surrogate pair, so the units are 1+1+1+2+1 = 6 against
    // 5 code points.
    EXPECT_EQ(Utf8::ToUtf16(text).size(), 6u);
    EXPECT_EQ(Utf8::FromUtf16(Utf8::ToUtf16(text)), text);
    EXPECT_EQ(Utf8::Utf16Length(text), 6u);
    EXPECT_EQ(Utf8::CodePointCount(text), 5u);
    EXPECT_TRUE(Utf8::IsValid(text));
    // U+FFFD spelled out in the input is valid text, so a replacement in the decoded result does
    // not by itself mean bad bytes.
    EXPECT_TRUE(Utf8::IsValid("\uFFFD"));
}

TEST(Utf8Test, MalformedInputReadsAsReplacementOneByteAtATime) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // Two literals are split because a hex escape swallows every hex digit after it: "\x80b" would
    // be one escape.
    const Case cases[] = {
        {"\xC3", {Utf8::Replacement}},                               // cut short
        {"\xC0\xAF", {Utf8::Replacement, Utf8::Replacement}},        // overlong '/'
        {"\xED\xA0\x80", std::u32string(3, Utf8::Replacement)},      // a surrogate
        {"\xF4\x90\x80\x80", std::u32string(4, Utf8::Replacement)},  // past U+10FFFF
        {"a\x80"
         "b",
         {U'a', Utf8::Replacement, U'b'}},  // stray continuation
        {"\xE7\x84"
         "A",
         {Utf8::Replacement, Utf8::Replacement, U'A'}},  // lead without its tail
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::ToCodePoints(c.bytes), c.expected) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(Utf8::IsValid(c.bytes));
    }
    std::u16string lone = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ(Utf8::FromUtf16(lone), "a\uFFFDb");
}

TEST(Utf8Test, CutsNeverSplitACharacter) {
    const std::string text = "ab\U0001F356\u713c";  // units: 1, 1, 2, 1
    struct Case {
        size_t units;
        std::string_view expected;
    };
    const Case cases[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab\U0001F356"}, {5, text}, {99, text}};
    // At 3 units "ab" has used 2 and the pair needs 2 more, so the cut falls back to "ab".
    for (const Case& c : cases) EXPECT_EQ(Utf8::CutToUtf16(text, c.units), c.expected) << c.units;
    EXPECT_EQ(Utf8::CutToCodePoints(text, 3), "ab\U0001F356");
    EXPECT_EQ(Utf8::CutToCodePoints(text, 0), "");
}

}  // namespace
}  // namespace qz::engine
