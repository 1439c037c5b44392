#include "apps/game/GameSetup.h"

#include <malloc.h>

#include "backend/WorldMeatCounter.h"
#include "content/Scenes.h"
#include "content/table/TableFlat.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlOutput.h"
#include "engine/core/Assets.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/ui/AspectCamera.h"
#include "foundation/ui/AtlasManager.h"
#include "foundation/ui/Billboard.h"
#include "foundation/ui/UIMenuBase.h"
#include "match/meat/Meat.h"
#include "shell/app/SystemManager.h"

namespace qz::apps {

using namespace engine;

void RegisterGame() {
    static bool done = false;
    if (done) return;
    done = true;
    // Pictures, meshes and the software renderer's buffers come and go with the scenes, a few hundred
    // KiB to tens of MiB each. Left to itself the allocator soon keeps such blocks in its heap once freed
    // (it raises its own threshold), and a scene change then leaves the process some 100 MiB larger;
    // mapped on their own, they go back to the system when they are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    RegisterRenderAssetLoaders();
    RegisterAudioAssetLoaders();
    engine::input::InputSystem::Main();  // steps itself in the frame loop from its first use
    content::RegisterScenes();
    // A mouse over a canvas that hangs in the room is aimed along the main camera's ray.
    EventSystem::SetScreenToRay([](Vec2 pixel) -> std::optional<Ray> {
        Camera* camera = Camera::Main();
        if (!camera) return std::nullopt;
        return camera->ScreenPointToRay(pixel);
    });
}

void RunStartupHooks() {
    // The last game's start-up, its manager's template, its login and its cached counts are not this one's.
    SystemManager::ResetForTests();
    WorldMeatCounter::ResetForTests();
    content::SetTableAddOn(nullptr);  // flat tables, unless this game starts in a headset
    GameDeltaTime::ResetPause();
    Meat::ResetPanSnapDurationOverride();
    core::UIMenuBase::ClearMenuStack();
    core::AspectCamera::ClearBackgroundCameraCache();
    core::Billboard::ClearCameraCache();
    core::AtlasManager::Clear();
}

GameRenderer::GameRenderer(bool hasContext) : hasContext(hasContext) {
    if (!hasContext) return;
    // A desktop window makes its context without telling the renderer; a headless one has told it.
    announced = !GraphicsDevice::HasContext();
    if (announced) GraphicsDevice::ContextCreated();
    shaders = std::make_unique<ShaderLibrary>(Assets::Root() / "shaders");
    renderer = std::make_unique<FrameRenderer>(*shaders);
    RenderSystem::Install(renderer.get());
    // Shaders compile a few a frame from the start, so that no later frame stalls on its first use.
    renderer->QueuePrecompile();
    FrameRenderer* r = renderer.get();
    precompileHook = FrameLoop::AddHook(FrameLoop::Phase::EndOfFrame, [r] { r->PrecompileStep(4.0); });
}

GameRenderer::~GameRenderer() {
    if (!hasContext) return;
    FrameLoop::RemoveHook(precompileHook);
    RenderSystem::Install(nullptr);
    renderer.reset();
    shaders.reset();
    if (announced) GraphicsDevice::ContextLost();
}

GameSound::GameSound() {
    AudioSystem::Shared().SetOutput(OpenAlOutput::OpenDefault());
}

GameSound::~GameSound() {
    AudioSystem::Shared().SetOutput(nullptr);
}

std::string FirstScene() {
    return "Logo";
}

}  // namespace qz::apps
