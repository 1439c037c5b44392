/*
 * Checks interface layout, hit testing, clicks and navigation without reading any pixels. The
 * tests build objects under an overlay canvas and, where input matters, feed pointer states, moves
 * or submits straight to the EventSystem with no input module between. A button made by the
 * fixture appends its name to a shared list when clicked, and the tests compare that list as a
 * whole, so an extra click fails as surely as a missing one. The screen starts at the reference
 * size, so one canvas unit is one pixel until a test changes it.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace qz::engine {
namespace {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        // The size is static state and some tests change it, so it is set again for each test
        // before the canvas is made.
        Canvas::SetScreenSize({1920, 1080});
        Object& root = Object::Create("EventSystem");
        events = &root.AddComponent<EventSystem>();
        Object& canvasObject = Object::Create("Canvas");
        canvas = &canvasObject.AddComponent<Canvas>();
    }
    void TearDown() override { FrameLoop::Shutdown(); }

    // Centres the button on its parent, offset by `at`, and gives it an Image because hit tests
    // find graphics, not buttons. Without a parent it goes under the fixture's canvas.
    Button& MakeButton(const char* name, Vec2 at, Vec2 size, Object* parent = nullptr) {
        Object& o = Object::Create(name, parent ? parent : &canvas->GetObject());
        AddRect(o).Place({0.5f, 0.5f}, size, at);
        o.AddComponent<Image>();
        auto& button = o.AddComponent<Button>();
        // The name is captured as a pointer, not copied, so it must outlive the button; string
        // literals do.
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // A whole click at a point in screen pixels.
    void Click(Vec2 at, Vec2 releaseAt = {-1, -1}) {
        // Press and release are two separate states, handled at once without a frame. A negative
        // releaseAt.x, the default, means the release happens where the press did.
        events->ProcessPointer({.position = at, .pressed = true, .held = true});
        Vec2 up = releaseAt.x < 0 ? at : releaseAt;
        events->ProcessPointer({.position = up, .released = true});
    }

    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(UiTest, AnchorsPivotAndScaleToTheWindow) {
    Object& panel = Object::Create("Panel", &canvas->GetObject());
    RectTransform& rect = AddRect(panel);
    rect.Place({1, 1}, {200, 100}, {-20, -10}, {1, 1});  // top right corner, inset
    // Corners run from bottom left (0) through top left (1) to top right (2). With anchor and
    // pivot both at the top right, corner 2 is the screen corner plus the inset: 1920 - 20 and
    // 1080 - 10.
    auto corners = rect.WorldCorners();
    EXPECT_TRUE(Math::Approximately(corners[2], {1900, 1070, 0}));
    Canvas::SetScreenSize({960, 540});  // half size: everything scales by one half
    corners = rect.WorldCorners();
    EXPECT_NEAR(corners[2].x, 950, 1e-3);
    // The bottom edge is at 1070 - 100 = 970 units, which is 485 pixels at half scale.
    EXPECT_NEAR(corners[0].y, 485, 1e-3);
    rect.Stretch({10, 10});
    // GetRect is in canvas units, so the half-size window does not matter: 1920 - 2 * 10 by 1080 -
    // 2 * 10.
    EXPECT_EQ(rect.GetRect().Size(), Vec2(1900, 1060));
}

TEST_F(UiTest, MovingThePivotLeavesTheRectangleWhereItIs) {
    Object& stretched = Object::Create("Stretched", &canvas->GetObject());
    RectTransform& wide = AddRect(stretched);
    wide.Stretch({10, 20});
    Object& fixed = Object::Create("Fixed", &canvas->GetObject());
    RectTransform& small = AddRect(fixed);
    small.Place({1, 0}, {200, 100}, {-150, 80});
    // One rectangle takes its size from its parent and the other has its own, so both ways of
    // laying out are covered. For the fixed one the pivot goes from the centre at (1770, 80) to
    // the corner at (1670, 30), and the stored position has to absorb that shift for the corners
    // to stay.
    for (RectTransform* rect : {&wide, &small}) {
        auto before = rect->WorldCorners();
        rect->SetPivot({0, 0});
        auto after = rect->WorldCorners();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Math::Approximately(before[i], after[i])) << i;
    }
    EXPECT_TRUE(Math::Approximately(wide.WorldCorners()[0], {10, 20, 0}));
}

TEST_F(UiTest, TheAnchoredPositionFollowsTheTransformAndSurvivesANewParent) {
    Object& panel = Object::Create("Panel", &canvas->GetObject());
    RectTransform& rect = AddRect(panel);
    rect.Place({1, 0}, {200, 100}, {-150, 80});  // near the bottom right corner
    // Code that moves the transform (a tween, say) moves the anchored position with it.
    Vec3 local = panel.GetTransform().LocalPosition();
    panel.GetTransform().SetLocalPosition(local + Vec3(0, 20, 0));
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(-150, 100));
    Canvas::SetScreenSize({960, 1080});  // a narrower window: still 150 units from the right edge
    // The default pivot is the centre, so the right edge lies 150 - 100 = 50 units from the
    // window's edge. Multiplying by the scale factor keeps the check independent of how width and
    // height are weighed.
    EXPECT_NEAR(rect.WorldCorners()[2].x, 960 - 50 * canvas->ScaleFactor(), 1e-3);
    // Moved under a world canvas and laid out there, it keeps its offset from its anchor.
    Object& board = Object::Create("Board");
    auto& world = board.AddComponent<Canvas>();
    world.mode = CanvasMode::World;
    world.SetWorldSize({1000, 400});
    // With false the panel does not keep its world position, so its place under the board comes
    // from the anchor once the layout is applied.
    panel.SetParent(&board, false);
    AddRect(board).ApplyLayout();
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(-150, 100));
    // The board's origin is its centre, so its bottom right anchor is at (500, -200). The anchored
    // position (-150, 100) then gives (350, -100).
    EXPECT_NEAR(panel.GetTransform().LocalPosition().x, 500 - 150, 1e-3);
    EXPECT_NEAR(panel.GetTransform().LocalPosition().y, -200 + 100, 1e-3);
    // The overlay canvas turned into a world canvas spans its reference size.
    canvas->mode = CanvasMode::World;
    // The window is still 960 x 1080 here, which shows that the size comes from the reference and
    // not from the screen.
    EXPECT_EQ(canvas->RootRect().Size(), Vec2(1920, 1080));
}

TEST_F(UiTest, AClickGoesToTheFrontButtonAndNeedsTheReleaseOverIt) {
    MakeButton("back", {0, 0}, {400, 200});
    MakeButton("front", {50, 0}, {200, 200});  // a later sibling draws over the earlier one
    // On screen the back button spans x 760 to 1160 and the front one 910 to 1110. So 1060 lies on
    // both and the front one wins, while 810 lies on the back one alone.
    Click({960 + 100, 540});
    Click({960 - 150, 540});
    Click({960 + 100, 540}, {960 + 700, 540});  // dragged off before release
    EXPECT_EQ(clicks, (std::vector<std::string>{"front", "back"}));
    // RaycastAll returns everything under the point, front first, including the button that the
    // front one covers.
    auto hits = events->RaycastAll(Vec2{960 + 100, 540});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].graphic->GetObject().Name(), "front");
}

// The hit tests keep each canvas's graphics between frames; whatever changes what is there is seen at
// once, within the frame and without a frame between.
TEST_F(UiTest, HitTestsSeeGraphicsComeGoWakeAndSleepAtOnce) {
    const Vec2 at{960, 540};
    // Names the frontmost graphic at the centre, or gives an empty string when nothing is hit. It
    // asks again on each call, so every check below sees the state right after the change above
    // it.
    auto front = [&]() -> std::string {
        auto hits = events->RaycastAll(at);
        return hits.empty() ? "" : hits[0].graphic->GetObject().Name();
    };
    Button& back = MakeButton("back", {0, 0}, {400, 200});
    EXPECT_EQ(front(), "back");
    Button& lid = MakeButton("lid", {0, 0}, {200, 200});
    EXPECT_EQ(front(), "lid");  // made
    lid.GetObject().SetActive(false);
    EXPECT_EQ(front(), "back");  // hidden
    lid.GetObject().SetActive(true);
    EXPECT_EQ(front(), "lid");
    lid.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(front(), "back");  // its graphic disabled
    lid.GetComponent<Image>()->SetEnabled(true);
    lid.GetObject().SetAsFirstSibling();
    EXPECT_EQ(front(), "back");  // now drawn first, behind
    Object& other = Object::Create("Other");
    // A higher sorting order puts this whole canvas before the first one, whatever the sibling
    // order inside either.
    other.AddComponent<Canvas>().sortingOrder = 5;
    back.GetObject().SetParent(&other, false);
    AddRect(back.GetObject()).Place({0.5f, 0.5f}, {400, 200}, {0, 0});
    EXPECT_EQ(front(), "back");  // moved to a canvas in front
    // Only the Image is destroyed. Its object and button remain, but without a graphic there is
    // nothing to hit, and that must hold before the frame that completes the removal.
    Object::Destroy(*back.GetComponent<Image>());
    EXPECT_EQ(front(), "lid");  // on its way out
    FrameLoop::RunFrame(0.016);
    EXPECT_EQ(front(), "lid");
    lid.GetObject().Destroy();
    FrameLoop::RunFrame(0.016);
    // The lid is gone and the back button has lost its Image, so nothing is left under the point.
    EXPECT_EQ(front(), "");
}

TEST_F(UiTest, GroupsAndStatesGateClicksButCodeCanStillClick) {
    Button& button = MakeButton("ok", {0, 0}, {200, 100});
    auto& group = canvas->GetObject().AddComponent<CanvasGroup>();
    // The two flags stop a click at different stages: without blocksRaycasts the pointer does not
    // hit the group's graphics, and without interactable the button is hit but counts as disabled.
    // The group sits on the canvas, so this also shows that it reaches down to children.
    group.blocksRaycasts = false;
    Click({960, 540});
    group.blocksRaycasts = true;
    group.interactable = false;
    Click({960, 540});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(button.CurrentState(), Selectable::State::Disabled);
    button.GetObject().SetActive(false);
    // The group is still not interactable and the object is inactive, yet Click from code checks
    // neither. The single "ok" also proves that the two pointer clicks added nothing.
    button.Click();  // listeners run even when hidden
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(UiTest, LabelsOverAButtonDoNotTakeItsClick) {
    Button& button = MakeButton("start", {0, 0}, {300, 100});
    Object& label = Object::Create("Label", &button.GetObject());
    // The child covers the whole button and draws over it, so the click arrives only if hit
    // testing passes through to the button's own Image.
    AddRect(label).Stretch();
    label.AddComponent<Image>().raycastTarget = false;  // as a text label is
    Click({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"start"}));
}

TEST_F(UiTest, NavigationFollowsLinksOrDirectionAndSubmitClicks) {
    Button& top = MakeButton("top", {0, 100}, {200, 80});
    Button& middle = MakeButton("middle", {0, 0}, {200, 80});
    Button& bottom = MakeButton("bottom", {0, -100}, {200, 80});
    FrameLoop::RunFrame(0.016);
    middle.Select();
    // No link is set on the middle button, so the target is found by direction: the one below it,
    // at y -100.
    events->SendMove(MoveDirection::Down);
    EXPECT_EQ(events->Selected(), &bottom.GetObject());
    bottom.navigation.mode = Selectable::Navigation::Mode::Explicit;
    // Nothing lies below the bottom button, so reaching the top one proves that the explicit link
    // was used.
    bottom.navigation.down = Ref<Selectable>(top);  // wraps around
    events->SendMove(MoveDirection::Down);
    EXPECT_EQ(events->Selected(), &top.GetObject());
    events->SendSubmit();
    EXPECT_EQ(clicks, (std::vector<std::string>{"top"}));
    top.SetInteractable(false);
    // A selected button that stops being interactable also loses the selection, so a later submit
    // cannot reach it.
    EXPECT_EQ(events->Selected(), nullptr);
}

TEST_F(UiTest, AWorldCanvasIsHitFromTheFrontWithItsForwardAwayFromTheViewer) {
    Object& board = Object::Create("Board");
    auto& world = board.AddComponent<Canvas>();
    world.mode = CanvasMode::World;
    world.SetWorldSize({1000, 500});
    board.GetTransform().SetLocalScale(Vec3(0.001f));  // a metre wide
    board.GetTransform().SetPosition({0, 1, 2});       // its forward (+z) points away from a viewer at z = 0
    MakeButton("replay", {0, 0}, {200, 100}, &board);
    // At 0.001 the button is 0.2 by 0.1 metres around (0, 1, 2), covering x -0.1 to 0.1 and y 0.95
    // to 1.05. The ray meets that plane at (0.05, 1.02). Press and release share one pointerId, so
    // they belong to the same pointer.
    events->ProcessPointer(
        {.pointerId = 100, .ray = Ray({0.05f, 1.02f, 0}, {0, 0, 1}), .pressed = true, .held = true});
    events->ProcessPointer({.pointerId = 100, .ray = Ray({0.05f, 1.02f, 0}, {0, 0, 1}), .released = true});
    EXPECT_EQ(clicks, (std::vector<std::string>{"replay"}));
    // At x = 0.5 the ray reaches the edge of the board, but a canvas without a graphic there is
    // not a hit.
    auto hits = events->RaycastAll(Ray({0.5f, 1, 0}, {0, 0, 1}));
    EXPECT_TRUE(hits.empty());  // beside the button
}

TEST_F(UiTest, ALiveSubtreeMovesFromTheOverlayIntoTheWorldWithItsReferences) {
    Button& button = MakeButton("menu", {0, 0}, {200, 100});
    Ref<Button> ref(button);
    Object& board = Object::Create("Board");
    auto& world = board.AddComponent<Canvas>();
    world.mode = CanvasMode::World;
    board.GetTransform().SetLocalPositionAndRotation({0, 0, 0}, Math::Identity);
    board.GetTransform().SetLocalScale(Vec3(0.0006f));
    button.GetObject().SetParent(&board, false);
    // The move keeps no world position, so the layout is applied again to place the button by its
    // anchor at the board's centre. Under the overlay its centre was at x = 960.
    AddRect(button.GetObject()).ApplyLayout();
    // The same component is still alive after the move, so references to it hold and its listener
    // still records the click below.
    EXPECT_TRUE(ref);
    EXPECT_NEAR(button.GetTransform().Position().x, 0.0f, 1e-5f);
    events->ProcessPointer(
        {.pointerId = 100, .ray = Ray({0, 0, -1}, {0, 0, 1}), .pressed = true, .held = true});
    events->ProcessPointer({.pointerId = 100, .ray = Ray({0, 0, -1}, {0, 0, 1}), .released = true});
    EXPECT_EQ(clicks, (std::vector<std::string>{"menu"}));
}

}  // namespace
}  // namespace qz::engine
