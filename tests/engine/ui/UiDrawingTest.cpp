#include <gtest/gtest.h>

#include "engine/core/Task.h"
#include "engine/input/InputSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/GridScroller.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextField.h"
#include "tests/engine/text/TestFonts.h"
#include "tests/engine/ui/UiFixture.h"

namespace qz::engine {
namespace {

using testing::Pixels;

const Color Red = Colors::Hex(0xE02020), Blue = Colors::Hex(0x2040F0), Gold = Colors::Hex(0xF0C040);
const Color Paper = Colors::Hex(0xF4E8D0), Charcoal = Colors::Hex(0x202020);

// Counts the frames it has lived through in a task of its own, as a widget's animation would.
class FrameCounter final : public Component {
public:
    int frames = 0;
    void OnStart() override { Count().Forget(); }
    Task<> Count() {
        for (;;) {
            co_await NextFrame(DestroyToken());
            ++frames;
        }
    }
};

class UiDrawingTest : public testing::UiDrawTest {};

TEST_F(UiDrawingTest, ALiveTreeIsDrawnOnTheScreenAndThenReadablyInTheWorld) {
    Canvas& overlay = OverlayCanvas();
    // A panel with a red block on its left and a blue one on its right, and a label whose first letter
    // is red and second blue: mirrored, either would swap sides.
    Image& panel = Panel(overlay.GetObject(), "Panel", {0, 0}, {800, 400}, Paper);
    panel.cornerRadius = 40;
    panel.outlineWidth = 12;
    panel.outlineColor = Gold;
    Panel(panel.GetObject(), "Left", {-250, 80}, {160, 120}, Red);
    Panel(panel.GetObject(), "Right", {250, 80}, {160, 120}, Blue);
    Label& label = Text(panel.GetObject(), "Title", {0, -90}, {700, 180},
                        "<color=#E02020>L</color><color=#2040F0>R</color>", 150);
    auto& group = panel.GetObject().AddComponent<CanvasGroup>();
    auto& counter = panel.GetObject().AddComponent<FrameCounter>();
    Ref<Label> labelRef(label);
    Ref<Image> panelRef(panel);
    // A slow fade that is still running when the tree moves.
    TweenId fade = Tween::Property<float>(
        group, [&g = group] { return g.alpha; }, [&g = group](const float& a) { g.alpha = a; }, 0.5f, 10.0f);

    Pixels screen = Frame();
    screen.Save("ui-overlay-tree");
    // The overlay maps the 1920 x 1080 reference onto 480 x 270: the panel spans 200 x 100 pixels.
    auto redBox = BoxOf(screen, [](glm::u8vec4 p) { return p.r > 180 && p.g < 80 && p.b < 80; });
    auto blueBox = BoxOf(screen, [](glm::u8vec4 p) { return p.b > 180 && p.r < 90 && p.g < 110; });
    ASSERT_TRUE(redBox && blueBox);
    EXPECT_LT(redBox->z, 240);
    EXPECT_GT(blueBox->z, 300);
    EXPECT_TRUE(Near(screen.At(240, 150), Paper, 30));
    EXPECT_TRUE(Near(screen.At(141, 135), Gold, 40));  // the outline inside the panel's left edge

    // Into the world: a canvas two metres ahead whose forward points away from the camera.
    MainCamera({0.1f, 0.1f, 0.1f, 1});
    Canvas& world = WorldCanvas({1000, 500}, 0.001f, {0, 0, 2});
    panel.GetObject().SetParent(&world.GetObject(), false);
    FrameLoop::RunFrames(30);
    Pixels inWorld = Frame();
    inWorld.Save("ui-world-tree");

    EXPECT_TRUE(labelRef && panelRef);
    EXPECT_EQ(labelRef.Get(), &label);
    EXPECT_TRUE(Tween::IsTweening(fade));
    EXPECT_LT(group.alpha, 1.0f);
    EXPECT_GT(counter.frames, 30);

    // Still red on the left and blue on the right, in the blocks (above the middle) and in the
    // letters (below it) alike.
    for (bool letters : {false, true}) {
        auto half = [&](auto colour) { return [=](glm::u8vec4 p) { return colour(p); }; };
        Pixels part = inWorld;
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                if ((y < 135) != letters) part.rgba[(static_cast<size_t>(y) * part.width + x) * 4] = 0;
        redBox = BoxOf(part, half([](glm::u8vec4 p) { return p.r > 120 && p.g < 80 && p.b < 80; }));
        blueBox = BoxOf(part, half([](glm::u8vec4 p) { return p.b > 120 && p.r < 90 && p.g < 110; }));
        ASSERT_TRUE(redBox && blueBox) << letters;
        EXPECT_LT(redBox->x + redBox->z, blueBox->x + blueBox->z) << letters;
    }
    // 0.8 m wide at 2 m under a 60 degree field, which sees 2 * 2 tan 30 = 2.31 m over 270 pixels.
    auto panelBox = BoxOf(inWorld, [](glm::u8vec4 p) { return p.r > 90 && p.g > 85 && p.b > 70; });
    ASSERT_TRUE(panelBox);
    EXPECT_NEAR(panelBox->z - panelBox->x, 0.8f * 270 / 2.309f, 4);
}

TEST_F(UiDrawingTest, RoundedPanelsHaveSmoothCornersAndOutlinesAtAnySize) {
    Canvas& canvas = OverlayCanvas();
    Image& big = Panel(canvas.GetObject(), "Big", {-400, 0}, {800, 600}, Paper);
    big.cornerRadius = 120;
    big.outlineWidth = 24;
    big.outlineColor = Red;
    Image& pill = Panel(canvas.GetObject(), "Pill", {500, 0}, {600, 160}, Blue);
    pill.cornerRadius = 999;  // as round as its height allows
    Pixels pixels = Frame();
    pixels.Save("ui-rounded");

    // Big: 200 x 150 pixels from (40, 60), radius 30, outline 6 (in pixels).
    EXPECT_TRUE(Near(pixels.At(140, 135), Paper));        // middle
    EXPECT_TRUE(Near(pixels.At(42, 135), Red, 40));       // the outline on the left edge
    EXPECT_TRUE(Near(pixels.At(140, 207), Red, 40));      // and on the top edge
    EXPECT_TRUE(Near(pixels.At(49, 135), Paper, 30));     // just inside it
    EXPECT_TRUE(Near(pixels.At(41, 61), Colors::Black));  // the corner is cut away
    EXPECT_TRUE(Near(pixels.At(45, 65), Colors::Black));  // inside the square corner, outside the arc
    EXPECT_TRUE(Near(pixels.At(51, 71), Red, 60));        // on the arc's outline band
    // The pill: 150 x 40 pixels from (290, 115), its ends half circles.
    EXPECT_TRUE(Near(pixels.At(365, 135), Blue));
    EXPECT_TRUE(Near(pixels.At(291, 117), Colors::Black));
    EXPECT_TRUE(Near(pixels.At(292, 135), Blue, 60));
    EXPECT_TRUE(Near(pixels.At(438, 152), Colors::Black));
}

TEST_F(UiDrawingTest, JapaneseAndChineseLabelsWrapAndShrinkToFit) {
    Canvas& canvas = OverlayCanvas();
    Label& japanese =
        Text(canvas.GetObject(), "Japanese", {-480, 0}, {800, 560},
             "お肉を裏返して、両面がこんがり焼けたら食べましょう。焦がさないように気をつけて！", 200);
    japanese.SetAutoSize(true, 20, 200);
    Label& chinese = Text(canvas.GetObject(), "Chinese", {480, 0}, {800, 560},
                          "把肉翻过来，两面都烤得金黄酥脆就可以吃了。小心别烤焦了！", 200);
    chinese.SetFont(text::TestFonts::Simplified());
    chinese.SetAutoSize(true, 20, 200);
    chinese.color = Gold;
    // One line that does not fit ends in an ellipsis.
    Label& cut = Text(canvas.GetObject(), "Cut", {0, -420}, {700, 120},
                      "焼き加減はお好みでどうぞ、よく焼きもレアも", 60);
    cut.SetWrap(false);
    cut.SetOverflow(text::TextOverflow::Ellipsis);
    Pixels pixels = Frame();
    pixels.Save("ui-cjk-labels");
    EXPECT_TRUE(cut.Truncated());
    ASSERT_FALSE(cut.Characters().empty());
    EXPECT_EQ(cut.Characters().back().codePoint, U'…');
    EXPECT_LE(cut.DrawnBounds().Max().x, cut.GetRect().GetRect().Max().x + 1);

    for (Label* label : {&japanese, &chinese}) {
        SCOPED_TRACE(label->GetObject().Name());
        EXPECT_LT(label->CurrentFontSize(), 200.0f);
        EXPECT_GT(label->CurrentFontSize(), 40.0f);
        EXPECT_GE(label->Layout().lines.size(), 3u);
        EXPECT_FALSE(label->Truncated());
        // Everything drawn lies inside the label's rectangle, and nothing is cut.
        text::TextRect drawn = label->DrawnBounds();
        Rect r = label->GetRect().GetRect();
        EXPECT_GE(drawn.min.x, r.x - 1);
        EXPECT_GE(drawn.min.y, r.y - 1);
        EXPECT_LE(drawn.Max().x, r.x + r.width + 1);
        EXPECT_LE(drawn.Max().y, r.y + r.height + 1);
    }
    // The ink on the screen stays inside each rectangle: 200 x 140 pixels either side of the middle.
    for (size_t i = 0; i < pixels.rgba.size() / 4; ++i)  // leave out the cut line at the bottom
        if (i / pixels.width < 60) pixels.rgba[i * 4] = pixels.rgba[i * 4 + 1] = pixels.rgba[i * 4 + 2] = 0;
    auto left = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 128 && p.g > 128 && p.b > 128; });
    auto right = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 150 && p.g > 100 && p.b < 110; });
    ASSERT_TRUE(left && right);
    EXPECT_GE(left->x, 20);
    EXPECT_LE(left->z, 220);
    EXPECT_GE(right->x, 260);
    EXPECT_LE(right->z, 460);
    EXPECT_GE(left->y, 65);
    EXPECT_LE(left->w, 205);
    // Several lines deep, not one squashed row.
    EXPECT_GT(left->w - left->y, 60);
    EXPECT_GT(right->w - right->y, 60);
}

TEST_F(UiDrawingTest, MasksClipOnTheScreenAndInTheWorld) {
    Canvas& overlay = OverlayCanvas();
    Object& window = Object::Create("Window", &overlay.GetObject());
    AddRect(window).Place({0.5f, 0.5f}, {400, 400}, {-400, 0});
    window.AddComponent<RectMask>();
    Panel(window, "Content", {200, 0}, {800, 300}, Red);  // sticks out to the right

    MainCamera({0, 0, 0, 1});
    Canvas& world = WorldCanvas({1000, 1000}, 0.001f, {0.4f, 0, 2});
    Object& worldWindow = Object::Create("Window", &world.GetObject());
    AddRect(worldWindow).Place({0.5f, 0.5f}, {300, 300}, {0, 0});
    worldWindow.AddComponent<RectMask>();
    Panel(worldWindow, "Content", {0, 200}, {200, 600}, Blue);  // sticks out above and below

    Pixels pixels = Frame();
    pixels.Save("ui-clipping");
    // Overlay: the mask spans x 90..190, y 85..185 in pixels.
    EXPECT_TRUE(Near(pixels.At(140, 135), Red));
    EXPECT_TRUE(Near(pixels.At(200, 135), Colors::Black));
    EXPECT_TRUE(Near(pixels.At(185, 135), Red));
    // World: a 0.3 m square 2 m away, right of centre. The strip spans -0.1 to 0.5 m in height and
    // shows only up to the mask's top at 0.15 m.
    auto blue = BoxOf(pixels, [](glm::u8vec4 p) { return p.b > 150 && p.r < 90; });
    ASSERT_TRUE(blue);
    float pixelsPerMetre = 270.0f / (2 * 2.0f * std::tan(30.0f * Math::Deg2Rad));
    EXPECT_NEAR(blue->w - blue->y, 0.25f * pixelsPerMetre, 2);
    EXPECT_NEAR(blue->z - blue->x, 0.2f * pixelsPerMetre, 2);
    EXPECT_NEAR(blue->w, 135 + 0.15f * pixelsPerMetre, 2);
}

TEST_F(UiDrawingTest, DrawOverGeometryShowsThroughWhatStandsInFront) {
    MainCamera({0, 0, 0, 1});
    Canvas& world = WorldCanvas({1000, 500}, 0.001f, {0, 0, 2});
    Image& hidden = Panel(world.GetObject(), "Hidden", {-250, 0}, {300, 300}, Red);
    Label& over = Text(world.GetObject(), "Over", {250, 0}, {400, 300}, "OK", 200);
    over.color = Blue;
    over.drawOverGeometry = true;
    Image& overPanel = Panel(world.GetObject(), "OverPanel", {0, 200}, {200, 80}, Gold);
    overPanel.drawOverGeometry = true;
    // The headset's way: an own copy of the default material with "GUIZTestMode" 8.
    Image& copied = Panel(world.GetObject(), "Copied", {-250, -200}, {200, 80}, Colors::White);
    auto always = copied.DefaultMaterial()->Copy();
    ASSERT_TRUE(always->HasProperty("GUIZTestMode"));
    always->SetInt("GUIZTestMode", 8);
    copied.material = always;
    // A wall between the camera and the canvas.
    Object& wall = Object::Create("Wall");
    auto& renderer = wall.AddComponent<MeshRenderer>();
    renderer.mesh = Mesh::Create(testing::QuadData(3.0f));
    renderer.SetSharedMaterial(Unlit({0.3f, 0.6f, 0.3f, 1}));
    wall.GetTransform().SetPosition({0, 0, 1});

    Pixels pixels = Frame();
    pixels.Save("ui-over-geometry");
    IVec2 hiddenAt{240 - 34, 135};  // 0.25 m left at 2 m
    EXPECT_TRUE(Near(pixels.At(hiddenAt.x, hiddenAt.y), {0.3f, 0.6f, 0.3f, 1}, 40));
    auto blue = BoxOf(pixels, [](glm::u8vec4 p) { return p.b > 150 && p.r < 90 && p.g < 120; });
    ASSERT_TRUE(blue);
    EXPECT_GT(blue->x, 240);
    auto gold = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 200 && p.g > 160 && p.b < 110; });
    ASSERT_TRUE(gold);
    auto white = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 240 && p.g > 240 && p.b > 240; });
    ASSERT_TRUE(white);
    EXPECT_LT(white->z, 240);
    EXPECT_LT(white->w, 135);
    (void)hidden;
}

TEST_F(UiDrawingTest, AMenuIsAFewBatchesAndIsUploadedOnlyWhenItChanges) {
    Canvas& canvas = OverlayCanvas();
    Image& bg = Panel(canvas.GetObject(), "Bg", {0, 0}, {1200, 900}, Charcoal);
    bg.cornerRadius = 30;
    std::vector<Image*> buttons;
    for (int i = 0; i < 6; ++i) {
        Image& button = Panel(bg.GetObject(), "Button", {0, 300 - i * 120.0f}, {600, 100}, Red);
        button.cornerRadius = 20;
        button.GetObject().AddComponent<Button>();
        Text(button.GetObject(), "Text", {0, 0}, {560, 90}, "Menu", 60);
        buttons.push_back(&button);
    }
    Frame();
    EXPECT_LE(CanvasRenderer::DrawItemsOf(canvas), 2);  // panels, then every label
    EXPECT_EQ(CanvasRenderer::LastStats().uploads, 1);
    Frame();
    EXPECT_EQ(CanvasRenderer::LastStats().uploads, 0);
    buttons[2]->color = Gold;
    Pixels pixels = Frame();
    EXPECT_EQ(CanvasRenderer::LastStats().uploads, 1);
    pixels.Save("ui-menu");
    IVec2 third = ScreenOf(canvas, {-280, 300 - 2 * 120.0f});
    EXPECT_TRUE(Near(pixels.At(third.x, third.y), Gold));
}

TEST_F(UiDrawingTest, TheOverlayStaysSharpWhenTheWorldIsDrawnSmaller) {
    Camera& camera = MainCamera({0, 0, 0, 1});
    camera.followsRenderScale = true;
    renderer->SetRenderScale(0.5f);
    Canvas& canvas = OverlayCanvas();
    // One pixel wide at x = 100 (a canvas unit is a quarter pixel).
    Object& line = Object::Create("Line", &canvas.GetObject());
    AddRect(line).Place({0, 0.5f}, {4, 800}, {400, 0}, {0, 0.5f});
    line.AddComponent<Image>().color = Colors::White;
    Pixels pixels = Frame();
    EXPECT_GT(pixels.At(100, 135).r, 250);
    EXPECT_LT(pixels.At(99, 135).r, 5);
    EXPECT_LT(pixels.At(101, 135).r, 5);
}

TEST_F(UiDrawingTest, AScrolledGridShowsOnlyInsideItsViewport) {
    Canvas& canvas = OverlayCanvas();
    Image& frame = Panel(canvas.GetObject(), "Frame", {0, 0}, {1000, 700}, Charcoal);
    frame.cornerRadius = 24;
    Object& viewport = Object::Create("Viewport", &frame.GetObject());
    AddRect(viewport).Stretch({50, 50});
    viewport.AddComponent<RectMask>();
    Object& content = Object::Create("Content", &viewport);
    AddRect(content).Place({0.5f, 1}, {900, 0}, {0, 0}, {0.5f, 1});
    auto& scroll = frame.GetObject().AddComponent<ScrollRect>();
    scroll.content = Ref<RectTransform>(*RectOf(content));
    scroll.viewport = Ref<RectTransform>(*RectOf(viewport));
    Image& cell = Panel(frame.GetObject(), "Cell", {0, 0}, {260, 170}, Paper);
    cell.cornerRadius = 16;
    cell.outlineWidth = 6;
    cell.outlineColor = Gold;
    Label& number = Text(cell.GetObject(), "Text", {0, 0}, {240, 150}, "", 70);
    number.color = Red;
    cell.GetObject().SetActive(false);
    auto& grid = frame.GetObject().AddComponent<GridScroller>();
    grid.cellTemplate = Ref<Object>(cell.GetObject());
    grid.cellsPerRow = 3;
    grid.cellSize = {260, 170};
    grid.spacing = {20, 20};
    grid.onBindCell = [](Object& c, int index) {
        c.FindDeep("Text")->GetComponent<Label>()->SetText("No." + std::to_string(index));
    };
    grid.SetItemCount(200);
    scroll.ScrollBy({0, 95});  // half a row up: the top row is cut by the viewport's edge
    Frame();
    Pixels pixels = Frame();
    pixels.Save("ui-scroll-grid");
    // The viewport spans 150 x 100 pixels around the middle; nothing of a cell shows beyond it.
    IVec2 low = ScreenOf(canvas, {-450, -300}), high = ScreenOf(canvas, {450, 300});
    auto paper = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 200 && p.g > 190 && p.b > 160; });
    ASSERT_TRUE(paper);
    EXPECT_GE(paper->x, low.x);
    EXPECT_GE(paper->y, low.y);
    EXPECT_LE(paper->z, high.x);
    EXPECT_LE(paper->w, high.y);
    EXPECT_GE(paper->w, high.y - 1);  // the cut row reaches the top edge
    EXPECT_LE(CanvasRenderer::DrawItemsOf(canvas), 4);
}

TEST_F(UiDrawingTest, ATextFieldShowsItsCompositionAndCaretInPlace) {
    Object& eventObject = Object::Create("EventSystem");
    eventObject.AddComponent<EventSystem>();
    eventObject.AddComponent<PointerInputModule>();
    Canvas& canvas = OverlayCanvas();
    Image& box = Panel(canvas.GetObject(), "Field", {0, 0}, {1200, 160}, Paper);
    box.cornerRadius = 20;
    Label& label = Text(box.GetObject(), "Text", {0, 0}, {1160, 140}, "", 90);
    label.SetAlignment(text::HorizontalAlign::Left, text::VerticalAlign::Middle);
    label.color = Charcoal;
    Image& caret = Panel(label.GetObject(), "Caret", {0, 0}, {4, 90}, Red);
    Image& underline = Panel(label.GetObject(), "Underline", {0, 0}, {4, 4}, Blue);
    auto& field = box.GetObject().AddComponent<TextField>();
    field.textLabel = Ref<Label>(label);
    field.caret = Ref<Graphic>(caret);
    field.compositionMark = Ref<Graphic>(underline);
    Frame();
    field.Select();
    field.SetText("Room 12");
    input::InputSystem::Main().TextComposing("やきにく", 4, 0);
    Pixels pixels = Frame();
    pixels.Save("ui-text-field");
    EXPECT_EQ(label.Text(), "Room 12やきにく");
    // The caret stands just right of the last character's ink.
    const text::TextCharacter& last = label.Characters().back();
    IVec2 caretAt = ScreenOf(canvas, {last.origin.x + last.advance, 0});
    auto red = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 180 && p.g < 90; });
    ASSERT_TRUE(red);
    EXPECT_NEAR((red->x + red->z) * 0.5f, caretAt.x, 2);
    // The composed part is underlined from its first character to the caret, below the baseline.
    const text::TextCharacter& firstComposed = label.Characters()[7];
    auto blue = BoxOf(pixels, [](glm::u8vec4 p) { return p.b > 180 && p.r < 90; });
    ASSERT_TRUE(blue);
    EXPECT_NEAR(blue->x, ScreenOf(canvas, {firstComposed.origin.x, 0}).x, 2);
    EXPECT_NEAR(blue->z, caretAt.x, 2);
    EXPECT_LT(blue->w, ScreenOf(canvas, {0, firstComposed.baseline}).y);
}

TEST_F(UiDrawingTest, CanvasesDrawBySortingOrderAndFromBehindToo) {
    // Overlay: the canvas made first but sorted higher is on top.
    Canvas& top = OverlayCanvas("Top");
    top.sortingOrder = 100;
    Panel(top.GetObject(), "Top", {-500, 0}, {400, 400}, Red);
    Canvas& below = OverlayCanvas("Below");
    below.sortingOrder = 90;
    Panel(below.GetObject(), "Below", {-400, 0}, {400, 400}, Blue);
    // World: two canvases in one plane, the HUD sorted over the gameplay one; a third seen from behind.
    MainCamera({0, 0, 0, 1});
    Canvas& popup = WorldCanvas({1920, 1080}, 0.0006f, {0.3f, 0, 1.2f}, "Popup");
    popup.sortingOrder = 95;
    Panel(popup.GetObject(), "PopupPanel", {100, 0}, {300, 300}, Gold);
    Canvas& gameplay = WorldCanvas({1920, 1080}, 0.0006f, {0.3f, 0, 1.2f}, "Gameplay");
    gameplay.sortingOrder = 90;
    Panel(gameplay.GetObject(), "GameplayPanel", {0, 0}, {300, 300}, Paper);
    Canvas& behind = WorldCanvas({1000, 1000}, 0.001f, {0, -0.5f, 2}, "Behind");
    behind.GetTransform().SetLocalRotation(Math::Euler(0, 180, 0));  // its back towards the camera
    Panel(behind.GetObject(), "BackPanel", {0, 0}, {300, 300}, Colors::Hex(0x20C040));

    Pixels pixels = Frame();
    pixels.Save("ui-sorting");
    IVec2 overlap = ScreenOf(top, {-350, 0});
    EXPECT_TRUE(Near(pixels.At(overlap.x, overlap.y), Red));
    // 0.3 m right at 1.2 m; the popup's panel overlaps the gameplay one's right half.
    float pixelsPerMetre = 270.0f / (2 * 1.2f * std::tan(30.0f * Math::Deg2Rad));
    int x = 240 + static_cast<int>((0.3f + 0.0006f * 100) * pixelsPerMetre);
    EXPECT_TRUE(Near(pixels.At(x, 135), Gold));
    int left = 240 + static_cast<int>((0.3f - 0.0006f * 120) * pixelsPerMetre);
    EXPECT_TRUE(Near(pixels.At(left, 135), Paper));
    // Not culled from behind.
    EXPECT_TRUE(
        Near(pixels.At(240, 135 - static_cast<int>(0.5f * 270 / (4 * std::tan(30.0f * Math::Deg2Rad)))),
             Colors::Hex(0x20C040)));
}

TEST_F(UiDrawingTest, LabelsShowUnderlaysAndLiteralMarkupAndWorldLabelsAreATenthOfTheirSize) {
    Canvas& canvas = OverlayCanvas();
    Label& shadowed = Text(canvas.GetObject(), "Shadowed", {-480, 200}, {900, 300}, "■", 200);
    shadowed.effects.underlay = true;
    shadowed.effects.underlayColor = {0, 0, 1, 1};
    shadowed.effects.underlayOffset = {0.1f, -0.1f};  // em: right and down
    Label& literal =
        Text(canvas.GetObject(), "Literal", {-480, -200}, {900, 300}, "<color=#FF0000>A</color>", 60);
    literal.SetRichText(false);
    // In the world: size 10 makes letters about one local unit tall; scaled by 0.1, 0.1 m at 2 m.
    MainCamera({0, 0, 0, 1});
    Object& sign = Object::Create("Sign");
    sign.GetTransform().SetPosition({0.4f, 0, 2});
    sign.GetTransform().SetLocalScale(Vec3(0.1f));
    auto& world = sign.AddComponent<WorldLabel>();
    world.SetText("H");
    world.SetFontSize(10);
    world.color = Gold;
    world.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    Bounds before = world.WorldBounds();  // known before it is ever drawn
    EXPECT_GT(before.Size().y, 0.05f);

    Pixels pixels = Frame();
    pixels.Save("ui-label-looks");
    EXPECT_EQ(literal.Characters().size(), std::string_view("<color=#FF0000>A</color>").size());
    Pixels upper = pixels;  // the square alone, without the literal text below it
    for (size_t i = 0; i < upper.rgba.size() / 2; ++i) upper.rgba[i] = 0;
    auto blue = BoxOf(upper, [](glm::u8vec4 p) { return p.b > 180 && p.r < 80 && p.g < 80; });
    auto white = BoxOf(upper, [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    ASSERT_TRUE(blue && white);
    EXPECT_GT(blue->z, white->z);  // the underlay peeks out to the right
    EXPECT_LT(blue->y, white->y);  // and below
    auto gold = BoxOf(pixels, [](glm::u8vec4 p) { return p.r > 200 && p.g > 150 && p.b < 110; });
    ASSERT_TRUE(gold);
    float pixelsPerMetre = 270.0f / (2 * 2.0f * std::tan(30.0f * Math::Deg2Rad));
    float capHeight = world.DrawnBounds().size.y * 0.1f * pixelsPerMetre;
    EXPECT_NEAR(gold->w - gold->y, capHeight, 3);  // the box counts only the bright inside
    EXPECT_GT(capHeight, 0.05f * pixelsPerMetre);
    EXPECT_LT(capHeight, 0.1f * pixelsPerMetre);
}

}  // namespace
}  // namespace qz::engine
