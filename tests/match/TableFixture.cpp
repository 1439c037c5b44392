/*
 * Builds the real table scene in a world wiped beforehand and plays it the way a player would, by
 * feeding mouse events to the input system and stepping the frame loop by sixtieths of a second.
 * Nothing moves between calls: time passes only in the frames that these helpers run. LoadTable
 * puts the manager and the recording mode in place, so it has to come before whatever uses either.
 * The fixture remembers the mouse position, from which every move gets its delta, and the lookups
 * at the end turn world positions and materials into pixels and cooking levels.
 */
#include "tests/match/TableFixture.h"

#include "content/Scenes.h"
#include "content/table/MeatCuts.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "match/MatchServices.h"

namespace qz::testing {

using namespace engine;

void ResetTableWorld() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    Time::Reset();
    MatchServices::ResetProviders();
    RegisterRenderAssetLoaders();
    // The render target and the canvas get the same size, so pixels projected by the camera and
    // pixels of the interface agree.
    RenderTarget::SetScreen(0, {1280, 720});
    Canvas::SetScreenSize({1280, 720});
}

void TableTest::SetUp() {
    ResetTableWorld();
    content::RegisterScenes();
    engine::input::InputSystem::Main().DeviceConnected(engine::input::Device::Mouse, true);
    engine::input::InputSystem::Main().DeviceConnected(engine::input::Device::Keyboard, true);
    // The delta is zero here, as the position is the one already remembered: the screen's centre
    // at first, or the last spot when a test calls SetUp again halfway.
    MoveTo(mouse);
}

void TableTest::TearDown() {
    // Lets go of a button still held, and runs the frame for it while the scene still exists.
    Release();
    FrameLoop::Shutdown();
    SceneManager::Reset();
    MatchServices::ResetProviders();
}

void TableTest::LoadTable(const char* scene, std::string board,
                          std::function<void(GameManager&)> beforeStart) {
    SceneManager::Load(scene);
    FrameLoop::RunFrame(Frame);
    Object* object = World::FindWithTag("GameController");
    ASSERT_NE(object, nullptr);
    manager = object->GetComponent<GameManager>();
    ASSERT_NE(manager, nullptr);
    mode = &Object::Create("Mode").AddComponent<RecordingMode>();
    mode->board = std::move(board);
    manager->gameController = Ref<GameControllerBase>(mode);
    // A test that changes the start-up waits for its end itself.
    if (beforeStart) {
        beforeStart(*manager);
        FrameLoop::RunFrame(Frame);
        return;
    }
    // At most ten frames, a sixth of a second; a manager that has already started gets none.
    for (int i = 0; i < 10 && !manager->IsInitialized(); ++i) FrameLoop::RunFrame(Frame);
    ASSERT_TRUE(manager->IsInitialized());
}

void TableTest::Run(float seconds) {
    // Rounds to the nearest whole frame, so 0.3 s is 18 frames even if the division lands a hair
    // below 18.
    Frames(static_cast<int>(std::lround(seconds / Frame)));
}

void TableTest::Frames(int count) {
    FrameLoop::RunFrames(count, Frame);
}

void TableTest::MoveTo(Vec2 pixel) {
    engine::input::InputSystem::Main().MouseMoved(pixel, pixel - mouse);
    mouse = pixel;
}

void TableTest::Press() {
    engine::input::InputSystem::Main().MouseButtonChanged(engine::input::MouseButton::Left, true);
    Frames(1);
}

void TableTest::Release() {
    engine::input::InputSystem::Main().MouseButtonChanged(engine::input::MouseButton::Left, false);
    Frames(1);
}

void TableTest::Drag(Vec2 from, Vec2 to, float seconds) {
    MoveTo(from);
    Press();
    // At least one step, so a very short drag neither divides by zero nor skips the move to the
    // end.
    const int steps = std::max(1, static_cast<int>(seconds / Frame));
    for (int i = 1; i <= steps; ++i) {
        // The position is worked out from the start each time, so errors don't add up, and the
        // last fraction is exactly 1.
        MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Frames(1);
    }
    Release();
}

void TableTest::Click(Vec2 at) {
    // Moving runs no frame of its own, so the press is handled with the mouse already at the new
    // spot.
    MoveTo(at);
    Press();
    Release();
}

Vec2 TableTest::OnScreen(Vec3 world) const {
    Camera* camera = Camera::Main();
    // Without a main camera this gives the bottom left corner.
    return camera ? Vec2(camera->WorldToScreenPoint(world)) : Vec2(0.0f);
}

Vec3 TableTest::WorldOf(const char* path) const {
    Object* object = World::Find(path);
    // NaN equals nothing, itself included, so a missing object can't pass for one at the origin.
    return object ? object->GetTransform().Position() : Vec3(NAN);
}

std::vector<Meat*> TableTest::Pieces() const {
    std::vector<Meat*> live;
    // Pieces already marked for destruction can still be found, so they are left out of the count.
    for (Meat* meat : World::FindAll<Meat>())
        if (!meat->GetObject().IsBeingDestroyed()) live.push_back(meat);
    return live;
}

int TableTest::LookOf(const Meat& meat, Meat::Side side) const {
    const MeshRenderer* renderer = meat.SurfaceRenderer();
    // The slots run against the sides: A is drawn by material 1 and B by material 0.
    const size_t slot = side == Meat::Side::A ? 1 : 0;
    if (!renderer || renderer->materials.size() <= slot || !renderer->materials[slot]) return -1;
    const auto texture = renderer->materials[slot]->MainTexture();
    // Compares textures, not materials, and the first level with a match wins.
    for (size_t level = 0; level < meat.materials.size(); ++level)
        if (meat.materials[level]->MainTexture() == texture) return static_cast<int>(level);
    return -1;
}

}  // namespace qz::testing
