#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Utf8.h"
#include "engine/render/MeshData.h"
#include "engine/text/Font.h"
#include "engine/text/TextBlock.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::engine::text {
namespace {

constexpr float Slack = 1e-3f;

std::vector<std::string> Lines(const TextLayoutResult& r) {
    std::vector<std::string> lines;
    for (const TextLine& line : r.lines) {
        std::u32string chars;
        for (int i = line.first; i < line.first + line.count; ++i) chars += r.characters[i].codePoint;
        lines.push_back(Utf8::FromCodePoints(chars));
    }
    return lines;
}

std::string Shown(const TextLayoutResult& r) {
    std::string all;
    for (const std::string& line : Lines(r)) all += line;
    return all;
}

void ExpectInside(const TextRect& inner, const TextRect& outer) {
    EXPECT_GE(inner.min.x, outer.min.x - Slack);
    EXPECT_GE(inner.min.y, outer.min.y - Slack);
    EXPECT_LE(inner.Max().x, outer.Max().x + Slack);
    EXPECT_LE(inner.Max().y, outer.Max().y + Slack);
}

TextSettings Box(float width, float height) {
    TextSettings s;
    s.rect = {{-width / 2, -height / 2}, {width, height}};
    return s;
}

TextBlock Block(std::shared_ptr<Font> font, std::string_view text, const TextSettings& settings) {
    TextBlock block(std::move(font));
    block.SetText(text);
    block.SetSettings(settings);
    return block;
}

// Whether the text still fits its box at a fixed size: every line within the width, no word split.
bool FitsAt(std::shared_ptr<Font> font, std::string_view text, TextSettings s, float size) {
    s.autoSize = false;
    s.fontSize = size;
    TextBlock block = Block(std::move(font), text, s);
    const TextLayoutResult& r = block.Layout();
    return r.lineBounds.size.y <= s.rect.size.y + Slack && r.lineBounds.size.x <= s.rect.size.x + Slack;
}

TEST(TextLayoutTest, JapaneseWrapsAndAutoSizesIntoABox) {
    const std::string text =
        "焼き網の上で肉を裏返し、両面がこんがり焼けたら食べましょう。焦がすと得点が下がります。";
    TextSettings s = Box(400, 200);
    s.autoSize = true;
    s.minSize = 10;
    s.maxSize = 80;
    TextBlock block = Block(TestFonts::Body(), text, s);
    const TextLayoutResult r = block.Layout();

    EXPECT_EQ(Shown(r), text);
    EXPECT_GT(r.lines.size(), 2u);
    EXPECT_GT(r.fontSize, 10.0f);
    EXPECT_LT(r.fontSize, 80.0f);
    ExpectInside(r.bounds, s.rect);
    ExpectInside(r.lineBounds, s.rect);
    for (const std::string& line : Lines(r)) {
        EXPECT_NE(line.rfind("、", 0), 0u) << line;  // no line opens with a comma or a full stop
        EXPECT_NE(line.rfind("。", 0), 0u) << line;
    }
    // The largest size that fits: a little larger no longer does.
    EXPECT_FALSE(FitsAt(TestFonts::Body(), text, s, r.fontSize * 1.03f));

    // More text in the same box takes a smaller size; a word takes the largest.
    block.SetText(text + text);
    EXPECT_LT(block.FontSize(), r.fontSize);
    block.SetText("肉");
    EXPECT_EQ(block.FontSize(), 80.0f);
    // No room even at the smallest size: the smallest size, and the text runs over.
    block.SetText(text + text + text + text + text + text);
    block.EditSettings().rect.size = {60, 20};
    EXPECT_EQ(block.FontSize(), 10.0f);
}

TEST(TextLayoutTest, ChineseWrapsAndAutoSizesIntoABox) {
    const std::string text = "这块肉烤得正好，翻面以后再烤一会儿就可以吃了。";
    TextSettings s = Box(300, 150);
    s.autoSize = true;
    s.minSize = 8;
    s.maxSize = 100;
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    TextBlock block = Block(TestFonts::Simplified(), text, s);
    const TextLayoutResult& r = block.Layout();
    EXPECT_EQ(Shown(r), text);
    EXPECT_GE(r.lines.size(), 2u);
    ExpectInside(r.lineBounds, s.rect);
    EXPECT_FALSE(FitsAt(TestFonts::Simplified(), text, s, r.fontSize * 1.03f));
    for (const std::string& line : Lines(r)) EXPECT_NE(line.rfind("，", 0), 0u) << line;
    // Middle alignment: the block sits in the middle of the box.
    EXPECT_NEAR(r.lineBounds.Center().y, 0.0f, 0.5f);
    for (const TextCharacter& ch : r.characters) EXPECT_TRUE(ch.visible);
}

TEST(TextLayoutTest, AlignsEachLineAndTheBlock) {
    struct Case {
        HorizontalAlign h;
        VerticalAlign v;
        float x;  // where the line box starts, from the box's left: 0, half the slack, all of it
        float y;  // where the block's top is, from the box's top
    };
    TextSettings s = Box(400, 200);
    s.margins = {10, 20, 30, 40};
    TextBlock probe = Block(TestFonts::Body(), "Meat", s);
    const float width = probe.Layout().lineBounds.size.x, height = probe.Layout().lineBounds.size.y;
    const float freeX = 400 - 40 - width, freeY = 200 - 60 - height;
    const Case cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
        {HorizontalAlign::Center, VerticalAlign::Middle, freeX / 2, freeY / 2},
        {HorizontalAlign::Right, VerticalAlign::Bottom, freeX, freeY},
    };
    for (const Case& c : cases) {
        s.horizontal = c.h;
        s.vertical = c.v;
        TextBlock block = Block(TestFonts::Body(), "Meat", s);
        const TextRect& box = block.Layout().lineBounds;
        EXPECT_NEAR(box.min.x, -200 + 10 + c.x, 1e-3f);
        EXPECT_NEAR(box.Max().y, 100 - 20 - c.y, 1e-3f);
    }
}

TEST(TextLayoutTest, OverflowModesCutWithOrWithoutAnEllipsis) {
    const std::string text = "Grilled meat tastes best hot";
    TextSettings s = Box(150, 60);
    s.fontSize = 24;
    s.wrap = false;
    s.overflow = TextOverflow::Ellipsis;
    TextBlock line = Block(TestFonts::Body(), text, s);
    const TextLayoutResult& one = line.Layout();
    ASSERT_FALSE(one.characters.empty());
    EXPECT_TRUE(one.truncated);
    EXPECT_EQ(one.characters.back().codePoint, U'\u2026');
    EXPECT_LE(one.lineBounds.size.x, 150 + Slack);
    std::string shown = Shown(one);
    std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(text.rfind(kept, 0), 0u) << shown;
    EXPECT_EQ(one.characters.back().sourceOffset, kept.size());  // where the cut begins

    // Wrapped into two lines of room: the second line ends with the ellipsis.
    s.wrap = true;
    s.rect.size = {150, 24 * 2.05f * TestFonts::Body()->LineHeight()};
    TextBlock wrapped = Block(TestFonts::Body(), text + " " + text, s);
    const TextLayoutResult& two = wrapped.Layout();
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.characters.back().codePoint, U'\u2026');
    EXPECT_EQ(two.characters.back().line, 1);
    ExpectInside(two.lineBounds, s.rect);

    // Truncation cuts without a mark; overflow keeps everything.
    s.overflow = TextOverflow::Truncate;
    TextBlock cut = Block(TestFonts::Body(), text + " " + text, s);
    EXPECT_EQ(cut.Layout().lines.size(), 2u);
    EXPECT_EQ(Shown(cut.Layout()).find("\u2026"), std::string::npos);
    EXPECT_TRUE(cut.Truncated());
    s.overflow = TextOverflow::Overflow;
    TextBlock all = Block(TestFonts::Body(), text + " " + text, s);
    EXPECT_GT(all.Layout().lines.size(), 2u);
    EXPECT_FALSE(all.Truncated());

    // Cut after a line feed, the ellipsis follows the last line shown and stands for the line feed.
    s.overflow = TextOverflow::Ellipsis;
    TextBlock lines = Block(TestFonts::Body(), "one\ntwo\nthree", s);
    EXPECT_EQ(Lines(lines.Layout()), (std::vector<std::string>{"one\n", "two\u2026"}));
    EXPECT_EQ(lines.Characters().back().sourceOffset, 7u);

    // Text that fits gets no ellipsis.
    s.overflow = TextOverflow::Ellipsis;
    TextBlock fits = Block(TestFonts::Body(), "Meat", s);
    EXPECT_EQ(Shown(fits.Layout()), "Meat");
    EXPECT_FALSE(fits.Truncated());
}

TEST(TextLayoutTest, RichTextChangesSizeColourSpacingAndBreaks) {
    TextSettings s = Box(1000, 200);
    s.fontSize = 40;
    s.color = {1, 1, 1, 0.5f};
    TextBlock block = Block(TestFonts::Body(), "A<size=50%>A</size><color=#FF0000>A</color><alpha=#FF>A", s);
    auto chars = block.Characters();
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_NEAR(chars[1].advance, chars[0].advance * 0.5f, 1e-4f);
    EXPECT_NEAR(chars[1].inkMax.y - chars[1].baseline, (chars[0].inkMax.y - chars[0].baseline) * 0.5f, 0.1f);
    EXPECT_EQ(chars[0].vertices[0].color, Vec4(1, 1, 1, 0.5f));
    EXPECT_EQ(chars[2].vertices[2].color, Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(chars[3].vertices[1].color, Vec4(1, 1, 1, 1));

    block.SetText("<mspace=0.6em>1.0 W8</mspace>");
    for (const TextCharacter& ch : block.Characters()) EXPECT_NEAR(ch.advance, 0.6f * 40, 1e-4f);

    // Unknown tags are text, and wrap like text.
    block.SetText("<b>x</b>");
    EXPECT_EQ(Shown(block.Layout()), "<b>x</b>");

    // A run that must not break moves to the next line whole.
    block.SetText("grill the best meat");
    s.rect.size.x = block.PreferredWidth() + 1;
    block.SetSettings(s);
    block.SetText("grill the <nobr>best meat ever</nobr>");
    EXPECT_EQ(Lines(block.Layout()).back(), "best meat ever");
    block.SetText("grill the best meat ever");
    EXPECT_NE(Lines(block.Layout()).back(), "best meat ever");
}

TEST(TextLayoutTest, PlainTextShowsMarkupAsTyped) {
    TextSettings s = Box(1000, 100);
    s.richText = false;
    TextBlock name = Block(TestFonts::Body(), "<color=#FF0000>Bob\n</color>", s);
    EXPECT_EQ(Shown(name.Layout()), "<color=#FF0000>Bob</color>");
    EXPECT_EQ(name.Layout().lines.size(), 1u);
    for (const TextCharacter& ch : name.Characters()) EXPECT_EQ(ch.vertices[0].color, Vec4(1));
}

TEST(TextLayoutTest, PreferredSizeAndWorldScale) {
    TextSettings s = Box(1000, 100);
    s.fontSize = 30;
    s.margins = {5, 0, 5, 0};
    TextBlock block = Block(TestFonts::Body(), "grill the meat", s);
    Vec2 preferred = block.PreferredSize();
    EXPECT_NEAR(preferred.x, block.Layout().lines[0].width + 10, 1e-3f);
    EXPECT_NEAR(preferred.y, block.Layout().lineBounds.size.y, 1e-3f);

    s.rect.size.x = preferred.x;
    block.SetSettings(s);
    EXPECT_EQ(block.Layout().lines.size(), 1u);
    s.rect.size.x = preferred.x - 1;
    block.SetSettings(s);
    EXPECT_EQ(block.Layout().lines.size(), 2u);
    EXPECT_GT(block.PreferredHeight(), preferred.y * 1.5f);  // measured wrapped at the narrower width
    EXPECT_NEAR(block.PreferredWidth(), preferred.x, 1e-3f);

    // In the world an em is a tenth of the size.
    TextSettings world = Box(100, 10);
    world.fontSize = 30;
    world.emScale = WorldEmScale;
    TextBlock far = Block(TestFonts::Body(), "grill", world);
    TextBlock near = Block(TestFonts::Body(), "grill", Box(1000, 100));
    near.EditSettings().fontSize = 30;
    EXPECT_NEAR(far.Bounds().size.x, near.Bounds().size.x * 0.1f, 1e-3f);
    EXPECT_NEAR(far.Bounds().size.y, near.Bounds().size.y * 0.1f, 1e-3f);
}

TEST(TextLayoutTest, BoldSpacesWiderAndThickensInTheShader) {
    TextSettings s = Box(1000, 100);
    s.fontSize = 40;
    TextBlock block = Block(TestFonts::Body(), "Meat", s);
    float plain = block.Layout().lines[0].width;
    EXPECT_EQ(block.ShaderParams().faceDilate, 0.0f);
    block.EditSettings().bold = true;
    EXPECT_NEAR(block.Layout().lines[0].width, plain + 4 * BoldAdvance * 40, 1e-3f);
    // Half the extra advance on each side, as a fraction of the spread.
    const float spread = block.GetFont()->SpreadEm();
    EXPECT_NEAR(block.ShaderParams().faceDilate, 2 * (BoldAdvance / 2) / spread, 1e-5f);

    TextEffects effects;
    effects.outlineWidth = 0.05f;
    effects.underlay = true;
    effects.underlayOffset = {0.1f, -0.1f};
    block.SetEffects(effects);
    TextShaderParams params = block.ShaderParams();
    EXPECT_NEAR(params.outlineWidth, 0.05f / spread, 1e-5f);
    EXPECT_NEAR(params.underlayOffset.x, 0.1f * 48 / 1024, 1e-6f);  // em to atlas uv
    EXPECT_GT(params.underlayColor.a, 0.0f);
    // Wider than the field holds: the outline's edge stops a texel and a half short of the quad's border
    // (where the field is 0), and the underlay's edge no further out.
    effects.outlineWidth = 10;
    effects.underlayDilate = 10;
    block.SetEffects(effects);
    params = block.ShaderParams();
    const float texel = 0.5f / (spread * block.GetFont()->Options().samplePixels);
    const float outlineEdge = 0.5f - params.faceDilate * 0.25f - params.outlineWidth * 0.5f;
    EXPECT_NEAR(outlineEdge, 1.5f * texel, 1e-5f);
    EXPECT_GE(outlineEdge - params.underlayDilate * 0.25f, 1.5f * texel - 1e-5f);
}

TEST(TextLayoutTest, VertexEditsReachTheMeshUntilTheNextLayout) {
    TextSettings s = Box(1000, 100);
    TextBlock block = Block(TestFonts::Body(), "a b", s);
    EXPECT_FALSE(block.TakeChanged());  // laid out only when asked
    block.Layout();
    EXPECT_TRUE(block.TakeChanged());
    EXPECT_FALSE(block.TakeChanged());
    auto chars = block.Characters();
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_FALSE(chars[1].visible);
    const Vec3 original = chars[0].vertices[0].position;
    for (TextVertex& v : chars[0].vertices) v.position.y += 7;
    EXPECT_FALSE(block.TakeChanged());

    MeshData mesh;
    std::vector<int> pages;
    block.AppendMesh(mesh, &pages);
    ASSERT_EQ(mesh.VertexCount(), 8u);  // two visible characters
    EXPECT_EQ(mesh.indices.size(), 12u);
    EXPECT_EQ(pages, std::vector<int>{0});
    EXPECT_EQ(mesh.positions[0], original + Vec3(0, 7, 0));
    EXPECT_TRUE(mesh.Validate().empty()) << mesh.Validate();

    block.ForceLayout();
    EXPECT_TRUE(block.TakeChanged());
    EXPECT_EQ(block.Characters()[0].vertices[0].position, original);
    block.SetText("a b");  // the same text changes nothing
    EXPECT_FALSE(block.TakeChanged());
    block.Layout();
    EXPECT_FALSE(block.TakeChanged());
}

TEST(TextLayoutTest, CaretsStandBetweenCharactersAndClicksFindThem) {
    TextSettings s = Box(400, 200);
    s.horizontal = HorizontalAlign::Center;
    TextBlock block = Block(TestFonts::Body(), "a<color=#FF0000>b</color>\n肉", s);
    auto chars = block.Characters();
    ASSERT_EQ(chars.size(), 4u);
    const TextCaret start = block.CaretAt(0), afterB = block.CaretAt(chars[2].sourceOffset),
                    end = block.CaretAt(block.Text().size());
    EXPECT_EQ(start.position, chars[0].origin);
    EXPECT_FLOAT_EQ(afterB.position.x, chars[1].origin.x + chars[1].advance);  // before the line feed
    EXPECT_EQ(end.line, 1);
    EXPECT_FLOAT_EQ(end.position.x, chars[3].origin.x + chars[3].advance);
    EXPECT_GT(start.ascent, 0.0f);

    // A click in a character's right half puts the caret after it; beyond a line's end, at its end.
    const Vec2 b = chars[1].origin;
    EXPECT_EQ(block.OffsetAt(b + Vec2(chars[1].advance * 0.25f, 5)), chars[1].sourceOffset);
    EXPECT_EQ(block.OffsetAt(b + Vec2(chars[1].advance * 0.75f, 5)), chars[2].sourceOffset);
    EXPECT_EQ(block.OffsetAt({1000, b.y}), chars[2].sourceOffset);
    EXPECT_EQ(block.OffsetAt({1000, -1000}), block.Text().size());
    EXPECT_EQ(block.OffsetAt({-1000, 1000}), 0u);

    // A final line feed opens a line the caret can stand on.
    block.SetText("ab\n");
    EXPECT_EQ(block.CaretAt(3).line, 1);
    EXPECT_FLOAT_EQ(block.CaretAt(3).position.x, block.Layout().lines[1].left);
    block.SetText("");
    EXPECT_EQ(block.CaretAt(0).position.x, 0.0f);  // centred: the middle of the box
}

TEST(TextLayoutTest, EmptyTextsAndLineFeeds) {
    TextSettings s = Box(400, 200);
    TextBlock block = Block(TestFonts::Body(), "", s);
    EXPECT_TRUE(block.Characters().empty());
    EXPECT_EQ(block.Layout().lines.size(), 1u);
    EXPECT_EQ(block.Bounds().size, Vec2(0));

    block.SetText("one\n\nthree\n");
    EXPECT_EQ(Lines(block.Layout()), (std::vector<std::string>{"one\n", "\n", "three\n", ""}));
    const auto& lines = block.Layout().lines;
    EXPECT_NEAR(lines[0].baseline - lines[1].baseline, lines[1].baseline - lines[2].baseline, 1e-3f);

    // Settings given by mistake lay out as nothing rather than as NaN.
    for (auto spoil : std::initializer_list<void (*)(TextSettings&)>{
             [](TextSettings& t) { t.fontSize = std::numeric_limits<float>::quiet_NaN(); },
             [](TextSettings& t) { t.emScale = 0; },
             [](TextSettings& t) { t.rect.size = {-5, -5}, t.autoSize = true, t.minSize = -1; },
             [](TextSettings& t) { t.margins.x = std::numeric_limits<float>::infinity(); }}) {
        TextSettings bad = s;
        spoil(bad);
        block.SetSettings(bad);
        block.SetText("肉 meat");
        for (const TextCharacter& ch : block.Characters())
            for (const TextVertex& v : ch.vertices) EXPECT_FALSE(std::isnan(v.position.x + v.position.y));
        EXPECT_FALSE(std::isnan(block.PreferredWidth() + block.PreferredHeight()));
    }

    TextBlock none;  // no font: nothing to draw, and no crash
    none.SetText("text");
    EXPECT_TRUE(none.Characters().empty());
    EXPECT_EQ(none.PreferredSize(), Vec2(0));
}

}  // namespace
}  // namespace qz::engine::text
