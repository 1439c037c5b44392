#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/ScreenArea.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace qz::engine {
namespace {

struct State {
    FrameRenderer* renderer = nullptr;
    int hook = 0;
    bool paused = false;
    Frame frame;
    std::vector<std::pair<int, std::function<void(Frame&)>>> contributors;
    int nextContributor = 1;
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::unique_ptr<ShaderLibrary> ownShaders;
    std::unique_ptr<FrameRenderer> ownRenderer;
};

constexpr double PrecompileBudgetMilliseconds = 8.0;  // a frame's share while shaders remain

// Never destroyed: what it holds lives in the window's context, which may be gone at exit. Stop
// releases it while the context is there.
State& S() {
    static State* state = new State;
    return *state;
}

}  // namespace

FrameRenderer& RenderSystem::Start(const std::filesystem::path& shaderFolder) {
    State& s = S();
    Stop();
    if (!GraphicsDevice::HasContext()) GraphicsDevice::ContextCreated();
    if (!std::filesystem::is_directory(shaderFolder)) {
        throw std::runtime_error(fmt::format("the shader folder {} is missing", shaderFolder.string()));
    }
    s.ownShaders = std::make_unique<ShaderLibrary>(shaderFolder);
    s.ownRenderer = std::make_unique<FrameRenderer>(*s.ownShaders);
    // Compiling every program takes seconds on a CPU renderer without a warm cache: a few a frame,
    // behind the splash, and whatever a frame needs sooner when it needs it.
    s.ownRenderer->QueuePrecompile();
    Install(s.ownRenderer.get());
    return *s.ownRenderer;
}

void RenderSystem::Stop() {
    State& s = S();
    if (s.ownRenderer && s.renderer == s.ownRenderer.get()) Install(nullptr);
    s.ownRenderer.reset();
    s.ownShaders.reset();
}

void RenderSystem::SetScreen(uint32_t framebuffer, IVec2 size) {
    RenderTarget::SetScreen(framebuffer, size);
}

void RenderSystem::Install(FrameRenderer* renderer) {
    State& s = S();
    s.renderer = renderer;
    if (renderer && s.hook == 0) {
        s.hook = FrameLoop::AddHook(FrameLoop::Phase::Render, [] { RenderFrame(); });
    } else if (!renderer && s.hook != 0) {
        FrameLoop::RemoveHook(s.hook);
        s.hook = 0;
    }
}

FrameRenderer* RenderSystem::Current() {
    return S().renderer;
}

void RenderSystem::SetPaused(bool paused) {
    S().paused = paused;
}

bool RenderSystem::Paused() {
    return S().paused;
}

int RenderSystem::AddContributor(std::function<void(Frame&)> contributor) {
    State& s = S();
    s.contributors.emplace_back(s.nextContributor, std::move(contributor));
    return s.nextContributor++;
}

void RenderSystem::RemoveContributor(int id) {
    std::erase_if(S().contributors, [id](const auto& entry) { return entry.first == id; });
}

void RenderSystem::CollectScene(Frame& frame, uint32_t layerMask) {
    State& s = S();
    // A copy: a renderer may be enabled or disabled by another's collect.
    s.renderers = Renderer::Live();
    for (Renderer* renderer : s.renderers) {
        const int layer = renderer->GetObject().Layer();
        const bool seen = layer >= 0 && layer < 32 && (layerMask >> layer & 1u);
        if (seen && renderer->Drawing()) renderer->Collect(frame);
    }
    for (const Light* light : Light::Live()) frame.lights.push_back(light->ToItem());
    // Lights that cast the shadow first: the renderer shadows with the first of them.
    for (size_t i = 0, front = 0; i < frame.lights.size(); ++i) {
        if (frame.lights[i].shadows)
            std::rotate(frame.lights.begin() + front++, frame.lights.begin() + i,
                        frame.lights.begin() + i + 1);
    }
    frame.ambient = RenderSettings::ambientLight;
    frame.time = static_cast<float>(Time::SinceStart());
}

void RenderSystem::BuildFrame(Frame& frame) {
    State& s = S();
    frame.Clear();
    s.cameras = Camera::Live();
    // By depth; equals keep the order in which they were enabled.
    for (size_t i = 1; i < s.cameras.size(); ++i) {
        for (size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
            std::swap(s.cameras[j], s.cameras[j - 1]);
    }
    // A screen area of a fixed shape leaves bars beside it, cleared before anything draws.
    if (ScreenArea::LeavesBars(Vec2(RenderTarget::ScreenSize()))) {
        View bars;
        bars.name = "Bars";
        bars.clear = ClearMode::ColorAndDepth;
        bars.clearColor = {0.015f, 0.012f, 0.012f, 1};
        bars.layerMask = 0;
        bars.shadows = false;
        frame.views.push_back(std::move(bars));
    }
    for (const Camera* camera : s.cameras) camera->AddViews(frame.views);
    // Only what some camera can see is collected: skinning and particles cost work to collect.
    uint32_t seen = 0;
    for (const View& view : frame.views) seen |= view.layerMask;
    CollectScene(frame, seen);
    // A contributor may remove itself or another while running.
    auto contributors = s.contributors;
    for (auto& [id, contributor] : contributors) {
        try {
            contributor(frame);
        } catch (const std::exception& error) {
            Log::Error("[RenderSystem] a frame contributor failed: {}", error.what());
        }
    }
}

void RenderSystem::RenderFrame() {
    State& s = S();
    if (s.paused) return;
    ReleaseCarriedTextures();
    BuildFrame(s.frame);
    if (!s.renderer) return;
    s.renderer->PrecompileStep(PrecompileBudgetMilliseconds);
    s.renderer->Render(s.frame);
}

void RenderSystem::RenderCamera(const Camera& camera) {
    State& s = S();
    if (!s.renderer) return;
    Frame frame;
    camera.AddViews(frame.views);
    CollectScene(frame, camera.cullingMask);
    s.renderer->Render(frame);
}

const Frame& RenderSystem::LastFrame() {
    return S().frame;
}

}  // namespace qz::engine
