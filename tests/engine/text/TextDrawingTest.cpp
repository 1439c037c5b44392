#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/text/Font.h"
#include "engine/text/TextBlock.h"
#include "engine/text/TextMaterial.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::engine::text {
namespace {

// Draws labels through the real renderer with an orthographic camera whose units are screen pixels.
class TextDrawingTest : public testing::RenderTest {
protected:
    TextDrawingTest() { screenSize = {320, 160}; }

    testing::Pixels DrawText(TextBlock& block, const TextShaderParams& params) {
        MeshData data;
        std::vector<int> pages;
        block.AppendMesh(data, &pages);
        mesh = Mesh::Create(std::move(data));
        Frame frame;
        View view;
        view.name = "text";
        view.position = {0, 0, -10};
        view.view = View::LookFrom(view.position, Math::Identity);
        view.projection =
            View::Orthographic(screenSize.y * 0.5f, float(screenSize.x) / float(screenSize.y), 0.1f, 100);
        view.clearColor = {0, 0, 0, 1};
        frame.views.push_back(view);
        materials.clear();
        for (size_t i = 0; i < pages.size(); ++i) {
            auto material = CreateTextMaterial();
            material->SetMainTexture(block.GetFont()->PageTexture(pages[i]));
            ApplyShaderParams(*material, params);
            materials.push_back(material);
            DrawItem item = Item(*mesh, *material, Mat4(1.0f));
            item.subMesh = static_cast<uint32_t>(i);
            frame.items.push_back(item);
        }
        return Draw(frame);
    }

    // Screen pixel of a point in the label's space (the label's origin is the screen's centre).
    IVec2 ToScreen(Vec2 p) const { return IVec2(glm::floor(p + Vec2(screenSize) * 0.5f)); }

    // The box around every pixel brighter than `level` in any channel; empty when there is none.
    static std::optional<glm::ivec4> InkBox(const testing::Pixels& pixels, int level = 128) {
        std::optional<glm::ivec4> box;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                glm::u8vec4 p = pixels.At(x, y);
                if (std::max({p.r, p.g, p.b}) <= level) continue;
                box = box ? glm::ivec4(glm::min(box->x, x), glm::min(box->y, y), glm::max(box->z, x),
                                       glm::max(box->w, y))
                          : glm::ivec4(x, y, x, y);
            }
        return box;
    }

    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
};

TEST_F(TextDrawingTest, WrappedJapaneseIsDrawnWhereTheLayoutPutsIt) {
    TextSettings s;
    s.rect = {{-150, -70}, {300, 140}};
    s.autoSize = true;
    s.minSize = 8;
    s.maxSize = 60;
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    TextBlock block(TestFonts::Body());
    block.SetSettings(s);
    block.SetText("肉を裏返して、こんがり焼けたら食べよう。这块肉烤得正好");
    ASSERT_GE(block.Layout().lines.size(), 2u);

    testing::Pixels pixels = DrawText(block, {});
    pixels.Save("text-wrapped");
    auto ink = InkBox(pixels);
    ASSERT_TRUE(ink);
    const TextRect bounds = block.Bounds();
    IVec2 low = ToScreen(bounds.min), high = ToScreen(bounds.Max());
    EXPECT_NEAR(ink->x, low.x, 2);
    EXPECT_NEAR(ink->y, low.y, 2);
    EXPECT_NEAR(ink->z, high.x, 2);
    EXPECT_NEAR(ink->w, high.y, 2);
    // Every character's ink is on the screen where its box is.
    for (const TextCharacter& ch : block.Characters()) {
        if (!ch.visible) continue;
        IVec2 a = ToScreen(ch.inkMin), b = ToScreen(ch.inkMax);
        int lit = 0;
        for (int y = a.y; y <= b.y; ++y)
            for (int x = a.x; x <= b.x; ++x) lit += pixels.At(x, y).r > 128;
        EXPECT_GT(lit, (b.x - a.x) * (b.y - a.y) / 10) << std::hex << static_cast<uint32_t>(ch.codePoint);
    }
}

TEST_F(TextDrawingTest, GlyphsStandUprightInTheirColoursWithAnOutline) {
    TextSettings s;
    s.rect = {{-150, -70}, {300, 140}};
    s.fontSize = 110;
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    TextBlock block(TestFonts::Body());
    block.SetSettings(s);
    block.SetText("T<color=#FF0000>T</color>");

    TextEffects effects;
    effects.outlineWidth = 0.06f;
    effects.outlineColor = {0, 0, 1, 1};
    block.SetEffects(effects);
    testing::Pixels pixels = DrawText(block, block.ShaderParams());
    pixels.Save("text-outline");

    auto chars = block.Characters();
    ASSERT_EQ(chars.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        IVec2 a = ToScreen(chars[i].inkMin), b = ToScreen(chars[i].inkMax);
        // A "T": its bar near the top is lit across, while the stem's foot is lit only in the middle.
        auto lit = [&](int x, int y) {
            glm::u8vec4 p = pixels.At(x, y);
            return i == 0 ? p.r > 160 && p.g > 160 : p.r > 160 && p.g < 60;
        };
        int top = b.y - (b.y - a.y) / 10, bottom = a.y + (b.y - a.y) / 10;
        int bar = 0, foot = 0;
        for (int x = a.x; x <= b.x; ++x) bar += lit(x, top), foot += lit(x, bottom);
        EXPECT_GT(bar, (b.x - a.x) * 7 / 10) << i;
        EXPECT_LT(foot, (b.x - a.x) * 4 / 10) << i;
        EXPECT_GT(foot, 0) << i;
        // Just beyond the bar's ends the outline shows in blue.
        glm::u8vec4 beyond = pixels.At(a.x - 2, top);
        EXPECT_GT(beyond.b, 128) << i;
        EXPECT_LT(beyond.r, 100) << i;
    }
}

// A bold label with an outline and an underlay wider than the field holds keeps them round its glyphs:
// the rest of each glyph's quad stays clear rather than filling with the outline's colour.
TEST_F(TextDrawingTest, AWideOutlineOnBoldTextLeavesTheQuadClear) {
    TextSettings s;
    s.rect = {{-150, -70}, {300, 140}};
    s.fontSize = 110;
    s.bold = true;
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    TextBlock block(TestFonts::Body());
    block.SetSettings(s);
    block.SetText("L");

    TextEffects effects;
    effects.outlineWidth = 0.3f;
    effects.outlineColor = {0, 0, 1, 1};
    effects.underlay = true;
    effects.underlayColor = {0, 1, 0, 1};
    effects.underlayOffset = {0, 0};
    effects.underlayDilate = 0.3f;
    block.SetEffects(effects);
    testing::Pixels pixels = DrawText(block, block.ShaderParams());
    pixels.Save("text-wide-outline");

    ASSERT_EQ(block.Characters().size(), 1u);
    const TextCharacter& l = block.Characters()[0];
    IVec2 a = ToScreen(l.inkMin), b = ToScreen(l.inkMax);
    // The outline rings the stem, just left of it.
    EXPECT_GT(pixels.At(a.x - 4, (a.y + b.y) / 2).b, 128);
    // The top right of the ink's box lies further from the stem and the foot than the field reaches:
    // nothing is drawn there, nor beyond the box on that side.
    for (IVec2 p : {IVec2(b.x - 2, b.y - 2), IVec2(b.x + 6, b.y + 6)}) {
        glm::u8vec4 colour = pixels.At(p.x, p.y);
        EXPECT_LT(std::max({colour.r, colour.g, colour.b}), 8) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace qz::engine::text
