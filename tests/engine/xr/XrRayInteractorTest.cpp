#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::xr {
namespace {

// A seated rig at the origin and, 1 m ahead, a world panel 1 m wide with two buttons: "left" centred
// at x -0.25 and "right" at x 0.25, both 0.2 m square, at eye height 0.5.
class XrRayInteractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        auto owned = std::make_unique<ScriptedDriver>();
        driver = owned.get();
        driver->renderEyes = false;
        XrSystem::SetDriver(std::move(owned));
        Object::Create("EventSystem").AddComponent<EventSystem>();
        rig = &XrRig::Create();
        left = &XrRayInteractor::Attach(rig->leftController->GetObject(), Hand::Left);
        right = &XrRayInteractor::Attach(rig->rightController->GetObject(), Hand::Right);

        Object& board = Object::Create("Board");
        auto& canvas = board.AddComponent<Canvas>();
        canvas.mode = CanvasMode::World;
        canvas.trackedDeviceRays = true;
        canvas.SetWorldSize({1000, 500});
        board.GetTransform().SetLocalScale(Vec3(0.001f));
        board.GetTransform().SetPosition({0, 0.5f, 1});
        for (auto [name, x] : {std::pair{"left", -250.0f}, std::pair{"right", 250.0f}}) {
            Object& o = Object::Create(name, &board);
            AddRect(o).Place({0.5f, 0.5f}, {200, 200}, {x, 0});
            o.AddComponent<Image>();
            o.AddComponent<Button>().onClick.AddListener(
                [this, n = std::string(name)] { clicks.push_back(n); });
        }
    }
    void TearDown() override {
        XrSystem::SetDriver(nullptr);
        FrameLoop::Shutdown();
    }
    // Points a hand from a place below the eyes at a point on the panel.
    void Aim(Hand hand, Vec3 at) {
        auto& in = driver->hands[static_cast<int>(hand)];
        in.pose.position = {hand == Hand::Left ? -0.2f : 0.2f, 0.3f, 0.2f};
        in.pose.rotation = Math::LookRotation(at - in.pose.position);
    }
    void Frame() { FrameLoop::RunFrame(1.0 / 72); }
    void PullTrigger(Hand hand) {
        driver->hands[static_cast<int>(hand)].trigger = 1;
        Frame();
        driver->hands[static_cast<int>(hand)].trigger = 0;
        Frame();
    }

    ScriptedDriver* driver = nullptr;
    XrRig* rig = nullptr;
    XrRayInteractor *left = nullptr, *right = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(XrRayInteractorTest, EachHandsTriggerPressesTheButtonItsRayMeets) {
    int entered = 0, exited = 0;
    // Scoped: the scene outlives the counters, and its end lets the ray leave what it hovers.
    Subscription onEnter = right->uiHoverEntered.Scoped([&] { ++entered; });
    Subscription onExit = right->uiHoverExited.Scoped([&] { ++exited; });
    Aim(Hand::Right, {-0.25f, 0.5f, 1});  // across to the far button
    Aim(Hand::Left, {0.9f, 0.5f, 1});     // beside the panel
    Frame();
    ASSERT_TRUE(right->IsOverUi());
    EXPECT_EQ(right->CurrentUiHit()->graphic->GetObject().Name(), "left");
    EXPECT_NEAR(right->CurrentUiHit()->worldPoint.x, -0.25f, 1e-3);
    EXPECT_FALSE(left->IsOverUi());
    EXPECT_EQ(entered, 1);

    PullTrigger(Hand::Left);  // a miss clicks nothing
    EXPECT_TRUE(clicks.empty());
    PullTrigger(Hand::Right);
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));

    // Both at once, each on its own button; the grip is not a press.
    Aim(Hand::Left, {0.25f, 0.5f, 1});
    driver->hands[1].grip = 1;
    Frame();
    driver->hands[1].grip = 0;
    Frame();
    EXPECT_EQ(clicks.size(), 1u);
    driver->hands[0].trigger = driver->hands[1].trigger = 1;
    Frame();
    driver->hands[0].trigger = driver->hands[1].trigger = 0;
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"left", "right", "left"}));

    // A press that slides off the button before the release clicks nothing.
    driver->hands[1].trigger = 1;
    Frame();
    Aim(Hand::Right, {0.9f, 0.5f, 1});
    driver->hands[1].trigger = 0;
    Frame();
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_EQ(exited, 1);

    // A scene that rests the first of two event systems keeps its rays working through the other.
    auto& second = Object::Create("XrEventSystem").AddComponent<EventSystem>();
    EventSystem::Current()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), &second);
    Aim(Hand::Right, {0.25f, 0.5f, 1});
    Frame();
    PullTrigger(Hand::Right);
    EXPECT_EQ(clicks.back(), "right");
}

TEST_F(XrRayInteractorTest, AnOffOrBlockedOrLostRayPressesNothing) {
    Aim(Hand::Right, {0.25f, 0.5f, 1});
    Frame();
    ASSERT_TRUE(right->IsOverUi());

    // Switched off mid-press: the release after switching on again is no click.
    driver->hands[1].trigger = 1;
    Frame();
    right->SetUiInteraction(false);
    EXPECT_FALSE(right->IsOverUi());
    driver->hands[1].trigger = 0;
    Frame();
    right->SetUiInteraction(true);
    Frame();
    PullTrigger(Hand::Right);
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));  // only the press made while it was on
    clicks.clear();

    // A collider on a blocking layer in front of the panel stops the ray; other layers do not.
    Object& wall = Object::Create("Wall");
    wall.SetLayer(8);
    wall.AddComponent<BoxCollider>().size = {2, 2, 0.05f};
    wall.GetTransform().SetPosition({0, 0.5f, 0.7f});
    right->blockingMask = Physics::LayerBit(10);
    PullTrigger(Hand::Right);
    EXPECT_EQ(clicks.size(), 1u);
    right->blockingMask = Physics::LayerBit(8);
    PullTrigger(Hand::Right);
    EXPECT_FALSE(right->IsOverUi());
    EXPECT_EQ(clicks.size(), 1u);
    right->blockingMask = 0;

    // A canvas that takes no controller rays (a poster) is not met, even in front of the board.
    Object& poster = Object::Create("Poster");
    auto& posterCanvas = poster.AddComponent<Canvas>();
    posterCanvas.mode = CanvasMode::World;
    posterCanvas.SetWorldSize({1000, 500});
    poster.GetTransform().SetLocalScale(Vec3(0.001f));
    poster.GetTransform().SetPosition({0, 0.5f, 0.8f});
    Object& picture = Object::Create("Picture", &poster);
    AddRect(picture).Place({0.5f, 0.5f}, {1000, 500}, {0, 0});
    picture.AddComponent<Image>();
    Frame();
    ASSERT_TRUE(right->IsOverUi());
    EXPECT_EQ(right->CurrentUiHit()->graphic->GetObject().Name(), "right");
    poster.Destroy();

    // A hand the headset has never seen has no ray.
    wall.Destroy();
    driver->hands[1].tracked = false;
    auto owned = std::make_unique<ScriptedDriver>();
    driver = owned.get();
    driver->renderEyes = false;
    driver->hands[1].tracked = false;
    XrSystem::SetDriver(std::move(owned));
    driver->hands[1].trigger = 1;
    Frame();
    EXPECT_FALSE(right->IsOverUi());
    EXPECT_TRUE(right->Line()->positions.empty());
}

TEST_F(XrRayInteractorTest, TheLineIsTheGamesToShowAndEndsWhereTheRayMeetsSomething) {
    EXPECT_FALSE(right->LineVisible());
    right->SetLineVisible(true);
    EXPECT_TRUE(right->LineVisible());
    EXPECT_EQ(&XrRayInteractor::Attach(rig->rightController->GetObject(), Hand::Right), right);
    EXPECT_EQ(XrRayInteractor::For(Hand::Left), left);

    Aim(Hand::Right, {0.25f, 0.5f, 1});
    Frame();
    ASSERT_EQ(right->Line()->positions.size(), 2u);
    EXPECT_TRUE(Math::Approximately(right->Line()->positions[0], Vec3(0.2f, 0.3f, 0.2f)));
    EXPECT_NEAR(right->Line()->positions[1].z, 1.0f, 1e-3);

    Aim(Hand::Right, {0.2f, 0.3f, 5});  // straight ahead under the panel: the line's own length
    Frame();
    EXPECT_NEAR(glm::distance(right->Line()->positions[0], right->Line()->positions[1]), right->lineLength,
                1e-3);
    right->SetLineVisible(false);
    EXPECT_FALSE(right->Line()->Enabled());
}

}  // namespace
}  // namespace qz::engine::xr
