/*
 * Checks the renderer that draws text and blocks for LED boards into textures, and the material
 * that shows them. Surfaces are filled with labels and blocks, FinishBuild ends the building, and
 * from then on CheckDirty tells whether a drawing is due and RenderDirty does it. The workspace
 * holding the labels is expected to be inactive between drawings. The first tests check states and
 * sizes only; the last one opens a headless context and reads the pixels back.
 */
#include <gtest/gtest.h>

#include "engine/render/FrameRenderer.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/Object.h"
#include "shell/text/TextSetting.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/vr/wall/WallFixture.h"
#include "vr/scene/led/VRLedDisplay.h"
#include "vr/scene/led/VRLedTextRenderer.h"

namespace qz::testing {
namespace {

using namespace engine;
using text::HorizontalAlign;
using text::TextOverflow;
using text::VerticalAlign;
using vr::VRLedDisplay;
using vr::VRLedTextRenderer;

using LedTextTest = WallTest;

// Positions are centres in dots, so the default size {100, 20} around {50, 10} puts the label's
// top-left corner on the surface's origin.
WorldLabel& AddText(VRLedTextRenderer& led, VRLedTextRenderer::Surface& surface, const char* name,
                    std::string_view text, Vec2 size = {100, 20}, Vec2 center = {50, 10}) {
    return led.Label(surface, name, size, center, Colors::White, HorizontalAlign::Left, VerticalAlign::Middle,
                     text, true, 20, true, TextOverflow::Overflow);
}

TEST_F(LedTextTest, DrawsOnlyWhatChangedAndSleepsInBetween) {
    AddFontRoot();
    VRLedTextRenderer led(nullptr, "Board");
    auto& main = led.AddSurface("Main", {320, 293});
    auto& ticker = led.AddSurface("Ticker", {320, 30});
    WorldLabel& title = AddText(led, main, "Title", "ダーツ");
    led.Block(main, "Back", {10, 20, 30, 40}, Colors::White);
    led.FinishBuild();

    ASSERT_NE(led.Workspace(), nullptr);
    EXPECT_EQ(led.Workspace()->Name(), "Board.Text");
    EXPECT_FALSE(led.Workspace()->ActiveSelf());
    EXPECT_EQ(title.GetFont(), bodyFont);
    // The label sits under its surface at its centre, y downward; the second surface 10 m lower.
    EXPECT_EQ(title.GetTransform().LocalPosition(), Vec3(50, -10, 0));
    EXPECT_EQ(ticker.Group->GetTransform().LocalPosition(), Vec3(0, -10, 0));
    // A block is given by its corner and size, not its centre: {10, 20, 30, 40} is centred at x 10
    // + 15 and y 20 + 20, negated because y runs downward. Its z of 0.5 keeps it off the labels'
    // plane at 0.
    EXPECT_EQ(main.Group->Find("Back")->GetTransform().LocalPosition(), Vec3(25, -40, 0.5f));

    EXPECT_TRUE(led.CheckDirty());  // every surface starts dirty
    EXPECT_TRUE(led.RenderDirty());
    EXPECT_FALSE(led.CheckDirty());
    EXPECT_FALSE(led.RenderDirty());
    ASSERT_NE(main.Texture(), nullptr);
    EXPECT_EQ(main.Texture()->Size(), IVec2(640, 586));
    EXPECT_EQ(main.Texture()->name, "Board.Main");
    EXPECT_EQ(main.Texture()->filter, FilterMode::Point);
    EXPECT_FALSE(led.Workspace()->ActiveSelf());

    // Changing a text does not mark its surface by itself; the owner does.
    title.SetText("パチンコ");
    EXPECT_FALSE(led.CheckDirty());
    main.Dirty = true;
    EXPECT_TRUE(led.CheckDirty());
    led.RenderDirty();

    led.Resize(ticker, {320, 30});
    // Resizing to the size it already has must leave the surface clean, or a caller that repeats
    // the call would force a redraw each time.
    EXPECT_FALSE(led.CheckDirty());
    led.Resize(ticker, {424, 30});
    EXPECT_TRUE(led.CheckDirty());
    led.RenderDirty();
    EXPECT_EQ(ticker.Texture()->Size(), IVec2(848, 60));
}

TEST_F(LedTextTest, FixedFontSizeHoldsForAnyTextAndFollowsTheSample) {
    AddFontRoot();
    VRLedTextRenderer led(nullptr, "Ticker");
    auto& surface = led.AddSurface("Ticker", {320, 30});
    WorldLabel& label = AddText(led, surface, "Ticker", "", {312, 26}, {160, 15});
    // The size is measured from the sample, not from the label's own text, so it holds for
    // whatever is written later, long or short.
    led.FixFontSize(label, "国Ag");
    led.FinishBuild();
    const float fixed = label.CurrentFontSize();
    EXPECT_GT(fixed, 20.0f);  // em = a tenth of the size: the sample's line nearly fills 26 dots
    EXPECT_FALSE(label.Settings().autoSize);
    EXPECT_EQ(label.Text(), "");
    label.SetText("Hit it with meat to start, and keep hitting it");
    EXPECT_EQ(label.CurrentFontSize(), fixed);
    // Measuring works while the workspace sleeps. At the fixed size this text is wider than the
    // label's 312 dots, so it cannot fit without scrolling.
    const float width = led.PreferredWidth(label);
    EXPECT_GT(width, 312.0f);
    EXPECT_FALSE(led.Workspace()->ActiveSelf());
}

TEST_F(LedTextTest, ChangingTheLanguageGivesSleepingLabelsTheNewFontAndRedrawsEverySurface) {
    AddFontRoot();
    SetLanguage(10);
    VRLedTextRenderer led(nullptr, "Board");
    auto& main = led.AddSurface("Main", {320, 293});
    auto& ticker = led.AddSurface("Ticker", {320, 30});
    WorldLabel& title = AddText(led, main, "Title", "合计");
    WorldLabel& prompt = AddText(led, ticker, "Ticker", "", {312, 26}, {160, 15});
    led.FixFontSize(prompt, "国Ag");
    led.FinishBuild();
    led.RenderDirty();
    ASSERT_FALSE(led.CheckDirty());
    prompt.SetFontSize(3);  // a stale size that a new measure must replace

    SetLanguage(40);
    EXPECT_TRUE(led.CheckDirty());
    EXPECT_EQ(title.GetFont(), chineseFont);
    EXPECT_EQ(prompt.GetFont(), chineseFont);
    // Above 20 again means the sample was measured anew; the stale size would still read 3.
    EXPECT_GT(prompt.Settings().fontSize, 20.0f);
    EXPECT_TRUE(main.Dirty);
    EXPECT_TRUE(ticker.Dirty);
    led.RenderDirty();
    EXPECT_FALSE(led.CheckDirty());
    EXPECT_FALSE(led.Workspace()->ActiveSelf());
}

TEST_F(LedTextTest, WorkspacesSpreadBelowTheRoomAndRepeatAfterSixteen) {
    std::vector<std::unique_ptr<VRLedTextRenderer>> renderers;
    // Taken before the loop, because workspaces made earlier in the same process count too. With a
    // count of 3 the first renderer is expected at -(3 * 30) - 600 = -690.
    const int first = VRLedTextRenderer::WorkspaceCount();
    for (int i = 0; i < 17; ++i) renderers.push_back(std::make_unique<VRLedTextRenderer>(nullptr, "Led"));
    const auto at = [&](int i) { return renderers[i]->Workspace()->GetTransform().Position(); };
    EXPECT_EQ(at(16), at(0));
    EXPECT_NE(at(1), at(0));
    EXPECT_EQ(at(0).y, -static_cast<float>(first % 16) * 30.0f - 600.0f);
    // Disposing twice does no harm, and the workspace goes at the end of the frame.
    renderers[0]->Dispose();
    renderers[0]->Dispose();
    EXPECT_EQ(renderers[0]->Workspace(), nullptr);
    EXPECT_TRUE(renderers[0]->Surfaces().empty());
}

TEST_F(LedTextTest, DisplayTakesTheTextureTheGridAndTheScroll) {
    Object& model = Object::Create("Model");
    Object& face = Object::Create("LED_Main", &model);
    face.SetActive(false);
    auto& renderer = face.AddComponent<MeshRenderer>();
    auto original = Material::Create("led", "LED");
    renderer.materials = {original};

    auto material = VRLedDisplay::SetupMaterial(&model, "LED_Main", "Board");
    ASSERT_NE(material, nullptr);
    // The face gets an instance of its own, so the texture and grid written to it do not reach
    // other users of the original material.
    EXPECT_NE(material, original);
    EXPECT_EQ(material->name, "LED_Main (Instance)");
    EXPECT_EQ(renderer.SharedMaterial(), material);
    EXPECT_FALSE(renderer.castShadows);
    EXPECT_EQ(VRLedDisplay::SetupMaterial(&model, "PowerLamp", "Board"), nullptr);

    auto picture = std::make_shared<RenderTexture>(848, 60);
    VRLedDisplay::Apply(material.get(), picture, {320, 30}, {424, 30}, 40);
    EXPECT_EQ(material->MainTexture(), picture);
    // The first pair is the visible grid, the second the picture's size in dots. The picture is
    // 104 dots wider than the view, so _Scroll carries its width of 424 beside the offset of 40.
    EXPECT_EQ(material->GetVector("_Grid"), Vec4(320, 30, 424, 30));
    EXPECT_EQ(material->GetVector("_Scroll"), Vec4(40, 424, 0, 0));
    // With the last arguments left out, the picture's size falls back to the grid and the scroll
    // to zero; a null picture becomes the black texture.
    VRLedDisplay::Apply(material.get(), nullptr, {320, 293});
    EXPECT_EQ(material->MainTexture(), Texture::Black());
    EXPECT_EQ(material->GetVector("_Grid"), Vec4(320, 293, 320, 293));
    EXPECT_EQ(material->GetVector("_Scroll"), Vec4(0.0f));
    VRLedDisplay::Apply(nullptr, picture, {1, 1});  // nothing for no material
}

// The same surfaces drawn for real, offscreen: lit dots where blocks and text are, clear elsewhere.
class LedDrawingTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        // The software GL driver's shader compiler frees with the wrong call while it builds the world
        // text's program, which the sanitizer stops on; the release and dev runs draw it.
        GTEST_SKIP() << "the software GL driver trips the address sanitizer";
#endif
#endif
        try {
            context = std::make_unique<HeadlessContext>(IVec2{64, 64});
        } catch (const std::exception& error) {
            // A skip leaves SetUp before the renderer exists. TearDown still runs, and resetting
            // empty pointers does nothing.
            GTEST_SKIP() << "no headless OpenGL here: " << error.what();
        }
        shaders = std::make_unique<ShaderLibrary>(engine::testing::ShaderFolder());
        renderer = std::make_unique<FrameRenderer>(*shaders);
        RenderSystem::Install(renderer.get());
    }
    void TearDown() override {
        // The renderer is uninstalled before it is destroyed, so RenderSystem never keeps a
        // dangling pointer. The context goes last because the scene, the renderer and the shaders
        // may hold GL objects that need it to be freed.
        RenderSystem::Install(nullptr);
        WallTest::TearDown();
        renderer.reset();
        shaders.reset();
        context.reset();
    }
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<ShaderLibrary> shaders;
    std::unique_ptr<FrameRenderer> renderer;
};

TEST_F(LedDrawingTest, SurfaceHoldsItsBlocksAndTextsTwoPixelsADot) {
    AddFontRoot();
    VRLedTextRenderer led(nullptr, "Board");
    auto& main = led.AddSurface("Main", {80, 40});
    auto& other = led.AddSurface("Other", {80, 40});
    led.Block(main, "Red", {0, 0, 20, 10}, {1, 0, 0, 1});  // the top-left corner
    // This block fills its whole surface, so green found on Main would mean that one surface's
    // drawing took in its neighbour.
    led.Block(other, "Green", {0, 0, 80, 40}, {0, 1, 0, 1});
    led.Label(main, "Text", {40, 30}, {60, 20}, {1, 0.66f, 0.12f, 1}, HorizontalAlign::Center,
              VerticalAlign::Middle, "88", true, 20, true, TextOverflow::Overflow);
    led.FinishBuild();
    ASSERT_TRUE(led.CheckDirty());
    led.RenderDirty();
    ASSERT_TRUE(main.Texture()->IsCreated());
    EXPECT_FALSE(led.CheckDirty());

    engine::testing::Pixels pixels{160, 80, main.Texture()->ReadPixels()};
    pixels.Save("led_surface");
    // The pixels start at the bottom row, so rows are flipped here: 2 from the top is row 77 of
    // 80.
    const auto topRow = [&](int x, int yFromTop) { return pixels.At(x, 79 - yFromTop); };
    EXPECT_EQ(topRow(2, 2), glm::u8vec4(255, 0, 0, 255));    // the red block, top left
    EXPECT_EQ(topRow(38, 18), glm::u8vec4(255, 0, 0, 255));  // its last dot (19, 9)
    EXPECT_EQ(topRow(42, 22).a, 0);                          // clear past it
    EXPECT_EQ(topRow(10, 70).a, 0);                          // the other surface's green is not here
    // The label is 40 x 30 dots around (60, 20), which is pixels 80 to 160 across and 10 to 70
    // down. The window lies inside it and clear of the red block, so only the text can be counted.
    int lit = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 90; x < 150; ++x) lit += topRow(x, y).a > 128 && topRow(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(lit, 100);  // the two eights in amber

    // A texture whose contents the GPU dropped is drawn again on the next check.
    main.Texture()->Release();
    EXPECT_FALSE(main.Texture()->IsCreated());
    EXPECT_TRUE(led.CheckDirty());
    led.RenderDirty();
    EXPECT_TRUE(main.Texture()->IsCreated());
}

}  // namespace
}  // namespace qz::testing
