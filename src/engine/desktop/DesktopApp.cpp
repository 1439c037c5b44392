/*
 * Drives the frame loop from a window: each pass pumps events, runs one frame with the measured
 * time and presents it. The platform outlives FrameLoop::Shutdown, so the window is still open
 * while the loop shuts down.
 */
#include "engine/desktop/DesktopApp.h"

#include <chrono>
#include <optional>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace qz::engine::desktop {

int RunDesktopApp(const DesktopOptions& options, const DesktopAppHooks& hooks) {
    input::InputSystem& input = input::InputSystem::Main();
    std::optional<DesktopPlatform> platform;
    try {
        platform.emplace(options, input);
    } catch (const DesktopError& e) {
        Log::Error("{}", e.what());
        return 1;
    }
    if (hooks.started) hooks.started(*platform);

    using Clock = std::chrono::steady_clock;
    // Taken after the started hook, so the time spent loading there does not count towards the
    // first frame.
    auto last = Clock::now();
    while (platform->PumpEvents()) {
        auto now = Clock::now();
        FrameLoop::RunFrame(std::chrono::duration<double>(now - last).count());
        last = now;
        platform->Present();
    }
    Log::Info("Closing");
    if (hooks.quitting) hooks.quitting(*platform);
    FrameLoop::Shutdown();
    return 0;
}

}  // namespace qz::engine::desktop
