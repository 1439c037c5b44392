/*
 * Runs the whole desktop app, once without a display and otherwise on SDL's offscreen driver, and
 * checks its exit status, frame count and clock. RunOffscreen hangs a step hook on the frame loop
 * when the app reports it has started, and the test's callback ends the run from inside a chosen
 * frame. What the hooks saw comes back in an AppRun.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "engine/desktop/DesktopApp.h"
#include "engine/desktop/QuitSignals.h"
#include "engine/scene/Scene.h"
#include "tests/engine/desktop/TestDisplay.h"

namespace qz::engine::desktop {
namespace {

using testing::ScopedEnv;

TEST(DesktopApp, WithoutADisplayItSaysSoAndExitsWithAnError) {
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, so the child does not inherit a half-copied set of threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScopedEnv display("DISPLAY", std::nullopt);
            ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
            ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
            std::exit(RunDesktopApp({}, {}));
        },
        ::testing::ExitedWithCode(1), "No display to open a window on");
}

// Runs the app offscreen; `frame` is called from a step of every frame with the frame's number.
struct AppRun {
    // Stays at -1 until RunDesktopApp has returned.
    int status = -1;
    int frames = 0;
    bool started = false, quitting = false;
    double gameSeconds = 0;
};

AppRun RunOffscreen(std::function<void(DesktopPlatform&, int)> frame) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    AppRun run;
    int hook = 0;
    DesktopAppHooks hooks;
    hooks.started = [&](DesktopPlatform& platform) {
        run.started = true;
        hook = FrameLoop::AddHook(FrameLoop::Phase::Step,
                                  [&run, &platform, frame] { frame(platform, ++run.frames); });
    };
    hooks.quitting = [&](DesktopPlatform&) {
        run.quitting = true;
        run.gameSeconds = Time::UnscaledSinceStart();
    };
    run.status = RunDesktopApp({.size = {320, 180}, .frameRateLimit = 100, .visible = false}, hooks);
    // The hook refers to the local run and to the platform, so it must not outlive this call.
    FrameLoop::RemoveHook(hook);
    // A caught SIGTERM stays noted for the whole process and would end the next run at once.
    QuitSignals::Clear();
    return run;
}

TEST(DesktopApp, RunsFramesOnTheRealClockUntilAskedToStop) {
    auto begin = std::chrono::steady_clock::now();
    AppRun run = RunOffscreen([](DesktopPlatform& platform, int frame) {
        if (frame == 20) platform.RequestQuit();
    });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.quitting);
    EXPECT_EQ(run.frames, 20);
    // Paced at 100 frames a second, and the game's clock follows the real one.
    EXPECT_GT(seconds, 0.15);
    // 20 frames of 10 ms take about 0.2 s; 0.15 leaves room for an uneven start.
    EXPECT_GT(run.gameSeconds, 0.15);
    EXPECT_LE(run.gameSeconds, seconds);
}

TEST(DesktopApp, SigtermEndsItCleanly) {
    AppRun run = RunOffscreen([](DesktopPlatform&, int frame) {
        if (frame == 5) std::raise(SIGTERM);
    });
    EXPECT_EQ(run.status, 0);
    // The signal is raised inside frame 5, and the count shows that no sixth frame began.
    EXPECT_EQ(run.frames, 5);
    EXPECT_TRUE(run.quitting);
}

}  // namespace
}  // namespace qz::engine::desktop
