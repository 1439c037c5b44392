/*
 * Exercises the desktop platform on SDL's offscreen and dummy drivers: start-up errors, drawing,
 * quitting, pacing, text input, keys, pads and the pointer. The tests put events into SDL's queue
 * or raise signals, PumpEvents takes them in, and BeginFrame on the input system then shows them
 * as that frame's state. Requests from the game go the other way and also wait for the next
 * PumpEvents. Pixel mapping is checked on its own with plain numbers.
 */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <tuple>

#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/QuitSignals.h"
#include "tests/engine/desktop/TestDisplay.h"

// The window system's libraries (the session bus, the GL drivers they load and unload) keep memory
// until exit on purpose; leak reports from them would drown this program's own.
extern "C" const char* __lsan_default_options() {
    // LeakSanitizer finds this function by its exact C name, which is why it has C linkage and
    // stands outside the namespaces.
    return "detect_leaks=0";
}

namespace qz::engine::desktop {
namespace {

using input::InputSystem;
using ::testing::HasSubstr;
using testing::ScopedEnv;

// Gives the message of the error that stopped the platform from starting, or an empty string if it
// started. A platform that did start is closed again before the return.
std::string StartError(const DesktopOptions& options = {}) {
    InputSystem input;
    try {
        DesktopPlatform platform(options, input);
    } catch (const DesktopError& e) {
        return e.what();
    }
    return "";
}

TEST(DesktopStart, WithoutADisplayItSaysSoAndFails) {
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
    {
        ScopedEnv display("DISPLAY", std::nullopt);
        std::string error = StartError();
        EXPECT_THAT(error, HasSubstr("No display"));
        EXPECT_THAT(error, HasSubstr("SDL_VIDEODRIVER=offscreen"));
    }
    {
        // A display that is named but not there must not fall back to drawing offscreen unseen.
        ScopedEnv display("DISPLAY", ":251");
        EXPECT_NE(StartError(), "");
    }
}

// The offscreen driver: a window and an OpenGL context with no display at all.
class Offscreen : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so both variables are set before the
    // platform starts SDL, which reads them then.
    ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnv display{"DISPLAY", std::nullopt};
    InputSystem input;
    DesktopPlatform platform{{.size = {320, 200}, .visible = false}, input};

    // Raised signals are remembered for the whole process, so each test drops its own before the
    // next begins.
    void TearDown() override { QuitSignals::Clear(); }

    // Queues a window event for the window whose OpenGL context is current. Nothing changes until
    // the next PumpEvents.
    void Push(Uint8 windowEvent) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = windowEvent;
        event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&event);
    }
};

TEST_F(Offscreen, DrawsIntoAnOpenGl33Context) {
    ASSERT_TRUE(platform.HasOpenGL());
    EXPECT_EQ(platform.VideoDriver(), "offscreen");
    // epoxy gives ten times the major version plus the minor, so 33 is OpenGL 3.3.
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_EQ(platform.DrawableSize(), IVec2(320, 200));
    EXPECT_FALSE(platform.VSyncActive());  // nothing waits for an unseen surface: the limiter paces
    EXPECT_TRUE(platform.ShouldDraw());

    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4]{};
    // Read before Present, because a swap leaves the back buffer's contents undefined.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 times 255 is 127.5, which a driver may round either way.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_TRUE(platform.PumpEvents());
    platform.Present();
}

TEST_F(Offscreen, SigtermAndClosingTheWindowEndTheLoop) {
    EXPECT_TRUE(platform.PumpEvents());
    std::raise(SIGTERM);
    EXPECT_FALSE(platform.PumpEvents());
    // A noted signal keeps PumpEvents false until it is cleared, so SIGINT can only be tested
    // after SIGTERM has been dropped.
    QuitSignals::Clear();
    EXPECT_TRUE(platform.PumpEvents());
    std::raise(SIGINT);
    EXPECT_FALSE(platform.PumpEvents());
    QuitSignals::Clear();

    Push(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(platform.PumpEvents());
}

TEST(DesktopQuit, ASecondSignalEndsAHungShutdown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell failures apart: 3 means the first SIGTERM did not stop the loop, 4 means
    // the second one did not kill the process. Only death by the signal itself passes.
    EXPECT_EXIT(
        {
            ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
            InputSystem input;
            DesktopPlatform platform({.visible = false}, input);
            std::raise(SIGTERM);
            if (platform.PumpEvents()) std::exit(3);
            std::raise(SIGTERM);  // the shutdown hangs and the player asks again
            std::exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(Offscreen, MinimisedItSkipsDrawingButKeepsAPace) {
    Push(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(platform.PumpEvents());
    EXPECT_TRUE(platform.IsMinimised());
    EXPECT_FALSE(platform.ShouldDraw());

    // The loop goes on at about 60 frames a second rather than spinning.
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(250)) {
        EXPECT_TRUE(platform.PumpEvents());
        platform.Present();
        ++frames;
    }
    // 250 ms at 60 frames a second is 15 frames; the bounds allow for a slow machine below and a
    // little jitter above.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 18);

    Push(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(platform.PumpEvents());
    EXPECT_TRUE(platform.ShouldDraw());
}

TEST_F(Offscreen, InputMethodTextAndComposition) {
    input.StartTextInput({{20, 30}, {200, 24}});
    // StartTextInput only records the wish; PumpEvents passes it on to SDL.
    platform.PumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    editing.edit.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    std::strcpy(editing.edit.text, "にほん");
    // The three characters take nine bytes in UTF-8, so a cursor of 3 after them counts characters
    // and not bytes.
    editing.edit.start = 3;
    SDL_PushEvent(&editing);
    platform.PumpEvents();
    // PumpEvents collects and BeginFrame publishes, so the text can be read only after both.
    input.BeginFrame();
    EXPECT_EQ(input.CurrentComposition().text, "にほん");
    EXPECT_EQ(input.CurrentComposition().cursor, 3);

    SDL_Event committed{};
    committed.type = SDL_TEXTINPUT;
    committed.text.windowID = editing.edit.windowID;
    std::strcpy(committed.text.text, "日本");
    SDL_PushEvent(&committed);
    platform.PumpEvents();
    input.BeginFrame();
    EXPECT_EQ(input.TextThisFrame(), "日本");
    // The commit alone ends the composition; no empty editing event was sent.
    EXPECT_EQ(input.CurrentComposition().text, "");

    input.StopTextInput();
    platform.PumpEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Held, Backspace goes on erasing as the system repeats it; a held Escape is still one press.
TEST_F(Offscreen, TheErasingKeysRepeatWhileHeldAndNoOtherKeyDoes) {
    // The key events below are pushed by hand, so the keyboard is announced by hand as well.
    input.DeviceConnected(input::Device::Keyboard, true);
    auto push = [](SDL_Scancode code, bool repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        event.key.keysym.scancode = code;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    };
    // The presses the next two frames show, one frame at a time.
    auto pressesOver = [&](input::Key key, int frames) {
        int presses = 0;
        for (int i = 0; i < frames; ++i) {
            input.BeginFrame();
            presses += input.GetKeyboard().Get(key).WasPressedThisFrame() ? 1 : 0;
        }
        return presses;
    };
    for (auto [code, key, repeats] : {std::tuple{SDL_SCANCODE_BACKSPACE, input::Key::Backspace, true},
                                      std::tuple{SDL_SCANCODE_DELETE, input::Key::Delete, true},
                                      std::tuple{SDL_SCANCODE_ESCAPE, input::Key::Escape, false}}) {
        SCOPED_TRACE(static_cast<int>(key));
        push(code, false);
        platform.PumpEvents();
        EXPECT_EQ(pressesOver(key, 1), 1);
        for (int i = 0; i < 3; ++i) {
            push(code, true);
            platform.PumpEvents();
            // Each repeat is watched for two frames and must give one press in total, not one per
            // frame, for the erasing keys and none for Escape. The key must still read as held
            // afterwards.
            EXPECT_EQ(pressesOver(key, 2), repeats ? 1 : 0);
            EXPECT_TRUE(input.GetKeyboard().Get(key).IsPressed()) << "still held";
        }
    }
}

TEST_F(Offscreen, APadPluggedInDuringPlay) {
    auto frame = [&] {
        platform.PumpEvents();
        input.BeginFrame();
    };
    frame();
    EXPECT_EQ(input.CurrentGamepad(), nullptr);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x054c;  // a DualShock 4
    desc.product_id = 0x09cc;
    desc.name = "Test pad";
    // Gives the new device's index, or a negative number on failure. The index is needed for
    // opening and for detaching; the opened joystick is the handle the test moves buttons and axes
    // through.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);

    // Two frames leave time for the attachment to arrive as an event and then to show in the input
    // state.
    frame();
    frame();
    const input::Gamepad* pad = input.CurrentGamepad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->family, input::GamepadFamily::DualShock);
    EXPECT_EQ(input::FaceButtonLabel(pad->family, input::GamepadButton::South), "Cross");

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL's stick axis grows downwards, so its lowest value is fully up, which the engine reports
    // as y = +1.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    frame();

    // Looked up again after the frame instead of relying on the earlier pointer.
    pad = input.CurrentGamepad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->Button(input::GamepadButton::South).WasPressedThisFrame());
    EXPECT_NEAR(pad->LeftStick().y, 1.0f, 1e-4f);
    EXPECT_TRUE(pad->Button(input::GamepadButton::RightTrigger).IsPressed());

    // The test closes its own handle before it detaches the device, then allows two frames for the
    // removal to come through.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    frame();
    frame();
    EXPECT_EQ(input.CurrentGamepad(), nullptr);
}

TEST_F(Offscreen, PointerRequestsReachTheWindowSystem) {
    input.SetPointerVisible(false);
    // The cursor changes at the pump, not at the request, so each request is followed by one.
    platform.PumpEvents();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    input.SetPointerVisible(true);
    platform.PumpEvents();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(PixelMapping, WindowPointsBecomePixelsFromTheBottomLeft) {
    PixelMapping plain{{800, 600}, {800, 600}};
    // Rows run from 0 to 599 and are counted from the bottom, so the top point becomes 600 - 1 - 0
    // = 599.
    EXPECT_EQ(plain.ToPixels({0, 0}), Vec2(0, 599));
    EXPECT_EQ(plain.ToPixels({799, 599}), Vec2(799, 0));
    // A movement has no origin: only its y sign flips, without the height being added.
    EXPECT_EQ(plain.MovementToPixels({3, 4}), Vec2(3, -4));

    PixelMapping hiDpi{{800, 600}, {1600, 1200}};
    EXPECT_EQ(hiDpi.Scale(), Vec2(2, 2));
    // Scaled by 2, x is 200, and the top row of 1200 is 1199.
    EXPECT_EQ(hiDpi.ToPixels({100, 0}), Vec2(200, 1199));
    EXPECT_EQ(hiDpi.MovementToPixels({1, 1}), Vec2(2, -2));
    // An area 40 pixels high whose bottom edge is at pixel 1000 has its top at point 80.
    EXPECT_EQ(hiDpi.ToWindowPoint({200, 1000}, 40), Vec2(100, 80));

    PixelMapping empty{{0, 0}, {0, 0}};  // a minimised window
    // A size of zero must give a scale of 1 and not divide zero by zero.
    EXPECT_EQ(empty.Scale(), Vec2(1, 1));
}

}  // namespace
}  // namespace qz::engine::desktop

namespace qz::engine::desktop {
namespace {

// The dummy driver has no OpenGL. The platform must start all the same, report that there is
// nothing to draw with, and keep a pace of its own.
TEST(ChosenDriver, WithoutOpenGlTheGameRunsWithoutDrawing) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ScopedEnv display("DISPLAY", std::nullopt);
    InputSystem input;
    DesktopPlatform platform({.visible = false}, input);
    EXPECT_FALSE(platform.HasOpenGL());
    EXPECT_FALSE(platform.ShouldDraw());
    EXPECT_EQ(platform.RendererName(), "");
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(platform.PumpEvents());
        platform.Present();
    }
    // Six frames at about 60 a second take some 100 ms, or 83 ms if the first does not wait; 70
    // stays below both.
    EXPECT_GT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(70));  // paced, not spinning
}

}  // namespace
}  // namespace qz::engine::desktop
