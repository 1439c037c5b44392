// Runs the game in a desktop window on the real clock: opens the window, then each frame reads the
// machine's input, runs one frame of the frame loop and shows it, until the window is closed or the
// process is asked to end. What is drawn is up to the frame loop's render hooks, which the caller adds
// in `started` (they should draw only while the platform's ShouldDraw holds).
#pragma once

#include <functional>

#include "engine/desktop/DesktopPlatform.h"

namespace qz::engine::desktop {

struct DesktopAppHooks {
    // The window is open; the first frame has not run.
    std::function<void(DesktopPlatform&)> started;
    // The last frame has run and the window is still open; the frame loop shuts down after this.
    std::function<void(DesktopPlatform&)> quitting;
};

// Returns the process's exit status: 0 after a normal end, 1 when the window could not be opened (the
// reason is on standard error and in the log).
int RunDesktopApp(const DesktopOptions& options, const DesktopAppHooks& hooks);

}  // namespace qz::engine::desktop
