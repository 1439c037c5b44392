/*
 * Runs the on-screen cursor through real frames: it follows the mouse, is driven by a pad, snaps
 * to buttons and meat, and clicks what it snapped to. Build() lays out the canvas, the cursor and
 * two event systems, and ToPad() or a mouse movement then picks the mode. Frames last 0.02 s here,
 * so speeds and glide times turn into whole numbers of steps. Pause state and the cursor sprite
 * hook are static, so a test that sets them has to put them back itself.
 */
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/input/VirtualMouse.h"
#include "tests/foundation/input/InputFixture.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz::input {
namespace {

using engine::Object;
using engine::Vec2;
using engine::input::GamepadAxis;
using engine::input::GamepadButton;
using engine::input::MouseButton;

class VirtualMouseTest : public testing::InputFixture {
protected:
    static constexpr double Step50 = 0.02;  // one fixed step a frame

    // Hides the fixture's Step(), whose frames of 1/60 s would not match one fixed step each.
    void Step(int frames = 1) { engine::FrameLoop::RunFrames(frames, Step50); }

    void Build(Vec2 screen = {1920, 1080}) {
        engine::Canvas::SetScreenSize(screen);
        engine::RenderTarget::SetScreen(0, {static_cast<int>(screen.x), static_cast<int>(screen.y)});
        MakeManager();
        Object& mouseEvents = Object::Create("MouseEvents");
        mouseEvents.AddComponent<engine::EventSystem>();
        Object& canvasObject = Object::Create("Canvas");
        canvas = &canvasObject.AddComponent<engine::Canvas>();
        Object& area = Object::Create("Area", &canvasObject);
        auto& areaRect = engine::AddRect(area);
        areaRect.Stretch();
        // With the pivot in the lower left corner, positions inside the area count from there, as
        // screen pixels do.
        areaRect.SetPivot({0, 0});
        Object& cursor = Object::Create("Cursor", &area);
        auto& cursorRect = engine::AddRect(cursor);
        cursorRect.Place({0, 0}, {64, 64});
        auto& image = cursor.AddComponent<engine::Image>();
        // Keeps the cursor's own picture, which lies right under the pointer, from being hit in
        // place of the button below it.
        image.raycastTarget = false;

        Object& padEvents = Object::Create("VirtualMouse");
        padEvents.AddComponent<engine::EventSystem>();
        mouse = &padEvents.AddComponent<VirtualMouse>();
        // The references must be in place before the frame at the end of Build(), because that
        // frame starts the component.
        mouse->cursorRect = engine::Ref<engine::RectTransform>(cursorRect);
        mouse->boundaries = engine::Ref<engine::RectTransform>(areaRect);
        mouse->cursorObject = engine::Ref<Object>(cursor);
        mouse->imageCursor = engine::Ref<engine::Image>(image);
        mouse->mouseInputModule = engine::Ref<Object>(mouseEvents);
        engine::FrameLoop::RunFrame(0.001);  // starts it, too short for a fixed step
    }
    // The position is the button's centre in screen pixels. The listener keeps the name as a bare
    // pointer, so pass a string literal or something else that outlives the button. Only tagged
    // buttons take part in snapping.
    engine::Button& MakeButton(const char* name, Vec2 at, bool tagged = true) {
        Object& o = Object::Create(name, &canvas->GetObject());
        engine::AddRect(o).Place({0, 0}, {200, 100}, at);
        if (tagged) o.SetTag("ui_button");
        o.AddComponent<engine::Image>();
        auto& button = o.AddComponent<engine::Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // Into pad mode with a press and release of X, which moves nothing.
    void ToPad() {
        ConnectPad();
        Pad(GamepadButton::West, true);
        Step();
        Pad(GamepadButton::West, false);
        Step();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(mouse->IsPad());
    }
    Vec2 At() {
        engine::Vec3 p = mouse->Position();
        return {p.x, p.y};
    }
    float AnchoredX() const { return mouse->cursorRect->AnchoredPosition().x; }
    // How far the cursor glides in 30 steps towards a wide button whose centre lies 300 pixels to its
    // right; each step glides 10 pixels.
    float Glide(bool paused) {
        Object& o = Object::Create("wide", &canvas->GetObject());
        // The button spans x from 860 to 1660, so the cursor at 960 is over it from the start and
        // still has 300 pixels to go to its centre.
        engine::AddRect(o).Place({0, 0}, {800, 100}, {1260, 540});
        o.SetTag("ui_button");
        o.AddComponent<engine::Image>();
        // With two tagged buttons the meat search stays off, so only buttons are in play.
        MakeButton("other", {100, 100});
        In().MouseMoved({960, 540}, {1, 1});
        Step();
        GameDeltaTime::IsPause = paused;
        ToPad();
        // Read after ToPad(), whose own frames may already have moved the cursor.
        float start = At().x;
        Step(30);
        return At().x - start;
    }

    engine::Canvas* canvas = nullptr;
    VirtualMouse* mouse = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(VirtualMouseTest, StartsCentredByWholePixelsInMouseMode) {
    Build({1081, 721});
    engine::Vec3 start = mouse->cursorObject->GetTransform().Position();
    // Half of 1081 by 721 is 540.5 by 360.5, and the fractions are dropped.
    EXPECT_EQ(start, engine::Vec3(540, 360, 0));  // Position() would follow the (absent) mouse
    EXPECT_FALSE(mouse->IsPad());
    // Just one of the two event systems works at a time: in mouse mode the cursor's own is off and
    // the separate mouse object is active.
    EXPECT_FALSE(mouse->GetObject().GetComponent<engine::EventSystem>()->Enabled());
    EXPECT_TRUE(mouse->mouseInputModule->ActiveSelf());
    EXPECT_FALSE(In().PointerVisible());
}

TEST_F(VirtualMouseTest, FollowsTheMouseInsideItsBounds) {
    ConnectMouseAndKeyboard();
    Build();
    In().MouseMoved({300, 400}, {1, 1});
    Step();
    EXPECT_EQ(At(), Vec2(300, 400));
    // Out of bounds on both axes at once: x is held at 1888 and y at 32.
    In().MouseMoved({5000, -20}, {1, 1});
    Step();
    EXPECT_EQ(At(), Vec2(1920 - 32, 32));  // half the cursor's size in from the edges
}

TEST_F(VirtualMouseTest, SticksAndThePadMoveItAtItsSpeed) {
    Build();
    ToPad();
    mouse->horizontalSpeed = 400;
    float x = AnchoredX();
    In().GamepadAxisMoved(PadId, GamepadAxis::RightX, 1);
    // 50 steps of 0.02 s make one second, so the distance equals the speed. Both runs together
    // take the cursor from about 960 to 1760, short of the bound at 1888, where clamping would
    // spoil the figures.
    Step(50);
    EXPECT_NEAR(AnchoredX() - x, 400, 0.5f);
    Pad(GamepadButton::RightShoulder, true);
    x = AnchoredX();
    Step(25);
    EXPECT_NEAR(AnchoredX() - x, 400, 0.5f);  // twice as fast for half the time
    Pad(GamepadButton::RightShoulder, false);

    // The left stick waits while the right one is pushed; the d-pad wins over both.
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, -1);
    x = AnchoredX();
    Step();
    EXPECT_GT(AnchoredX(), x);
    In().GamepadAxisMoved(PadId, GamepadAxis::RightX, 0);
    x = AnchoredX();
    Step();
    EXPECT_LT(AnchoredX(), x);
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, 0);
    // With all four directions held, left wins over right and up over down.
    Pad(GamepadButton::DpadLeft, true);
    Pad(GamepadButton::DpadRight, true);
    Pad(GamepadButton::DpadUp, true);
    Pad(GamepadButton::DpadDown, true);
    Step();
    Vec2 before = At();
    Step();
    EXPECT_LT(At().x, before.x);
    EXPECT_GT(At().y, before.y);
}

TEST_F(VirtualMouseTest, SwitchesModesByWhatWasUsedLastUnlessHeldBack) {
    ConnectMouseAndKeyboard();
    Build();
    testing::LogCapture log;
    ConnectPad();
    // A pad press while the left mouse button is held does not switch.
    In().MouseButtonChanged(MouseButton::Left, true);
    Pad(GamepadButton::North, true);
    Step();
    EXPECT_FALSE(mouse->IsPad());
    // Both are let go first, so that the next press of North is a new one with no mouse button
    // held.
    In().MouseButtonChanged(MouseButton::Left, false);
    Pad(GamepadButton::North, false);
    Step();
    Pad(GamepadButton::North, true);
    Step();
    EXPECT_TRUE(mouse->IsPad());
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Change To Pad"));
    EXPECT_TRUE(mouse->GetObject().GetComponent<engine::EventSystem>()->Enabled());
    EXPECT_FALSE(mouse->mouseInputModule->ActiveSelf());

    // While changes are disallowed, a movement that would normally bring back mouse mode is
    // ignored. It is reported anew once they are allowed.
    mouse->SetAllowChange(false);
    In().MouseMoved({10, 10}, {2, 0});
    Step();
    EXPECT_TRUE(mouse->IsPad());
    mouse->SetAllowChange(true);
    In().MouseMoved({12, 10}, {2, 0});
    Step();
    EXPECT_FALSE(mouse->IsPad());
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Change To MouseKeyboard"));
}

TEST_F(VirtualMouseTest, GlidesToANearButtonAndSubmitsItOnAPress) {
    ConnectMouseAndKeyboard();
    Build();
    // The cursor is left at (960, 540); the button's centre is 30 pixels to its right.
    In().MouseMoved({960, 540}, {1, 1});
    MakeButton("near", {990, 540});
    MakeButton("far", {100, 100});
    Step();
    ToPad();
    Step();
    ASSERT_NE(mouse->SnapTarget(), nullptr);
    EXPECT_EQ(mouse->SnapTarget()->Name(), "near");
    Step(5);
    // The tolerance is one glide step of 10 pixels. Arriving alone must not click.
    EXPECT_NEAR(At().x, 990, 10.0f);
    EXPECT_TRUE(clicks.empty());

    // The press submits the snapped button once; neither holding nor releasing it adds a click.
    Pad(GamepadButton::South, true);
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"near"});
    Step(5);
    EXPECT_EQ(clicks.size(), 1u);  // held, not pressed again
    Pad(GamepadButton::South, false);
    Step();
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(VirtualMouseTest, AGlideStopsAfterItsTime) {
    ConnectMouseAndKeyboard();
    Build();
    // 0.2 s is 10 steps of 10 pixels, so the glide ends after about 100 of the 300 pixels although
    // 30 steps are run.
    EXPECT_NEAR(Glide(false), 100, 25);  // 0.2 s of game time
}

TEST_F(VirtualMouseTest, WhileTheMatchIsPausedTheGlidesClockStandsStill) {
    ConnectMouseAndKeyboard();
    Build();
    // The time limit never runs out, so 30 steps can cover nearly the whole 300 pixels.
    EXPECT_GT(Glide(true), 250);
    // TearDown() does not touch the pause, and a leftover one would stop the glide clock in later
    // tests.
    GameDeltaTime::ResetPause();
}

TEST_F(VirtualMouseTest, MeatNearTheTableHitWinsOverALoneButton) {
    Build();
    Object& cameraObject = Object::Create("Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    cameraObject.GetTransform().SetPosition({0, 1, -1});
    cameraObject.GetTransform().LookAt({0, 0, 0});
    Object& table = Object::Create("Table");
    table.SetLayer(8);
    table.AddComponent<engine::BoxCollider>().size = {2, 0.02f, 2};
    // The box is 0.02 thick with its centre at -0.01, which puts the table top at height 0.
    table.GetTransform().SetPosition({0, -0.01f, 0});
    Object& meat = Object::Create("Meat");
    meat.SetLayer(7);
    meat.AddComponent<engine::SphereCollider>().radius = 0.03f;
    meat.GetTransform().SetPosition({0.02f, 0.0f, 0.0f});
    MakeButton("lone", {100, 100});
    ConnectMouseAndKeyboard();
    engine::Vec3 seen = engine::Camera::Main()->WorldToScreenPoint(meat.GetTransform().Position());
    // Slightly beside the meat, so that it has to be found by nearness and the glide has a way to
    // go.
    In().MouseMoved({seen.x + 6, seen.y - 4}, {1, 1});
    Step();
    ToPad();
    Step();
    ASSERT_NE(mouse->SnapTarget(), nullptr);
    EXPECT_EQ(mouse->SnapTarget()->Name(), "Meat");
    Step(10);
    engine::Vec3 target = engine::Camera::Main()->WorldToScreenPoint(meat.GetTransform().Position());
    EXPECT_NEAR(At().x, target.x, 10.0f);

    // A second tagged button turns the meat search off.
    MakeButton("second", {1500, 100});
    Step();
    // Both buttons are far from the cursor, so nothing is left to snap to.
    EXPECT_EQ(mouse->SnapTarget(), nullptr);
}

TEST_F(VirtualMouseTest, AnApplicationSpriteShowsThePress) {
    engine::Sprite pressed, released;
    // The two values serve only to tell which sprite the cursor shows.
    pressed.pixelsPerUnit = 2;
    released.pixelsPerUnit = 3;
    VirtualMouse::CursorSprite = [&](bool isPress) { return isPress ? &pressed : &released; };
    Build();
    ToPad();
    Pad(GamepadButton::RightTrigger, true);
    In().GamepadAxisMoved(PadId, GamepadAxis::RightTrigger, 1);
    Step();
    EXPECT_TRUE(mouse->IsPressNow());
    EXPECT_EQ(mouse->imageCursor->sprite.pixelsPerUnit, 2);
    Step();
    // IsPressNow() holds for the first frame of a press, IsPressing() until the release.
    EXPECT_FALSE(mouse->IsPressNow());
    EXPECT_TRUE(mouse->IsPressing());
    // The release is reported through the axis alone, which is enough to end the press.
    In().GamepadAxisMoved(PadId, GamepadAxis::RightTrigger, 0);
    Step();
    EXPECT_FALSE(mouse->IsPressing());
    EXPECT_EQ(mouse->imageCursor->sprite.pixelsPerUnit, 3);
    // The hook refers to sprites local to this test and must be gone before they are.
    VirtualMouse::CursorSprite = nullptr;
}

}  // namespace
}  // namespace qz::input
