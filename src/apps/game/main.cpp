// korvamel: the game. Opens its window, builds the renderer and the scenes, and runs the frame loop
// until the player closes the window or the system asks it to end.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "apps/game/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/OpenXrDriver.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFailure.h"
#include "engine/ui/Canvas.h"
#include "engine/xr/SimulatorDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "shell/menus/Settings.h"
#include "shell/title/Title.h"
#include "vr/hands/interaction/VRHandRig.h"

namespace {

using namespace qz;
using namespace qz::engine;

// The headset for --vr; without one the game ends with the reason and names the way to play without it.
void OpenHeadset(desktop::DesktopPlatform& platform) {
    try {
        xr::XrSystem::SetDriver(desktop::OpenXrDriver::Open("Korvamel"));
    } catch (const desktop::DesktopError& e) {
        throw desktop::DesktopError(
            std::string(e.what()) +
            ".\n--vr-sim plays the headset game in a window with mouse and keyboard.");
    }
    // The headset's frame wait paces the loop; the window's refresh must not hold it back.
    platform.SetVSync(false);
    platform.SetFrameRateLimit(240);
}

// The headset in a window: the pointer carries the tools' tips, which rest on the table top, on what
// stands on it for meat to lie on and on pieces lying on a dish, wherever the pointer meets them, and
// reach a little past it: the grate lies a few centimetres under the table's top. A piece in hand is
// no surface: the tips would chase it toward the eyes.
void OpenSimulator() {
    auto simulator = std::make_unique<xr::SimulatorDriver>();
    simulator->toolReach = vr::VRHandRig::ToolTip.z;
    simulator->surfaceDepth = -Meat::PAN_Y;
    simulator->surfaceDistance = [](Vec3 origin, Vec3 direction, float maxDistance) {
        const xr::XrRig* rig = xr::XrRig::Current();
        if (!rig) return INFINITY;
        const Transform& tracking = rig->GetTransform();
        const uint32_t surfaces = Physics::LayerBit(TableLayers::Table) |
                                  Physics::LayerBit(TableLayers::VRSupports) |
                                  Physics::LayerBit(TableLayers::Meat);
        std::array<RaycastHit, 16> hits;
        const int count =
            Physics::RaycastAll(Ray(tracking.TransformPoint(origin), tracking.TransformDirection(direction)),
                                hits, maxDistance, surfaces, TriggerQuery::Ignore);
        float nearest = INFINITY;
        for (int i = 0; i < count; ++i) {
            const Collider* collider = hits[static_cast<size_t>(i)].collider.Get();
            if (!collider) continue;
            if (const Meat* meat = collider->GetObject().GetComponentInParent<Meat>())
                if (meat->MoveStateValue() == static_cast<int>(MoveState::MoveStart)) continue;
            nearest = std::min(nearest, hits[static_cast<size_t>(i)].distance);
        }
        return nearest;
    };
    xr::XrSystem::SetDriver(std::move(simulator));
}

// The game's icon on its window; a window without one is no reason to stop.
void SetWindowIcon(desktop::DesktopPlatform& platform) {
    std::shared_ptr<Texture> icon;
    try {
        icon = LoadTextureNow("logo/icon.png");
    } catch (const std::exception& error) {
        Log::Warning("[Game] {}", error.what());
        return;
    }
    const size_t row = static_cast<size_t>(icon->Width()) * 4;
    std::span<const uint8_t> pixels = icon->Pixels();
    if (pixels.size() != row * static_cast<size_t>(icon->Height())) return;
    std::vector<uint8_t> topFirst(pixels.size());
    for (int y = 0; y < icon->Height(); ++y)
        std::copy_n(pixels.data() + row * static_cast<size_t>(icon->Height() - 1 - y), row,
                    topFirst.data() + row * static_cast<size_t>(y));
    platform.SetIcon(icon->Width(), icon->Height(), topFirst);
}

// With --verbose, what a player waits for: the first frame, the end of the start-up, and each change of
// scene, with the time of the frame that built the new scene (from its start to its picture shown).
class WaitLog {
public:
    using Clock = std::chrono::steady_clock;
    explicit WaitLog(Clock::time_point launched) : launched(launched) {}

    void FrameShown(Clock::time_point frameStart) {
        const auto now = Clock::now();
        const double at = std::chrono::duration<double>(now - launched).count();
        if (!shownOnce) Log::Info("[Game] first frame shown after {:.3f} s", at);
        shownOnce = true;
        if (!startedUp && apps::StartupDone()) Log::Info("[Game] start-up done after {:.3f} s", at);
        startedUp = startedUp || apps::StartupDone();
        const std::string& scene = SceneManager::ActiveName();
        if (scene != shownScene)
            Log::Info("[Game] scene {} shown after {:.3f} s; its first frame took {:.1f} ms", scene, at,
                      std::chrono::duration<double, std::milli>(now - frameStart).count());
        shownScene = scene;
    }

private:
    Clock::time_point launched;
    bool shownOnce = false, startedUp = false;
    std::string shownScene;
};

int Run(const apps::GameOptions& options, std::chrono::steady_clock::time_point launched) {
    Log::SetFilter(options.verbose ? LogLevel::Info : LogLevel::Warning);
    apps::RegisterGame();
    apps::RunStartupHooks();
    apps::GameServices services(options);

    input::InputSystem& input = input::InputSystem::Main();
    desktop::DesktopOptions window;
    window.title = "Korvamel";
    window.size = options.size;
    window.fullscreen = options.fullscreen;
    desktop::DesktopPlatform platform(window, input);
    apps::GameRenderer renderer(platform.HasOpenGL());
    apps::GameSound sound;
    if (options.vr) OpenHeadset(platform);
    if (options.vrSim) OpenSimulator();

    apps::StartApplication(options, services, &platform);
    SetWindowIcon(platform);
    Title::quitApplication = [&platform] { platform.RequestQuit(); };
    Settings::isFullScreen = [&platform] { return platform.IsFullscreen(); };
    Settings::setFullScreen = [&platform](bool on) { platform.SetFullscreen(on); };
    SceneManager::Load(apps::FirstScene());
    apps::BeginStartup();
    auto last = std::chrono::steady_clock::now();
    WaitLog waits(launched);
    int status = 0;
    while (platform.PumpEvents() && (!options.vr || xr::XrSystem::IsRunning())) {
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        IVec2 drawable = platform.DrawableSize();
        RenderTarget::SetScreen(0, drawable);
        Canvas::SetScreenSize(Vec2(drawable));
        RenderSystem::SetPaused(!platform.ShouldDraw() && !options.vr);  // the headset sees it anyway
        FrameLoop::RunFrame(seconds);
        platform.Present();
        waits.FrameShown(now);
        // A scene that could not be built leaves the game with nothing to go on with: say which file
        // failed and end, rather than stand there half built.
        if (std::optional<std::string> failure = TakeSceneBuildFailure()) {
            std::fprintf(stderr, "korvamel: %s\n", failure->c_str());
            platform.ShowError(
                "Korvamel", "Korvamel cannot go on: one of its files is missing or damaged.\n\n" + *failure +
                                "\n\nInstalling the game again puts it right.");
            status = 1;
            break;
        }
    }
    apps::FinishApplication();
    xr::XrSystem::SetDriver(nullptr);  // while the window's context still exists
    FrameLoop::Shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    apps::GameOptions options;
    if (std::optional<int> status = apps::ParseOptions(argc, argv, options)) return *status;
    try {
        return Run(options, launched);
    } catch (const desktop::DesktopError& error) {
        std::fprintf(stderr, "korvamel: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvamel: %s\n", error.what());
        return 1;
    }
}
