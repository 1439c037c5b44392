#include <gtest/gtest.h>

#include "engine/core/Utf8.h"
#include "engine/text/LineBreaks.h"
#include "engine/text/RichText.h"

namespace qz::engine::text {
namespace {

std::string Shown(const StyledText& text) {
    return Utf8::FromCodePoints(text.chars);
}

TEST(RichTextTest, KnownTagsStyleTheirRunsAndNest) {
    StyledText t = ParseText("a<size=50%>b<color=#FF8000>c<size=200%>d</size>e</color></size>f", true);
    ASSERT_EQ(Shown(t), "abcdef");
    EXPECT_EQ(t.StyleOf(0), CharStyle{});
    EXPECT_FLOAT_EQ(t.StyleOf(1).sizeScale, 0.5f);
    EXPECT_FALSE(t.StyleOf(1).color);
    EXPECT_EQ(t.StyleOf(2).color, Vec3(1, 128 / 255.0f, 0));
    EXPECT_FLOAT_EQ(t.StyleOf(3).sizeScale, 2.0f);
    EXPECT_FLOAT_EQ(t.StyleOf(4).sizeScale, 0.5f);  // the inner size ends, the outer one goes on
    EXPECT_TRUE(t.StyleOf(4).color);
    EXPECT_EQ(t.StyleOf(5), CharStyle{});
    EXPECT_EQ(t.sourceOffsets[1], 11u);  // 'b' sits after "a<size=50%>"

    StyledText u = ParseText("<ALPHA=#80>x</alpha><mspace=0.6em>12</mspace><nobr>no break</nobr>y", true);
    ASSERT_EQ(Shown(u), "x12no breaky");
    EXPECT_NEAR(*u.StyleOf(0).alpha, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(u.StyleOf(1).alpha);
    EXPECT_FLOAT_EQ(*u.StyleOf(1).monospace, 0.6f);
    EXPECT_TRUE(u.StyleOf(5).noBreak);
    EXPECT_FALSE(u.StyleOf(11).noBreak);
}

TEST(RichTextTest, AnythingElseStaysLiteral) {
    const char* literal[] = {
        "<b>bold</b>",         "<size=12>",   "<size=abc%>",  "<color=red>", "<color=#12345>",
        "<color=#GG0000>",     "<alpha=#1>",  "<mspace=3px>", "<nobr=1>",    "</size=1>",
        "a < b > c",           "<size=50%",   "<<nobr>",      "<>",          "<color=#FF0000 >",
        "<sprite name=\"x\">", "<size=50%%>",
    };
    for (const char* text : literal) {
        std::string shown = Shown(ParseText(text, true));
        std::string expected = text;
        if (expected == "<<nobr>") expected = "<";  // the second bracket opens a real tag
        EXPECT_EQ(shown, expected) << text;
    }
    EXPECT_EQ(Shown(ParseText("</color>x</nobr>", true)), "x");  // stray closings are consumed
}

TEST(RichTextTest, PlainTextKeepsMarkupAndDropsControls) {
    // A player's name arrives this way: its tags show as typed and cannot break the line.
    StyledText name = ParseText("<color=#FF0000>Bob</color>\n\t\x1b\r\u0085!", false);
    EXPECT_EQ(Shown(name), "<color=#FF0000>Bob</color>!");
    for (size_t i = 0; i < name.chars.size(); ++i) EXPECT_EQ(name.StyleOf(i), CharStyle{});
    // Rich text keeps line feeds only.
    EXPECT_EQ(Shown(ParseText("a\r\nb\tc", true)), "a\nbc");
}

TEST(RichTextTest, LinesBreakByTheUnicodeRules) {
    auto starts = [](const char* text) {
        std::u32string chars = Utf8::ToCodePoints(text);
        std::vector<BreakKind> breaks = FindLineBreaks(chars);
        std::string marks;
        for (BreakKind b : breaks) marks += b == BreakKind::None ? '.' : b == BreakKind::Allowed ? '|' : '!';
        return marks;
    };
    EXPECT_EQ(starts("grill the meat"), "......|...|...");
    // Between kana and kanji, but never before "。" or "」", nor after "「".
    EXPECT_EQ(starts("「肉を焼く。」次"), "..|||..|");
    EXPECT_EQ(starts("烤肉很好吃"), ".||||");
    EXPECT_EQ(starts("ab\ncd"), "...!.");
    EXPECT_EQ(starts("\U0001F1EF\U0001F1F5\U0001F1EF\U0001F1F5"), "..|.");  // flags break as pairs
}

}  // namespace
}  // namespace qz::engine::text
