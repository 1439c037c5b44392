// korvamel: the game. Opens its window, builds the renderer and the scenes, and runs the frame loop
// until the player closes the window or the system asks it to end.
#include <chrono>
#include <cstdio>

#include "apps/game/GameOptions.h"
#include "content/Scenes.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace {

using namespace qz;
using namespace qz::engine;

int Run(const apps::GameOptions& options) {
    Log::SetFilter(options.verbose ? LogLevel::Info : LogLevel::Warning);
    RegisterRenderAssetLoaders();

    input::InputSystem& input = input::InputSystem::Main();
    desktop::DesktopOptions window;
    window.title = "Korvamel";
    window.size = options.size;
    window.fullscreen = options.fullscreen;
    desktop::DesktopPlatform platform(window, input);

    ShaderLibrary shaders(Assets::Root() / "shaders");
    FrameRenderer renderer(shaders);
    if (platform.HasOpenGL()) {
        GraphicsDevice::ContextCreated();
        renderer.Precompile();
        RenderSystem::Install(&renderer);
    }
    FrameLoop::AddHook(FrameLoop::Phase::Input, [&input] { input.BeginFrame(); }, -1000);

    content::RegisterScenes();
    SceneManager::Load("GameFree");

    auto last = std::chrono::steady_clock::now();
    while (platform.PumpEvents()) {
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        IVec2 drawable = platform.DrawableSize();
        RenderTarget::SetScreen(0, drawable);
        Canvas::SetScreenSize(Vec2(drawable));
        RenderSystem::SetPaused(!platform.ShouldDraw());
        FrameLoop::RunFrame(seconds);
        platform.Present();
    }
    FrameLoop::Shutdown();
    RenderSystem::Install(nullptr);
    if (platform.HasOpenGL()) GraphicsDevice::ContextLost();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    apps::GameOptions options;
    if (std::optional<int> status = apps::ParseOptions(argc, argv, options)) return *status;
    try {
        return Run(options);
    } catch (const desktop::DesktopError& error) {
        std::fprintf(stderr, "korvamel: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvamel: %s\n", error.what());
        return 1;
    }
}
