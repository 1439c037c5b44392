#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace qz::engine {
namespace {

// A button whose click loads another scene: the old scene, the button with it, is destroyed while the
// click is still being handled, and nothing touches freed memory (the sanitizers check).
TEST(ClickLoadTest, AClickThatLoadsASceneDestroysItsOwnSceneSafely) {
    FrameLoop::Shutdown();
    Canvas::SetScreenSize({1920, 1080});
    int built = 0;
    SceneManager::Register("Menu", [](Scene&) {
        Object& events = Object::Create("EventSystem");
        events.AddComponent<EventSystem>();
        Object& canvas = Object::Create("Canvas");
        canvas.AddComponent<Canvas>();
        Object& button = Object::Create("Start", &canvas);
        AddRect(button).Place({0.5f, 0.5f}, {300, 100});
        button.AddComponent<Image>();
        auto& b = button.AddComponent<Button>();
        b.onClick.AddPersistentListener([] { SceneManager::Load("Table"); });
        b.onClick.AddListener([&b] { b.GetObject().Destroy(); });  // and its own object too
    });
    SceneManager::Register("Table", [&built](Scene&) { ++built; });
    SceneManager::Load("Menu");
    FrameLoop::RunFrame(0.016);
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);
    events->ProcessPointer({.position = {960, 540}, .pressed = true, .held = true});
    events->ProcessPointer({.position = {960, 540}, .released = true});
    FrameLoop::RunFrames(2, 0.016);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::ActiveName(), "Table");
    EXPECT_EQ(World::Find("Canvas"), nullptr);
    FrameLoop::Shutdown();
}

}  // namespace
}  // namespace qz::engine

#include "engine/input/InputSystem.h"

namespace qz::engine {
namespace {

// A scene that makes an event system and no input module still answers the mouse.
TEST(ClickLoadTest, AnEventSystemWithoutAModuleReadsTheMouse) {
    FrameLoop::Shutdown();
    Canvas::SetScreenSize({1280, 720});
    Object::Create("EventSystem").AddComponent<EventSystem>();
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<Canvas>();
    Object& button = Object::Create("Free", &canvas);
    AddRect(button).Place({0.5f, 0.5f}, {300, 100});
    button.AddComponent<Image>();
    int clicks = 0;
    button.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    auto& input = input::InputSystem::Main();
    input.DeviceConnected(input::Device::Mouse, true);
    input.MouseMoved({640, 360}, {0, 0});
    FrameLoop::RunFrames(2, 0.016);
    input.MouseButtonChanged(input::MouseButton::Left, true);
    FrameLoop::RunFrames(2, 0.016);
    input.MouseButtonChanged(input::MouseButton::Left, false);
    FrameLoop::RunFrames(2, 0.016);
    EXPECT_EQ(clicks, 1);
    FrameLoop::Shutdown();
}

}  // namespace
}  // namespace qz::engine
