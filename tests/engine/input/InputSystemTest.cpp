/*
 * Checks the frame model of the input system: reports from the platform side are queued, and
 * BeginFrame turns them into a state that stays fixed until the next frame. Most of the tests
 * share a fixture with one connected pad, send reports, begin a frame and compare the held,
 * pressed and released flags with four named patterns. Buttons of different kinds go through the
 * same checks by way of a table of controls. The remaining tests cover what differs by device,
 * such as touch and pointer choice, dead zones and pads coming and going, then the main instance
 * driven by the frame loop, and the label and key name look-ups.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ScreenArea.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"

namespace qz::engine::input {
namespace {

// A copy of the three flags of a button at one moment, so that one comparison checks them together
// and a failure shows the whole pattern.
struct Edges {
    bool held, pressed, released;
    bool operator==(const Edges&) const = default;
};
Edges Read(const ButtonState& b) {
    return {b.IsPressed(), b.WasPressedThisFrame(), b.WasReleasedThisFrame()};
}
// GoogleTest prints a failed comparison through this operator; without it an Edges value would
// show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Edges& e) {
    return out << "{held " << e.held << ", pressed " << e.pressed << ", released " << e.released << "}";
}
// The patterns a button passes through in order: Down in the first frame of a press, Held while it
// lasts, Up in the single frame of the release, then Idle.
constexpr Edges Idle{false, false, false}, Down{true, true, false}, Held{true, false, false},
    Up{false, false, true};

// Reports for a pad must carry the id it was connected with, so the fixture and the tests share
// this one; the other pads below use different ids.
constexpr int Pad = 7;

// One control of each kind, with how to press it and how to read it.
struct Control {
    const char* name;
    std::function<void(InputSystem&, bool)> report;
    // Returns a reference, so the lambdas in Controls spell out their return type. With a deduced
    // type they would return a copy, and the reference handed back by std::function would dangle.
    std::function<const ButtonState&(const InputSystem&)> read;
};

std::vector<Control> Controls() {
    return {
        {"key", [](InputSystem& in, bool d) { in.KeyChanged(Key::Space, d); },
         [](const InputSystem& in) -> const ButtonState& { return in.GetKeyboard().Get(Key::Space); }},
        {"mouse", [](InputSystem& in, bool d) { in.MouseButtonChanged(MouseButton::Left, d); },
         [](const InputSystem& in) -> const ButtonState& { return in.GetMouse().Button(MouseButton::Left); }},
        {"pad button", [](InputSystem& in, bool d) { in.GamepadButtonChanged(Pad, GamepadButton::South, d); },
         [](const InputSystem& in) -> const ButtonState& {
             // CurrentGamepad returns a pointer that is null when no pad is connected, so this
             // relies on the fixture having connected one and begun a frame.
             return in.CurrentGamepad()->Button(GamepadButton::South);
         }},
        {"trigger",
         [](InputSystem& in, bool d) {
             // The trigger is an axis that is also read as a button, with a press point of 0.5.
             // The released value is 0.1 rather than 0, so letting go does not depend on a full
             // return to rest.
             in.GamepadAxisMoved(Pad, GamepadAxis::RightTrigger, d ? 0.8f : 0.1f);
         },
         [](const InputSystem& in) -> const ButtonState& {
             return in.CurrentGamepad()->Button(GamepadButton::RightTrigger);
         }},
        {"touch",
         [](InputSystem& in, bool d) {
             in.TouchChanged(1, d ? TouchPhase::Began : TouchPhase::Ended, {5, 5});
         },
         [](const InputSystem& in) -> const ButtonState& { return in.GetTouchScreen().primary; }},
    };
}

class InputSystemTest : public ::testing::Test {
protected:
    InputSystemTest() {
        // A connection counts only from the next BeginFrame, so the frame begun here is what makes
        // CurrentGamepad valid in the tests.
        input.GamepadConnected(Pad, "Test pad", GamepadFamily::Xbox);
        input.BeginFrame();
    }
    InputSystem input;
};

TEST_F(InputSystemTest, ClickShorterThanAFrameIsPressedThenReleased) {
    for (const Control& control : Controls()) {
        SCOPED_TRACE(control.name);
        control.report(input, true);
        // Press and release fall before the same BeginFrame. The frame shows the press, and the
        // release is held back one frame, so code that polls once a frame still sees both edges.
        control.report(input, false);
        input.BeginFrame();
        EXPECT_EQ(Read(control.read(input)), Down);
        input.BeginFrame();
        EXPECT_EQ(Read(control.read(input)), Up);
        input.BeginFrame();
        EXPECT_EQ(Read(control.read(input)), Idle);
    }
}

TEST_F(InputSystemTest, ALongPressHasOneEdgeEachWay) {
    for (const Control& control : Controls()) {
        SCOPED_TRACE(control.name);
        control.report(input, true);
        control.report(input, true);  // a repeat changes nothing
        input.BeginFrame();
        EXPECT_EQ(Read(control.read(input)), Down);
        for (int i = 0; i < 3; ++i) {
            input.BeginFrame();
            EXPECT_EQ(Read(control.read(input)), Held);
        }
        // The loop ends on Up, without a frame that returns to Idle; the next control is a
        // different button, so its first frame is not affected.
        control.report(input, false);
        input.BeginFrame();
        EXPECT_EQ(Read(control.read(input)), Up);
    }
}

TEST_F(InputSystemTest, EveryReaderOfAFrameSeesTheSameState) {
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    // This reference is kept across BeginFrame below and is expected to show the new frame, so the
    // keyboard state has to be updated in place.
    const Keyboard& keyboard = input.GetKeyboard();
    EXPECT_TRUE(keyboard.Get(Key::Enter).WasPressedThisFrame());
    // A report in the middle of the frame waits for the next one; reading consumes nothing.
    input.KeyChanged(Key::Enter, false);
    input.KeyChanged(Key::Escape, true);
    EXPECT_TRUE(keyboard.Get(Key::Enter).WasPressedThisFrame());
    EXPECT_TRUE(keyboard.Get(Key::Enter).IsPressed());
    EXPECT_FALSE(keyboard.Get(Key::Escape).IsPressed());
    input.BeginFrame();
    EXPECT_EQ(Read(keyboard.Get(Key::Enter)), Up);
    EXPECT_EQ(Read(keyboard.Get(Key::Escape)), Down);
}

TEST_F(InputSystemTest, ManyChangesInOneFrameFallAtMostTwoFramesBehind) {
    // Five full clicks before one frame collapse into a single press and a single release. The
    // backlog does not grow with the number of changes: Down, Up, Idle, and not ten frames of
    // edges.
    for (int i = 0; i < 5; ++i) {
        input.KeyChanged(Key::A, true);
        input.KeyChanged(Key::A, false);
    }
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetKeyboard().Get(Key::A)), Down);
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetKeyboard().Get(Key::A)), Up);
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetKeyboard().Get(Key::A)), Idle);

    // Ending held: the last state wins.
    input.KeyChanged(Key::A, true);
    input.KeyChanged(Key::A, false);
    input.KeyChanged(Key::A, true);
    // What the first frame shows is left open here; the rule checked is that by the second one the
    // key reads as held, with no edge left over.
    input.BeginFrame();
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetKeyboard().Get(Key::A)), Held);
}

TEST_F(InputSystemTest, KeyNoneAndUnknownControlsNeverRead) {
    input.KeyChanged(Key::None, true);
    // Key 250 lies past the last real key. It has to be dropped, not stored: AnyPressedThisFrame
    // below would turn true if it, or Key::None, were counted.
    input.KeyChanged(static_cast<Key>(250), true);
    input.MouseButtonChanged(static_cast<MouseButton>(9), true);
    input.GamepadButtonChanged(Pad, static_cast<GamepadButton>(99), true);
    input.GamepadButtonChanged(12345, GamepadButton::South, true);  // no such pad
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyboard().Get(Key::None).IsPressed());
    EXPECT_FALSE(input.GetKeyboard().AnyPressedThisFrame());
    EXPECT_FALSE(input.CurrentGamepad()->Button(GamepadButton::South).IsPressed());
}

TEST_F(InputSystemTest, MouseMovementAndScrollAreTheFramesSum) {
    // The first argument is the position and the second the movement. Position keeps the last
    // report, (13, 16), while movement adds up: (10 + 3, 20 - 4) is also (13, 16). In the next
    // frame the position stays and the sums return to zero.
    input.MouseMoved({10, 20}, {10, 20});
    input.MouseMoved({13, 16}, {3, -4});
    input.MouseScrolled({0, 1});
    input.MouseScrolled({0, 2});
    input.BeginFrame();
    EXPECT_EQ(input.GetMouse().position, Vec2(13, 16));
    EXPECT_EQ(input.GetMouse().delta, Vec2(13, 16));
    EXPECT_EQ(input.GetMouse().scroll, Vec2(0, 3));
    input.BeginFrame();
    EXPECT_EQ(input.GetMouse().position, Vec2(13, 16));
    EXPECT_EQ(input.GetMouse().delta, Vec2(0, 0));
    EXPECT_EQ(input.GetMouse().scroll, Vec2(0, 0));
}

TEST_F(InputSystemTest, LosingFocusLetsGoOfWhatIsHeld) {
    input.KeyChanged(Key::W, true);
    input.MouseButtonChanged(MouseButton::Right, true);
    input.GamepadButtonChanged(Pad, GamepadButton::East, true);
    input.BeginFrame();
    // No release is reported for the key, the mouse button or the pad button. Losing focus has to
    // produce the releases itself, and as ordinary Up edges, so code waiting for a release still
    // gets one.
    input.FocusChanged(false);
    input.BeginFrame();
    EXPECT_FALSE(input.HasFocus());
    EXPECT_EQ(Read(input.GetKeyboard().Get(Key::W)), Up);
    EXPECT_EQ(Read(input.GetMouse().Button(MouseButton::Right)), Up);
    EXPECT_EQ(Read(input.CurrentGamepad()->Button(GamepadButton::East)), Up);
    input.FocusChanged(true);
    input.BeginFrame();
    EXPECT_TRUE(input.HasFocus());
}

TEST_F(InputSystemTest, TextIsCommittedPerFrameAndTheCompositionStands) {
    input.TextComposing("にほ", 2, 0);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentComposition().text, "にほ");
    EXPECT_EQ(input.CurrentComposition().cursor, 2);
    EXPECT_EQ(input.TextThisFrame(), "");
    input.BeginFrame();
    EXPECT_EQ(input.CurrentComposition().text, "にほ");  // still being composed

    // Two commits in one frame are joined in the order they came, and committing ends the
    // composition. The committed text lasts one frame, unlike the composition, which stays until
    // it changes.
    input.TextEntered("日本");
    input.TextEntered("!");
    input.BeginFrame();
    EXPECT_EQ(input.TextThisFrame(), "日本!");
    EXPECT_EQ(input.CurrentComposition().text, "");
    input.BeginFrame();
    EXPECT_EQ(input.TextThisFrame(), "");
}

TEST_F(InputSystemTest, ThePrimaryTouchIsTheFirstFingerUntilItLifts) {
    input.TouchChanged(1, TouchPhase::Began, {100, 100});
    input.TouchChanged(2, TouchPhase::Began, {300, 300});
    input.TouchChanged(2, TouchPhase::Moved, {310, 300});
    // Finger 1 begins and moves within one frame, so its movement is measured from where it began:
    // (104 - 100, 97 - 100) is (4, -3). The moves of finger 2 must not leak into the primary
    // values.
    input.TouchChanged(1, TouchPhase::Moved, {104, 97});
    input.BeginFrame();
    const TouchScreen& touch = input.GetTouchScreen();
    EXPECT_TRUE(touch.present);
    EXPECT_EQ(touch.activeCount, 2);
    EXPECT_EQ(Read(touch.primary), Down);
    EXPECT_EQ(touch.primaryPosition, Vec2(104, 97));
    EXPECT_EQ(touch.primaryDelta, Vec2(4, -3));

    // The first finger lifts; the second does not become primary while it stays down.
    input.TouchChanged(1, TouchPhase::Ended, {104, 97});
    input.BeginFrame();
    EXPECT_EQ(Read(touch.primary), Up);
    EXPECT_TRUE(touch.any.IsPressed());
    // With finger 2 still down and moving, primary goes to Idle and its position stays where
    // finger 1 lifted.
    input.TouchChanged(2, TouchPhase::Moved, {320, 300});
    input.BeginFrame();
    EXPECT_EQ(Read(touch.primary), Idle);
    EXPECT_EQ(touch.primaryPosition, Vec2(104, 97));

    input.TouchChanged(2, TouchPhase::Ended, {320, 300});
    // Finger 2 lifts before finger 3 begins, so the screen is empty at that point and finger 3
    // becomes primary at once, within the same frame.
    input.TouchChanged(3, TouchPhase::Began, {50, 60});
    input.BeginFrame();
    EXPECT_EQ(Read(touch.primary), Down);
    EXPECT_EQ(touch.primaryPosition, Vec2(50, 60));
}

// Beside a screen area of fixed shape the window shows bars: a press that begins on one reaches
// nothing, not even once it is dragged into the area, while the same press inside does.
TEST_F(InputSystemTest, PressesThatBeginOnTheBarsBesideAFixedScreenAreaReachNothing) {
    // The area is 720 * 9 / 16 = 405 pixels wide, centred in 1280. Its left edge belongs to it and
    // its right edge does not: 437 reaches the game, while 437 + 405 = 842 is already on the bar.
    ScreenArea::SetWindowSize({1280, 720});
    ScreenArea::SetAspect(9.0f / 16);  // x 437 to 842
    struct Case {
        Vec2 at;
        bool reaches;
    } cases[] = {{{100, 360}, false}, {{436, 700}, false}, {{842, 360}, false}, {{1270, 10}, false},
                 {{437, 0}, true},    {{640, 719}, true},  {{841, 360}, true}};
    // The press is dragged here, inside the area, before it is released. A press that began on a
    // bar must still read Idle and not Up, since a release without a press would be a false edge.
    const Vec2 middle{640, 360};
    const ButtonState& left = input.GetMouse().Button(MouseButton::Left);
    const ButtonState& finger = input.GetTouchScreen().primary;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.at.x << ", " << c.at.y);
        input.MouseMoved(c.at, {0, 0});
        input.MouseButtonChanged(MouseButton::Left, true);
        input.BeginFrame();
        EXPECT_EQ(Read(left), c.reaches ? Down : Idle);
        EXPECT_EQ(input.GetPointer().button.IsPressed(), c.reaches);
        input.MouseMoved(middle, middle - c.at);
        input.MouseButtonChanged(MouseButton::Left, false);
        input.BeginFrame();
        EXPECT_EQ(Read(left), c.reaches ? Up : Idle);

        input.TouchChanged(9, TouchPhase::Began, c.at);
        input.BeginFrame();
        EXPECT_EQ(Read(finger), c.reaches ? Down : Idle);
        input.TouchChanged(9, TouchPhase::Moved, middle);
        input.TouchChanged(9, TouchPhase::Ended, middle);
        input.BeginFrame();
        EXPECT_EQ(Read(finger), c.reaches ? Up : Idle);
        // A touch that began on a bar must not stay in the count either, whether it reached
        // anything or not.
        EXPECT_EQ(input.GetTouchScreen().activeCount, 0);
    }
    // The whole window again: the bars' places take presses.
    ScreenArea::SetAspect(std::nullopt);
    input.MouseMoved({100, 360}, {0, 0});
    input.MouseButtonChanged(MouseButton::Left, true);
    input.BeginFrame();
    EXPECT_EQ(Read(left), Down);
}

TEST_F(InputSystemTest, ThePointerIsTheTouchWhileOneIsDownElseTheMouse) {
    input.DeviceConnected(Device::Mouse, true);
    input.MouseMoved({40, 50}, {2, 0});
    input.BeginFrame();
    EXPECT_FALSE(input.GetPointer().isTouch);
    EXPECT_EQ(input.GetPointer().position, Vec2(40, 50));
    EXPECT_EQ(input.GetPointer().delta, Vec2(2, 0));

    // A tap shorter than a frame: the pointer is the touch in both frames it shows.
    input.TouchChanged(4, TouchPhase::Began, {300, 200});
    input.TouchChanged(5, TouchPhase::Began, {10, 10});
    // Finger 4 came first and is the primary touch, though it lifts before the frame begins;
    // finger 5 stays down for the rest of the test. The counts of began and ended touches report
    // both at once, while the primary's release edge waits a frame.
    input.TouchChanged(4, TouchPhase::Ended, {300, 200});
    input.BeginFrame();
    EXPECT_EQ(input.GetTouchScreen().beganThisFrame, 2);
    EXPECT_EQ(input.GetTouchScreen().endedThisFrame, 1);
    EXPECT_TRUE(input.GetPointer().isTouch);
    EXPECT_EQ(input.GetPointer().position, Vec2(300, 200));
    EXPECT_EQ(Read(input.GetPointer().button), Down);
    input.BeginFrame();
    EXPECT_TRUE(input.GetPointer().isTouch);
    EXPECT_EQ(Read(input.GetPointer().button), Up);
    EXPECT_EQ(input.GetTouchScreen().beganThisFrame, 0);
    input.BeginFrame();
    EXPECT_FALSE(input.GetPointer().isTouch);  // back to the mouse, though finger 5 is still down
    EXPECT_EQ(input.GetPointer().position, Vec2(40, 50));

    // The left mouse button is the pointer's button too.
    input.MouseButtonChanged(MouseButton::Left, true);
    // Finger 5 is still down here, yet the click reaches the pointer, because a touch that is not
    // primary does not hold the pointer.
    input.MouseButtonChanged(MouseButton::Left, false);
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetPointer().button), Down);
    input.BeginFrame();
    EXPECT_EQ(Read(input.GetPointer().button), Up);
}

TEST_F(InputSystemTest, PadsPluggedInDuringPlay) {
    EXPECT_EQ(input.Gamepads().size(), 1u);
    input.GamepadConnected(20, "Second", GamepadFamily::DualShock);
    EXPECT_EQ(input.Gamepads().size(), 1u);  // not before the next frame
    input.BeginFrame();
    ASSERT_EQ(input.Gamepads().size(), 2u);
    EXPECT_EQ(input.CurrentGamepad()->id, 20);  // connected last
    EXPECT_EQ(input.CurrentGamepad(GamepadFamily::DualShock)->id, 20);
    EXPECT_EQ(input.CurrentGamepad(GamepadFamily::Switch), nullptr);

    // Using the first pad makes it current; a stick inside its dead zone is no use.
    input.GamepadAxisMoved(20, GamepadAxis::LeftX, 0.1f);
    input.GamepadButtonChanged(Pad, GamepadButton::North, true);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentGamepad()->id, Pad);
    input.GamepadAxisMoved(20, GamepadAxis::LeftX, -0.9f);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentGamepad()->id, 20);

    // Unplugged: gone from the next frame, and the other pad is current.
    input.GamepadDisconnected(20);
    // A report for a pad whose removal is already queued. It must not bring the pad back, and
    // neither this press nor the stick left at -0.9 may show up on the pad connected later as 21.
    input.GamepadButtonChanged(20, GamepadButton::South, true);
    EXPECT_EQ(input.CurrentGamepad()->id, 20);
    input.BeginFrame();
    ASSERT_EQ(input.Gamepads().size(), 1u);
    EXPECT_EQ(input.CurrentGamepad()->id, Pad);
    EXPECT_EQ(input.CurrentGamepad(GamepadFamily::DualShock), nullptr);

    // Plugged in again under a new id, it starts with nothing held.
    input.GamepadConnected(21, "Second", GamepadFamily::DualShock);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentGamepad()->id, 21);
    EXPECT_FALSE(input.CurrentGamepad()->Button(GamepadButton::South).IsPressed());
    EXPECT_EQ(input.CurrentGamepad()->LeftStick(), Vec2(0, 0));

    // With no pad left CurrentGamepad is null, so callers have to check it before use.
    input.GamepadDisconnected(Pad);
    input.GamepadDisconnected(21);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentGamepad(), nullptr);
    EXPECT_TRUE(input.Gamepads().empty());
}

TEST_F(InputSystemTest, SticksAndTriggers) {
    struct Case {
        Vec2 raw;
        Vec2 read;
    };
    // The length of (1, 1) is about 1.414 and is cut to 1 with its direction kept, which leaves
    // 0.7071 on each axis.
    const float diagonal = 0.7071068f;
    for (const Case& c : std::vector<Case>{
             {{0.1f, 0}, {0, 0}},
             {{0.125f, 0}, {0, 0}},
             {{0.09f, -0.09f}, {0, 0}},  // 0.127 long: just past the dead zone
             {{0.5625f, 0}, {0.5f, 0}},  // halfway through the live range
             {{0, -1}, {0, -1}},
             {{1, 1}, {diagonal, diagonal}},                 // never longer than 1
             {{std::nanf(""), 0.5f}, {0, 0.375f / 0.875f}},  // a broken report reads as centred
         }) {
        // The dead zone applies to the length of the stick vector, not to each axis, and the rest
        // is stretched to start from 0: (length - 0.125) / 0.875. A raw 0.5625 gives 0.4375 /
        // 0.875 = 0.5. Both axes are sent in every case, so nothing carries over from the one
        // before.
        input.GamepadAxisMoved(Pad, GamepadAxis::RightX, c.raw.x);
        input.GamepadAxisMoved(Pad, GamepadAxis::RightY, c.raw.y);
        input.BeginFrame();
        Vec2 read = input.CurrentGamepad()->RightStick();
        SCOPED_TRACE(testing::Message() << "raw " << c.raw.x << ", " << c.raw.y);
        // This reading is about 0.0023 / 0.875 = 0.003, too small to tell from zero at a glance,
        // so it is checked by bounds. The case with NaN compares unequal here, as NaN does even to
        // itself, and goes to the other branch.
        if (c.raw == Vec2(0.09f, -0.09f)) {
            EXPECT_GT(glm::length(read), 0.0f);
            EXPECT_LT(glm::length(read), 0.01f);
        } else {
            EXPECT_NEAR(read.x, c.read.x, 1e-5f);
            EXPECT_NEAR(read.y, c.read.y, 1e-5f);
        }
    }

    for (auto [value, pressed] :
         std::vector<std::pair<float, bool>>{{0.49f, false}, {0.5f, true}, {2.0f, true}}) {
        // Back to rest with a frame of its own, so a press from the previous value cannot carry
        // over. The press point itself counts as pressed, and a report of 2.0 is limited to 1.
        input.GamepadAxisMoved(Pad, GamepadAxis::LeftTrigger, 0);
        input.BeginFrame();
        input.GamepadAxisMoved(Pad, GamepadAxis::LeftTrigger, value);
        input.BeginFrame();
        EXPECT_EQ(input.CurrentGamepad()->Button(GamepadButton::LeftTrigger).IsPressed(), pressed) << value;
        EXPECT_LE(input.CurrentGamepad()->LeftTrigger(), 1.0f);
    }
}

TEST_F(InputSystemTest, DpadReadsAsAVector) {
    input.GamepadButtonChanged(Pad, GamepadButton::DpadLeft, true);
    input.GamepadButtonChanged(Pad, GamepadButton::DpadUp, true);
    // Up and down held together cancel to 0, so only left remains in the vector.
    input.GamepadButtonChanged(Pad, GamepadButton::DpadDown, true);
    input.BeginFrame();
    EXPECT_EQ(input.CurrentGamepad()->Dpad(), Vec2(-1, 0));
}

TEST(MainInput, TheFrameLoopBeginsItsFrames) {
    InputSystem& input = InputSystem::Main();
    // Main is a shared instance that may already have run frames, so the test compares with the
    // count at the start and not with fixed numbers.
    uint64_t before = input.Frame();
    input.KeyChanged(Key::Tab, true);
    FrameLoop::RunFrames(1);
    EXPECT_EQ(input.Frame(), before + 1);
    EXPECT_TRUE(input.GetKeyboard().Get(Key::Tab).WasPressedThisFrame());
    // Tab is never released, so two frames later it is still held, and the count shows that each
    // frame of the loop begins exactly one input frame.
    FrameLoop::RunFrames(2);
    EXPECT_EQ(input.Frame(), before + 3);
    EXPECT_TRUE(input.GetKeyboard().Get(Key::Tab).IsPressed());
    FrameLoop::Shutdown();
}

TEST(GamepadLabels, FaceButtonsByFamily) {
    using enum GamepadButton;
    // The enumerators name positions, so the printed label depends on the family: A is the South
    // button on an Xbox pad and the East button on a Switch pad.
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::Xbox, South), "A");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::Generic, North), "Y");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::DualShock, East), "Circle");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::DualShock, West), "Square");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::Switch, South), "B");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::Switch, East), "A");
    EXPECT_EQ(FaceButtonLabel(GamepadFamily::Switch, Start), "");
}

TEST(Keys, NamesAndLookUp) {
    EXPECT_EQ(KeyName(Key::Escape), "Escape");
    EXPECT_EQ(KeyName(Key::Digit7), "Digit7");
    EXPECT_EQ(KeyName(Key::RightMeta), "RightMeta");
    // A value outside the real keys gets the name None instead of failing. FindKey refuses that
    // name, so the two functions are not inverses for it.
    EXPECT_EQ(KeyName(static_cast<Key>(200)), "None");
    // Look-up ignores case but accepts only the names KeyName gives: Enter has no second name
    // Return.
    EXPECT_EQ(FindKey("leftarrow"), Key::LeftArrow);
    EXPECT_EQ(FindKey("NUMPADENTER"), Key::NumpadEnter);
    EXPECT_EQ(FindKey("Return"), std::nullopt);
    EXPECT_EQ(FindKey("None"), std::nullopt);
    EXPECT_EQ(FindKey(""), std::nullopt);
    // Starts at 1 to leave out None. A key added without a name, or with a name another key
    // already has, fails here, because its name would not lead back to it.
    for (int i = 1; i < KeyCount; ++i) EXPECT_EQ(FindKey(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
}

}  // namespace
}  // namespace qz::engine::input
