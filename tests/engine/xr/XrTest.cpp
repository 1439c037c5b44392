#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::xr {
namespace {

class XrTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        auto owned = std::make_unique<ScriptedDriver>();
        driver = owned.get();
        driver->renderEyes = false;  // no GL here: poses only
        XrSystem::SetDriver(std::move(owned));
    }
    void TearDown() override {
        XrSystem::SetDriver(nullptr);
        FrameLoop::Shutdown();
    }
    ScriptedDriver* driver = nullptr;
};

TEST_F(XrTest, TheRigFollowsTheHeadsetBeforeAnythingElseRunsInAFrame) {
    Object& seat = Object::Create("Seat");
    seat.GetTransform().SetPositionAndRotation({0, 0.48f, -0.7f}, Math::Euler(0, 0, 0));
    XrRig& rig = XrRig::Create(&seat);
    struct Reader : Component {
        Vec3 seen{0.0f};
        void OnStep() override { seen = XrRig::Current()->Controller(Hand::Right)->Position(); }
    };
    auto& reader = Object::Create("Reader").AddComponent<Reader>();
    driver->hands[1].pose.position = {0.1f, -0.2f, 0.3f};
    driver->hands[1].trigger = 0.8f;
    FrameLoop::RunFrame(1.0 / 72);
    EXPECT_TRUE(Math::Approximately(reader.seen, Vec3(0.1f, 0.28f, -0.4f)));
    EXPECT_TRUE(XrSystem::GetHand(Hand::Right).triggerButton.WasPressedThisFrame());
    FrameLoop::RunFrame(1.0 / 72);
    EXPECT_FALSE(XrSystem::GetHand(Hand::Right).triggerButton.WasPressedThisFrame());
    EXPECT_TRUE(XrSystem::GetHand(Hand::Right).triggerButton.IsPressed());

    // Lost tracking keeps the last pose of a hand; an untracked head stays at local zero.
    driver->hands[1].tracked = false;
    driver->hands[1].pose.position = {5, 5, 5};
    driver->headTracked = false;
    FrameLoop::RunFrame(1.0 / 72);
    EXPECT_TRUE(Math::Approximately(rig.Controller(Hand::Right)->LocalPosition(), Vec3(0.1f, -0.2f, 0.3f)));
    EXPECT_TRUE(XrSystem::GetHand(Hand::Right).valid);
    EXPECT_EQ(rig.head->LocalPosition(), Vec3(0.0f));
}

TEST_F(XrTest, RecentringRaisesTheNoticeAndHapticsReachTheDriver) {
    int notices = 0;
    XrSystem::OriginChanged().Subscribe([&] { ++notices; });
    driver->head.position = {0.3f, 0.1f, 0.2f};
    driver->head.rotation = Math::Euler(0, 90, 0);
    XrSystem::Recenter();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(Math::Approximately(driver->head.position, Vec3(0.0f)));
    EXPECT_NEAR(Math::Angle(driver->head.rotation, Math::Identity), 0, 1e-3);
    XrSystem::SendHaptic(Hand::Left, 0.3f, 0.05f);
    ASSERT_EQ(driver->pulses.size(), 1u);
    EXPECT_EQ(driver->pulses[0].hand, Hand::Left);
    EXPECT_FLOAT_EQ(driver->pulses[0].amplitude, 0.3f);
}

TEST_F(XrTest, EachEyeSeesFromItsOwnPlaceAndTheSessionCanEnd) {
    XrRig& rig = XrRig::Create();
    driver->renderEyes = true;
    driver->head.position = {0, 0.5f, 0};
    // Eye images need a GL context; the poses and matrices do not, so only those are checked here.
    XrFrame frame;
    ASSERT_TRUE(driver->BeginFrame(frame));
    ASSERT_EQ(frame.eyes.size(), 2u);
    EXPECT_NEAR(frame.eyes[1].pose.position.x - frame.eyes[0].pose.position.x, 0.064f, 1e-5);
    (void)rig;
    driver->ended = true;
    FrameLoop::RunFrame(1.0 / 72);
    EXPECT_FALSE(XrSystem::IsRunning());
}

}  // namespace
}  // namespace qz::engine::xr

#include "engine/input/InputSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/xr/SimulatorDriver.h"

namespace qz::engine::xr {
namespace {

TEST(SimulatorTest, TheMouseCarriesTheActiveHandAndItsButtonsGrip) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    XrSystem::SetDriver(std::make_unique<SimulatorDriver>());
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Mouse, true);
    input.DeviceConnected(input::Device::Keyboard, true);
    input.MouseMoved({640, 360}, {0, 0});
    FrameLoop::RunFrames(2, 1.0 / 60);
    const HandState& right = XrSystem::GetHand(Hand::Right);
    EXPECT_GT(right.pose.position.z, 0.3f);  // in front of the eyes, along the pointer
    EXPECT_NEAR(right.pose.position.x, 0.0f, 0.01f);

    input.MouseButtonChanged(input::MouseButton::Left, true);
    FrameLoop::RunFrames(2, 1.0 / 60);
    EXPECT_TRUE(XrSystem::GetHand(Hand::Right).gripButton.IsPressed());
    EXPECT_FALSE(XrSystem::GetHand(Hand::Left).gripButton.IsPressed());

    // A flick to the right throws: the hand reports its speed.
    input.MouseMoved({1100, 360}, {460, 0});
    FrameLoop::RunFrames(2, 1.0 / 60);
    bool fast = false;
    input.MouseMoved({1180, 360}, {80, 0});
    FrameLoop::RunFrame(1.0 / 60);
    fast = XrSystem::GetHand(Hand::Right).velocity.x > 1.0f;
    FrameLoop::RunFrame(1.0 / 60);
    fast = fast || XrSystem::GetHand(Hand::Right).velocity.x > 1.0f;
    EXPECT_TRUE(fast);

    input.KeyChanged(input::Key::Tab, true);
    FrameLoop::RunFrames(2, 1.0 / 60);
    input.KeyChanged(input::Key::Tab, false);
    FrameLoop::RunFrames(2, 1.0 / 60);
    EXPECT_TRUE(XrSystem::GetHand(Hand::Left).gripButton.IsPressed());  // the left hand holds the grip now
    input.MouseButtonChanged(input::MouseButton::Left, false);
    FrameLoop::RunFrames(2, 1.0 / 60);
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
}

// Page Up and Page Down push the thumbstick of the active hand only.
TEST(SimulatorTest, PageKeysPushTheActiveHandsStick) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    XrSystem::SetDriver(std::make_unique<SimulatorDriver>());
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Keyboard, true);
    const auto sticks = [] {
        FrameLoop::RunFrames(2, 1.0 / 60);
        return std::pair{XrSystem::GetHand(Hand::Right).stick.y, XrSystem::GetHand(Hand::Left).stick.y};
    };
    EXPECT_EQ(sticks(), std::pair(0.0f, 0.0f));
    input.KeyChanged(input::Key::PageUp, true);
    EXPECT_EQ(sticks(), std::pair(1.0f, 0.0f));
    input.KeyChanged(input::Key::PageUp, false);
    EXPECT_EQ(sticks(), std::pair(0.0f, 0.0f));
    input.KeyChanged(input::Key::Tab, true);
    FrameLoop::RunFrames(2, 1.0 / 60);
    input.KeyChanged(input::Key::Tab, false);
    input.KeyChanged(input::Key::PageDown, true);
    EXPECT_EQ(sticks(), std::pair(0.0f, -1.0f));
    input.KeyChanged(input::Key::PageDown, false);
    EXPECT_EQ(sticks(), std::pair(0.0f, 0.0f));
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
}

// With tools in the hands the pointer carries their tips: the hand stands the tool's length nearer.
TEST(SimulatorTest, AHandWithAToolStandsItsLengthNearer) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    float z[2] = {};
    for (int tool = 0; tool < 2; ++tool) {
        auto simulator = std::make_unique<SimulatorDriver>();
        simulator->toolReach = tool ? 0.24f : 0.0f;
        XrSystem::SetDriver(std::move(simulator));
        input::InputSystem::Main().DeviceConnected(input::Device::Mouse, true);
        input::InputSystem::Main().MouseMoved({640, 360}, {0, 0});
        FrameLoop::RunFrames(2, 1.0 / 60);
        const HandState& right = XrSystem::GetHand(Hand::Right);
        z[tool] = glm::dot(right.pose.position, right.pose.rotation * Vec3(0, 0, 1));
    }
    EXPECT_NEAR(z[0] - z[1], 0.24f, 1e-4f);
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
}

// The tips rest on the surface the pointer meets, a set depth past it, never beyond their reach; F
// brings them to the mouth.
TEST(SimulatorTest, TheTipsRestOnTheSurfaceUnderThePointerAndFBringsThemToTheMouth) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    float surface = 0.5f;
    auto simulator = std::make_unique<SimulatorDriver>();
    simulator->surfaceDepth = 0.03f;
    simulator->surfaceDistance = [&surface](Vec3, Vec3, float maxDistance) {
        return surface <= maxDistance ? surface : INFINITY;
    };
    XrSystem::SetDriver(std::move(simulator));
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Mouse, true);
    input.DeviceConnected(input::Device::Keyboard, true);
    input.MouseMoved({640, 360}, {0, 0});
    const auto reach = [] {
        FrameLoop::RunFrames(2, 1.0 / 60);
        return glm::length(XrSystem::GetHand(Hand::Right).pose.position);
    };
    EXPECT_NEAR(reach(), 0.53f, 1e-3f);
    surface = 2.0f;  // nothing within reach: the tips stand at it
    EXPECT_NEAR(reach(), SimulatorDriver::FarthestReach, 1e-3f);
    surface = 0.05f;  // never nearer than the nearest reach
    EXPECT_NEAR(reach(), SimulatorDriver::NearestReach, 1e-3f);
    surface = 0.5f;
    input.KeyChanged(input::Key::F, true);
    EXPECT_NEAR(reach(), SimulatorDriver::NearestReach, 1e-3f);
    input.KeyChanged(input::Key::F, false);
    EXPECT_NEAR(reach(), 0.53f, 1e-3f);
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
}

// Space is the trigger while the simulator runs, and nothing else: it does not also submit what the
// keyboard's selection is on, as Enter still does. With the simulator gone it submits again.
TEST(SimulatorTest, SpaceIsTheTriggerAloneWhileTheSimulatorRuns) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Keyboard, true);
    EventSystem& events = Object::Create("EventSystem").AddComponent<EventSystem>();
    auto& canvas = Object::Create("Canvas").AddComponent<Canvas>();
    Object& face = Object::Create("Button", &canvas.GetObject());
    AddRect(face).Place({0.5f, 0.5f}, {300, 100});
    face.AddComponent<Image>();
    int clicks = 0;
    face.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
    events.firstSelected = Ref<Object>(&face);
    const auto tap = [&input](input::Key key) {
        input.KeyChanged(key, true);
        FrameLoop::RunFrames(2, 1.0 / 60);
        const bool trigger =
            XrSystem::IsRunning() && XrSystem::GetHand(Hand::Right).triggerButton.IsPressed();
        input.KeyChanged(key, false);
        FrameLoop::RunFrames(2, 1.0 / 60);
        return trigger;
    };

    XrSystem::SetDriver(std::make_unique<SimulatorDriver>());
    FrameLoop::RunFrames(2, 1.0 / 60);
    ASSERT_EQ(events.Selected(), &face);
    EXPECT_TRUE(tap(input::Key::Space));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(tap(input::Key::Enter));
    EXPECT_EQ(clicks, 1);
    // A second simulator in place of the first keeps Space; the last one gone gives it back.
    XrSystem::SetDriver(std::make_unique<SimulatorDriver>());
    EXPECT_TRUE(tap(input::Key::Space));
    EXPECT_EQ(clicks, 1);
    XrSystem::SetDriver(nullptr);
    tap(input::Key::Space);
    EXPECT_EQ(clicks, 2);
}

// The active hand is held low at its own side with the tool pointing to the tips under the pointer, so
// that the eyes see the tool from the side; what the hand points at is still what the pointer is on.
TEST(SimulatorTest, TheToolComesFromTheHandsSideWhileItsRayRunsThroughThePointer) {
    FrameLoop::Shutdown();
    Time::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    auto simulator = std::make_unique<SimulatorDriver>();
    simulator->toolReach = 0.24f;
    simulator->surfaceDistance = [](Vec3, Vec3, float) { return 0.6f; };
    XrSystem::SetDriver(std::move(simulator));
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Mouse, true);
    input.DeviceConnected(input::Device::Keyboard, true);
    const auto check = [](Hand side, Vec2 pointer) {
        SCOPED_TRACE(::testing::Message()
                     << "hand " << static_cast<int>(side) << " at " << pointer.x << "," << pointer.y);
        const HeadState& head = XrSystem::Head();
        const HandState& hand = XrSystem::GetHand(side);
        const Vec3 tool = hand.pose.rotation * Math::Forward;
        const Vec3 tips = hand.pose.position + tool * 0.24f;
        ASSERT_TRUE(hand.aimValid);
        const Vec3 ray = hand.aim.rotation * Math::Forward;
        EXPECT_LT(glm::distance(hand.aim.position, head.pose.position), 1e-4f);
        EXPECT_LT(glm::distance(tips, head.pose.position + ray * 0.6f), 1e-3f);  // the tips stay under it
        const Quat toHead = Math::Inverse(head.pose.rotation);
        const Vec3 held = toHead * (hand.pose.position - head.pose.position);
        const Vec3 tip = toHead * (tips - head.pose.position);
        if (pointer == Vec2(640, 360)) {  // ahead: from below, and well to the side
            EXPECT_LT(held.y, tip.y - 0.1f);
            EXPECT_GT(side == Hand::Right ? held.x - tip.x : tip.x - held.x, 0.05f);
        }
        EXPECT_GT(glm::degrees(std::acos(std::clamp(glm::dot(tool, ray), -1.0f, 1.0f))), 15.0f);
    };
    for (const Vec2& pointer : {Vec2(640, 360), Vec2(200, 600), Vec2(1100, 150)}) {
        input.MouseMoved(pointer, {0, 0});
        FrameLoop::RunFrames(2, 1.0 / 60);
        check(Hand::Right, pointer);
    }
    EXPECT_FALSE(XrSystem::GetHand(Hand::Left).aimValid);
    input.KeyChanged(input::Key::Tab, true);
    FrameLoop::RunFrames(2, 1.0 / 60);
    input.KeyChanged(input::Key::Tab, false);
    input.MouseMoved({640, 360}, {0, 0});
    FrameLoop::RunFrames(2, 1.0 / 60);
    check(Hand::Left, {640, 360});
    EXPECT_FALSE(XrSystem::GetHand(Hand::Right).aimValid);
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
}

}  // namespace
}  // namespace qz::engine::xr
