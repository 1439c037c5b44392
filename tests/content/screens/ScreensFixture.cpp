#include "tests/content/screens/ScreensFixture.h"

#include "backend/WorldMeatCounter.h"
#include "content/Scenes.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace qz::testing {

void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::FrameLoop::RunFrame(1.0 / 60);
}

void PressKey(engine::input::Key key) {
    auto& input = engine::input::InputSystem::Main();
    input.KeyChanged(key, true);
    Frames(1);
    input.KeyChanged(key, false);
    Frames(1);
}

namespace {
engine::Vec2 mouse{0, 0};  // where the last click left the pointer
}  // namespace

void ClickAt(engine::Object& target, engine::Vec2 where) {
    // Where the element is now: without drawing, nothing else lays the canvas out before the click.
    if (engine::Canvas* canvas = engine::Canvas::Of(target))
        engine::RectOf(canvas->GetObject())->ApplyLayout();
    auto corners = engine::RectOf(target)->WorldCorners();
    engine::Vec2 at{corners[0].x + (corners[2].x - corners[0].x) * where.x,
                    corners[0].y + (corners[2].y - corners[0].y) * where.y};
    auto& input = engine::input::InputSystem::Main();
    input.MouseMoved(at, at - mouse);
    mouse = at;
    Frames(1);
    input.MouseButtonChanged(engine::input::MouseButton::Left, true);
    Frames(1);
    input.MouseButtonChanged(engine::input::MouseButton::Left, false);
    Frames(1);
}

void ScreensTest::SetUp() {
    mouse = {0, 0};
    // A sync whose task ended with an earlier test's frame loop would hold every later one.
    WorldMeatCounter::ResetForTests();
    engine::RegisterRenderAssetLoaders();  // the rooms, the table and the avatars are models
    content::RegisterScenes();
    auto& input = engine::input::InputSystem::Main();
    input.DeviceConnected(engine::input::Device::Keyboard, true);
    input.DeviceConnected(engine::input::Device::Mouse, true);
}

}  // namespace qz::testing
