/*
 * Checks how device reports come out as logical buttons, sticks, navigation modes and streams, and
 * tests the static pointer, key, direction and action-name helpers beside them. A typical test
 * connects devices, builds a manager, reports changes to the engine's input and runs Step() before
 * it reads, since a press counts as new for one frame only. That input is shared by the whole
 * process, so these tests lean on the fixture to release it. The plain TESTs are lookups and
 * arithmetic that need no frame.
 */
#include "foundation/input/DirUtil.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "foundation/input/PadActionBindings.h"
#include "tests/foundation/input/InputFixture.h"

namespace qz::input {
namespace {

using engine::Vec2;
using engine::input::GamepadAxis;
using engine::input::GamepadButton;
using engine::input::GamepadFamily;
using engine::input::Key;
using engine::input::MouseButton;

class InputManagerTest : public testing::InputFixture {};

TEST_F(InputManagerTest, ReadsNothingUntilInitialised) {
    ConnectMouseAndKeyboard();
    ConnectPad();
    InputManager& manager = MakeManager(false);
    In().MouseButtonChanged(MouseButton::Left, true);
    Pad(GamepadButton::South, true);
    Step();
    EXPECT_FALSE(manager.GetButtonDown(ButtonID::A, 0));
    EXPECT_FALSE(manager.GetButton(ButtonID::A, 0));
    EXPECT_FALSE(manager.anyKeyDown());
    // Starts as Controller so that a written value can be told from an untouched one: the refused
    // call still sets it to Pointer.
    NavigationInputMode mode = NavigationInputMode::Controller;
    EXPECT_FALSE(manager.TryGetNavigationInputModeCandidate(mode, 0));
    EXPECT_EQ(mode, NavigationInputMode::Pointer);
    EXPECT_EQ(manager.GetInputType(0), InputType::Switch);
    // No frame runs between this call and the last two checks. The press reported earlier is still
    // held in the engine's input, so the manager reads it without a new report.
    manager.Initialize(std::make_shared<InputController_Devices>());
    EXPECT_TRUE(manager.GetButton(ButtonID::A, 0));
    EXPECT_EQ(manager.GetInputType(0), InputType::XBOX);
}

TEST_F(InputManagerTest, TheMouseIsAAndBForTheFirstPlayerOnly) {
    ConnectMouseAndKeyboard();
    MakeManager();
    InputManager& im = *InputManager::Instance();
    In().MouseButtonChanged(MouseButton::Left, true);
    Step();
    EXPECT_TRUE(im.GetButtonDown(ButtonID::A, 0));
    EXPECT_TRUE(im.GetButton(ButtonID::A, 0));
    EXPECT_FALSE(im.GetButtonDown(ButtonID::A, 1));
    // Only the left button is held, and a combination is not met by one of its parts.
    EXPECT_FALSE(im.GetButton(ButtonID::A | ButtonID::B, 0));
    EXPECT_TRUE(im.anyKeyDown());
    Step();
    EXPECT_FALSE(im.GetButtonDown(ButtonID::A, 0));
    EXPECT_TRUE(im.GetButton(ButtonID::A, 0));
    // Left goes up and right goes down within one frame, and both edges must be seen in it. The
    // middle button is pressed too, to prove that it raises no ButtonID.
    In().MouseButtonChanged(MouseButton::Left, false);
    In().MouseButtonChanged(MouseButton::Right, true);
    In().MouseButtonChanged(MouseButton::Middle, true);
    Step();
    EXPECT_TRUE(im.GetButtonUp(ButtonID::A, 0));
    EXPECT_TRUE(im.GetButtonDown(ButtonID::B, 0));
    for (ButtonID b : AllButtonIDs)
        if (b != ButtonID::B) EXPECT_FALSE(im.GetButtonDown(b, 0)) << static_cast<int>(b);
}

TEST_F(InputManagerTest, EachButtonReadsItsPadControlAndTheSideButtonsNone) {
    ConnectPad();
    InputManager& manager = MakeManager();
    const std::pair<ButtonID, GamepadButton> table[] = {
        {ButtonID::A, GamepadButton::South},          {ButtonID::B, GamepadButton::East},
        {ButtonID::X, GamepadButton::West},           {ButtonID::Y, GamepadButton::North},
        {ButtonID::StickL, GamepadButton::LeftStick}, {ButtonID::StickR, GamepadButton::RightStick},
        {ButtonID::L, GamepadButton::LeftShoulder},   {ButtonID::R, GamepadButton::RightShoulder},
        {ButtonID::Plus, GamepadButton::Start},       {ButtonID::Minus, GamepadButton::Select},
        {ButtonID::Left, GamepadButton::DpadLeft},    {ButtonID::Up, GamepadButton::DpadUp},
        {ButtonID::Right, GamepadButton::DpadRight},  {ButtonID::Down, GamepadButton::DpadDown},
    };
    // Controls are pressed one at a time and every ButtonID is asked about each, so a control
    // wired to two IDs fails just as one wired to none does.
    for (auto [button, control] : table) {
        Pad(control, true);
        Step();
        for (ButtonID other : AllButtonIDs)
            EXPECT_EQ(manager.GetButtonDown(other, 0), other == button)
                << static_cast<int>(button) << " read as " << static_cast<int>(other);
        // The release gets a frame of its own, so that GetButtonUp sees the edge and the next
        // control starts from rest.
        Pad(control, false);
        Step();
        EXPECT_TRUE(manager.GetButtonUp(button, 0));
    }
    // Triggers count from the engine's press point.
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftTrigger, 0.4f);
    // 0.4 must stay below that point and 0.9 must pass it, so the left trigger reads as up and the
    // right one as a new press.
    In().GamepadAxisMoved(PadId, GamepadAxis::RightTrigger, 0.9f);
    Step();
    EXPECT_FALSE(manager.GetButton(ButtonID::ZL, 0));
    EXPECT_TRUE(manager.GetButtonDown(ButtonID::ZR, 0));
    for (ButtonID side : {ButtonID::LeftSL, ButtonID::LeftSR, ButtonID::RightSL, ButtonID::RightSR})
        EXPECT_FALSE(manager.GetButton(side, 0));
}

TEST_F(InputManagerTest, SticksPadFamiliesAndCounts) {
    InputManager& manager = MakeManager();
    EXPECT_EQ(manager.GetInputType(0), InputType::PC);
    EXPECT_EQ(manager.GetActivePadCount(), 0);
    ConnectPad(1, GamepadFamily::Xbox);
    ConnectPad(2, GamepadFamily::DualShock);
    In().GamepadAxisMoved(1, GamepadAxis::RightX, 1.0f);
    Step();
    // The type is that of the pad connected second, although the stick that moved is on the first.
    // Player 0 still reads that stick, so type and stick need not come from the same pad.
    EXPECT_EQ(manager.GetInputType(0), InputType::PS4);
    EXPECT_EQ(manager.GetActivePadCount(), 2);
    EXPECT_EQ(manager.GetStickVector(HandType::Right, 0), Vec2(1, 0));
    EXPECT_EQ(manager.GetStickVector(HandType::Left, 0), Vec2(0, 0));
    EXPECT_TRUE(manager.anyKeyDown());  // a stick past half its travel
}

TEST_F(InputManagerTest, NavigationCandidates) {
    ConnectMouseAndKeyboard();
    ConnectPad();
    InputManager& manager = MakeManager();
    NavigationInputMode mode;
    Step();
    EXPECT_FALSE(manager.TryGetNavigationInputModeCandidate(mode, 0));

    // 0.34375 raw is exactly a quarter of the travel once the dead zone is taken out.
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, 0.34375f);
    Step();
    EXPECT_FALSE(manager.TryGetNavigationInputModeCandidate(mode, 0));
    // Exactly a quarter is not enough, as the limit itself is excluded; 0.36 lies just above it.
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, 0.36f);
    Step();
    EXPECT_TRUE(manager.TryGetNavigationInputModeCandidate(mode, 0));
    EXPECT_EQ(mode, NavigationInputMode::Controller);

    // The stick is centred before the key's frame, or there would be two candidates and the result
    // would hang on which one is preferred.
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, 0.0f);
    In().KeyChanged(Key::W, true);
    Step();
    EXPECT_TRUE(manager.TryGetNavigationInputModeCandidate(mode, 0));
    EXPECT_EQ(mode, NavigationInputMode::Pointer);
}

TEST_F(InputManagerTest, StreamsFollowTheFramesAndEndWithTheManager) {
    ConnectPad();
    InputManager& manager = MakeManager();
    int down = 0, held = 0, up = 0, sticks = 0;
    manager.OnButtonDownAsObservable(ButtonID::X, 0).Subscribe([&] { ++down; });
    manager.OnButtonAsObservable(ButtonID::X, 5).Subscribe([&] { ++held; });
    manager.OnButtonUpAsObservable(ButtonID::X, 0).Subscribe([&] { ++up; });
    manager.OnStickAsObservable(HandType::Left, 0).Subscribe([&](Vec2) { ++sticks; });
    Step();
    Pad(GamepadButton::West, true);
    Step(10);
    Pad(GamepadButton::West, false);
    Step();
    // The frames are 1 idle, 10 with X held and 1 after its release. Each edge fires once, the
    // held stream 10 times and the stick stream 1 + 10 + 1 = 12 times.
    EXPECT_EQ(down, 1);
    EXPECT_EQ(held, 10);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(sticks, 12);  // zero vectors too

    // The subscribers refer to this test's local counters, so no frame may call them after the
    // body returns. The manager is destroyed while the counters still exist.
    manager.GetObject().Destroy();
    Step();
    EXPECT_TRUE(InputManager::IsEmpty());
}

TEST_F(InputManagerTest, TouchStandsInForTheMouseAndEscapeCanBeInjected) {
    ConnectMouseAndKeyboard();
    In().DeviceConnected(engine::input::Device::TouchScreen, true);
    In().MouseMoved({100, 200}, {3, 4});
    Step();
    EXPECT_EQ(InputDeviceState::MousePosition(), engine::Vec3(100, 200, 0));
    EXPECT_EQ(InputDeviceState::MouseDelta(), Vec2(3, 4));
    // The legacy value is a tenth of the raw delta: (3, 4) gives (0.3, 0.4).
    EXPECT_EQ(InputDeviceState::LegacyScaledMouseDelta(), Vec2(0.3f, 0.4f));
    In().TouchChanged(9, engine::input::TouchPhase::Began, {50, 60});
    Step();
    // The mouse was last reported at (100, 200); the touch takes over both the position and button
    // 0.
    EXPECT_EQ(InputDeviceState::MousePosition(), engine::Vec3(50, 60, 0));
    EXPECT_TRUE(InputDeviceState::GetMouseButtonDown(0));
    EXPECT_TRUE(InputDeviceState::HasTouchActivity());
    EXPECT_TRUE(InputDeviceState::AnyButtonDown());
    Vec2 at;
    EXPECT_TRUE(InputDeviceState::TryGetPrimaryPointerPosition(at));
    EXPECT_EQ(at, Vec2(50, 60));
    EXPECT_FALSE(InputDeviceState::GetMouseButton(5));

    // The injected key is a new press for one frame and does not read as held in it: false now,
    // true after one Step(), false again after two.
    InputDeviceState::InjectEscapeDownNextFrame();
    EXPECT_FALSE(InputDeviceState::GetKeyDown(Key::Escape));
    Step();
    EXPECT_TRUE(InputDeviceState::GetKeyDown(Key::Escape));
    EXPECT_TRUE(InputDeviceState::GetKeyDown("escape"));
    EXPECT_FALSE(InputDeviceState::GetKey(Key::Escape));
    Step();
    EXPECT_FALSE(InputDeviceState::GetKeyDown(Key::Escape));
    // ReleaseDevices() sends no touch report, so the finger is lifted here.
    In().TouchChanged(9, engine::input::TouchPhase::Ended, {50, 60});
}

// Case does not matter, as the lower-case entries show. An unknown name gives Key::None, and so
// does the Alpha prefix without a digit after it.
TEST(InputDeviceStateNames, LegacyKeyNamesFindTheirKeys) {
    const std::pair<const char*, Key> table[] = {
        {"Return", Key::Enter},
        {"alpha7", Key::Digit7},
        {"KeypadEnter", Key::NumpadEnter},
        {"RightControl", Key::RightCtrl},
        {"LeftControl", Key::LeftCtrl},
        {"escape", Key::Escape},
        {"Space", Key::Space},
        {"NoSuchKey", Key::None},
        {"AlphaX", Key::None},
    };
    for (auto [name, key] : table) EXPECT_EQ(InputDeviceState::FromLegacyName(name), key) << name;
}

TEST_F(InputManagerTest, NavigationVectorPrefersKeysThenTheLongerOfStickAndPad) {
    ConnectMouseAndKeyboard();
    ConnectPad();
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftY, 0.5f);
    Pad(GamepadButton::DpadLeft, true);
    Step();
    // The d-pad's length of 1 beats the half-pushed stick, and the two are not blended: y stays 0.
    EXPECT_EQ(InputDeviceState::ReadNavigationVector(), Vec2(-1, 0));
    In().KeyChanged(Key::D, true);
    In().KeyChanged(Key::RightArrow, true);  // one axis counts once
    In().KeyChanged(Key::W, true);
    Step();
    // The keys give (1, 1), scaled to length 1: 1 / sqrt(2) = 0.7071. Had D and the right arrow
    // been added up, (2, 1) would have come out as about (0.894, 0.447).
    Vec2 v = InputDeviceState::ReadNavigationVector();
    EXPECT_NEAR(v.x, 0.7071f, 1e-4f);
    EXPECT_NEAR(v.y, 0.7071f, 1e-4f);
}

TEST(DirUtilTest, AnglesSectorsAndTurns) {
    // A sector is 45 degrees wide and owns its upper edge: 22.5 is still Right, 22.6 is UpRight.
    // Valid angles lie above -180 and go up to 180 inclusive; others, NaN included, give None.
    const std::pair<float, Dir8> sectors[] = {
        {22.5f, Dir8::Right}, {22.6f, Dir8::UpRight}, {90, Dir8::Up},        {180, Dir8::Left},
        {-180, Dir8::None},   {-179, Dir8::Left},     {-157.5f, Dir8::Left}, {-157.4f, Dir8::DownLeft},
        {-67.5f, Dir8::Down}, {181, Dir8::None},      {NAN, Dir8::None},
    };
    for (auto [deg, dir] : sectors) EXPECT_EQ(DirUtil::DegToDir(deg), dir) << deg;
    // The four-way sectors are 90 degrees wide and own their upper edge as well, so both diagonals
    // tested here fall to the sector below them.
    EXPECT_EQ(DirUtil::DegToDir4(45), Dir4::Right);
    EXPECT_EQ(DirUtil::DegToDir4(-135), Dir4::Left);
    // Rotate() and DirToVector() treat None as Up, while Reverse() keeps it None.
    EXPECT_EQ(DirUtil::Rotate(Dir8::None, DirUtil::RotateType::Right), Dir8::UpRight);
    EXPECT_EQ(DirUtil::Rotate(Dir8::Up, DirUtil::RotateType::Left), Dir8::UpLeft);
    EXPECT_EQ(DirUtil::Rotate(Dir8::UpLeft, DirUtil::RotateType::Right), Dir8::Up);
    EXPECT_EQ(DirUtil::Reverse(Dir8::UpRight), Dir8::DownLeft);
    EXPECT_EQ(DirUtil::Reverse(Dir8::None), Dir8::None);
    EXPECT_EQ(DirUtil::Dir8ToDir4(Dir8::UpLeft), Dir4::None);
    EXPECT_EQ(DirUtil::Dir4ToDir8(Dir4::Down), Dir8::Down);
    EXPECT_EQ(DirUtil::DirToVector(Dir8::None), Vec2(0, 1));
    EXPECT_EQ(DirUtil::DirToDeg(Dir8::DownLeft), -135);
    // Going to degrees and back must return the same direction, which works only if DirToDeg()
    // stays in the range DegToDir() accepts: -135 for DownLeft, not 225.
    for (Dir8 d : {Dir8::Up, Dir8::Right, Dir8::DownLeft})
        EXPECT_EQ(DirUtil::DegToDir(DirUtil::DirToDeg(d)), d);
}

TEST(PadActionBindingsTest, TwelveButtonsAndTwoAxesHaveNames) {
    EXPECT_EQ(PadActionBindings::ForButton(ButtonID::Plus).ActionName, "Plus");
    EXPECT_TRUE(PadActionBindings::ForButton(ButtonID::L).IsBound());
    // An ID without an action yields an unbound entry, so IsBound() tells whether there is a name
    // to use.
    EXPECT_FALSE(PadActionBindings::ForButton(ButtonID::ZL).IsBound());
    EXPECT_EQ(PadActionBindings::HorizontalAxis().ActionName, "Move H");
}

}  // namespace
}  // namespace qz::input
