#include "tests/content/screens/ScreensFixture.h"

#include "backend/WorldMeatCounter.h"
#include "content/Scenes.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Scene.h"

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

void ScreensTest::SetUp() {
    // A sync whose task ended with an earlier test's frame loop would hold every later one.
    WorldMeatCounter::ResetForTests();
    engine::RegisterRenderAssetLoaders();  // the rooms, the table and the avatars are models
    content::RegisterScenes();
    auto& input = engine::input::InputSystem::Main();
    input.DeviceConnected(engine::input::Device::Keyboard, true);
    input.DeviceConnected(engine::input::Device::Mouse, true);
}

}  // namespace qz::testing
