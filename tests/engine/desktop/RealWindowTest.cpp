#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "engine/desktop/DesktopPlatform.h"
#include "tests/engine/desktop/TestDisplay.h"

namespace qz::engine::desktop {
namespace {

using input::InputSystem;
using input::Key;
using input::MouseButton;

// A real window on a private X server, driven by the X server's own test input as a player would.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.Started()) GTEST_SKIP() << "no X server for window tests: " << x.Error();
        platform.emplace(DesktopOptions{.title = title, .size = {640, 480}}, input);
    }

    // Runs frames until the condition holds or five seconds have passed; draws each frame.
    bool FramesUntil(const std::function<bool()>& condition) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            EXPECT_TRUE(platform->PumpEvents());
            input.BeginFrame();
            Draw();
            platform->Present();
            if (condition()) return true;
        }
        return false;
    }

    // Grey, and a green square under the pointer: shows that pixels and pointer agree.
    void Draw() {
        if (!platform->ShouldDraw()) return;
        IVec2 size = platform->DrawableSize();
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.25f, 0.25f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Vec2 p = input.GetMouse().position;
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(p.x) - 8, int(p.y) - 8, 17, 17);
        glClearColor(0.1f, 0.9f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // A few frames for the window system to map and focus the window.
    void SettleFrames() {
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(platform->PumpEvents());
            input.BeginFrame();
            Draw();
            platform->Present();
        }
    }

    int Xdotool(std::vector<std::string> commands) {
        std::vector<std::string> arguments{"xdotool", "search", "--sync", "--name", title};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        return testing::RunProgram(arguments);
    }

    testing::XvfbDisplay x{{1024, 768}};
    std::string title = "Window test " + std::to_string(getpid());
    InputSystem input;
    std::optional<DesktopPlatform> platform;
};

TEST_F(RealWindow, PointerKeysTextAndResize) {
    ASSERT_TRUE(platform->HasOpenGL());
    EXPECT_EQ(platform->VideoDriver(), "x11");
    EXPECT_EQ(platform->WindowSize(), IVec2(640, 480));
    SettleFrames();

    // A click as quick as a machine can make it still reads as one press and one release.
    ASSERT_EQ(
        Xdotool({"windowfocus", "--sync", "%1", "mousemove", "--window", "%1", "100", "50", "click", "1"}),
        0);
    int presses = 0, releases = 0;
    EXPECT_TRUE(FramesUntil([&] {
        presses += input.GetMouse().Button(MouseButton::Left).WasPressedThisFrame();
        releases += input.GetMouse().Button(MouseButton::Left).WasReleasedThisFrame();
        return releases > 0;
    }));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(input.GetMouse().position, Vec2(100, 480 - 1 - 50));  // from the bottom left
    EXPECT_TRUE(input.HasFocus());

    input.StartTextInput({{10, 10}, {200, 20}});
    FramesUntil([] { return true; });
    ASSERT_EQ(Xdotool({"type", "--delay", "20", "hi!"}), 0);
    std::string typed;
    EXPECT_TRUE(FramesUntil([&] {
        typed += input.TextThisFrame();
        return typed.size() >= 3;
    }));
    EXPECT_EQ(typed, "hi!");
    input.StopTextInput();

    ASSERT_EQ(Xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return input.GetKeyboard().Get(Key::Escape).WasPressedThisFrame(); }));

    ASSERT_EQ(Xdotool({"windowsize", "%1", "800", "600"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return platform->DrawableSize() == IVec2(800, 600); }));
    EXPECT_EQ(platform->WindowSize(), IVec2(800, 600));

    ASSERT_EQ(Xdotool({"mousemove", "--window", "%1", "700", "100"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return input.GetMouse().position == Vec2(700, 600 - 1 - 100); }));

    if (const char* shot = std::getenv("WINDOW_TEST_SCREENSHOT")) EXPECT_TRUE(x.Capture(shot));

    // Locked, the pointer stays put and hidden but its movement still comes through.
    input.SetPointerLocked(true);
    FramesUntil([] { return true; });
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ASSERT_EQ(Xdotool({"mousemove_relative", "--", "30", "-20"}), 0);
    Vec2 moved{0, 0};
    EXPECT_TRUE(FramesUntil([&] {
        moved += input.GetMouse().delta;
        return moved.x >= 30;
    }));
    EXPECT_GT(moved.y, 0.0f);  // up the screen is +y
    input.SetPointerLocked(false);
    FramesUntil([] { return true; });
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    platform->SetClipboardText("焼き 123");
    EXPECT_EQ(platform->ClipboardText(), "焼き 123");
}

// Japanese typed through a real input method: the composition shows while it is being typed and
// converted, and the chosen text arrives once it is committed.
class InputMethodWindow : public RealWindow {
protected:
    void SetUp() override {
        if (!x.Started()) GTEST_SKIP() << "no X server for window tests: " << x.Error();
        method.emplace(x);
        if (!method->Started()) GTEST_SKIP() << "no input method: " << method->Error();
        RealWindow::SetUp();
    }
    std::optional<testing::InputMethod> method;
};

TEST_F(InputMethodWindow, JapaneseTextEntry) {
    input.StartTextInput({{20, 400}, {300, 30}});
    SettleFrames();
    ASSERT_EQ(Xdotool({"windowfocus", "--sync", "%1", "key", "ctrl+j", "type", "--delay", "60", "nihon"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return input.CurrentComposition().text == "にほn"; }))
        << "last composition: '" << input.CurrentComposition().text << "'";
    EXPECT_EQ(input.CurrentComposition().cursor, 3);
    EXPECT_EQ(input.TextThisFrame(), "");  // nothing is committed while composing

    ASSERT_EQ(Xdotool({"key", "space"}), 0);  // convert
    EXPECT_TRUE(FramesUntil([&] {
        return !input.CurrentComposition().text.empty() &&
               input.CurrentComposition().text.find("に") == std::string::npos;
    }));
    std::string converted = input.CurrentComposition().text;

    ASSERT_EQ(Xdotool({"key", "Return"}), 0);  // commit
    std::string committed;
    EXPECT_TRUE(FramesUntil([&] {
        committed += input.TextThisFrame();
        return !committed.empty();
    }));
    EXPECT_EQ(committed, converted);
    EXPECT_GT(committed.size(), 3u);  // kanji, not the letters typed
    EXPECT_EQ(input.CurrentComposition().text, "");
}

TEST_F(RealWindow, FullScreenOnF11AndBack) {
    SettleFrames();
    ASSERT_EQ(Xdotool({"windowfocus", "--sync", "%1", "key", "F11"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return platform->IsFullscreen(); }));
    // The window's own key does not reach the game.
    EXPECT_FALSE(input.GetKeyboard().Get(Key::F11).IsPressed());
    ASSERT_EQ(Xdotool({"key", "alt+Return"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return !platform->IsFullscreen(); }));
    EXPECT_FALSE(input.GetKeyboard().Get(Key::Enter).IsPressed());
}

TEST_F(RealWindow, HiddenItStopsDrawingAndGoesOnStepping) {
    SettleFrames();
    EXPECT_TRUE(platform->ShouldDraw());
    // What minimising does without a window manager: the window leaves the screen.
    ASSERT_EQ(Xdotool({"windowunmap", "--sync", "%1"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return !platform->ShouldDraw(); }));
    uint64_t before = input.Frame();
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        EXPECT_TRUE(platform->PumpEvents());
        input.BeginFrame();
        Draw();  // asks ShouldDraw, so draws nothing
        platform->Present();
    }
    EXPECT_GE(input.Frame() - before, 6u);  // frames go on, at a steady pace
    EXPECT_LE(input.Frame() - before, 15u);
    ASSERT_EQ(Xdotool({"windowmap", "--sync", "%1"}), 0);
    EXPECT_TRUE(FramesUntil([&] { return platform->ShouldDraw(); }));
}

TEST_F(RealWindow, ClosingTheWindowEndsTheLoop) {
    SettleFrames();
    ASSERT_TRUE(x.RequestClose(title));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < end) running = platform->PumpEvents();
    EXPECT_FALSE(running);
}

}  // namespace
}  // namespace qz::engine::desktop

namespace qz::engine::desktop {
namespace {

TEST(NoOpenGl33, ItSaysSoAndDoesNotStart) {
    testing::XvfbDisplay x;
    if (!x.Started()) GTEST_SKIP() << x.Error();
    // The driver then offers no 3.3 core context, as an old machine would.
    testing::ScopedEnv old("MESA_GL_VERSION_OVERRIDE", "3.0");
    InputSystem input;
    try {
        DesktopPlatform platform({.visible = false}, input);
        FAIL() << "started with " << platform.RendererName();
    } catch (const DesktopError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("needs OpenGL 3.3"));
    }
}

}  // namespace
}  // namespace qz::engine::desktop
