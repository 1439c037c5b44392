// The game's window on a Linux desktop: an OpenGL 3.3 core context to draw into, the machine's
// keyboard, mouse, touch screen and pads turned into input reports, full screen on F11 or Alt+Enter,
// and a clean way out on closing the window, SIGTERM or SIGINT. The frame loop calls PumpEvents at the
// start of each frame and Present at its end; while the window is minimised it skips drawing but goes
// on stepping, paced by a frame limiter. One exists at a time in a process.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/core/Math.h"
#include "engine/desktop/DesktopError.h"
#include "engine/desktop/FrameLimiter.h"
#include "engine/desktop/PixelMapping.h"
#include "engine/input/InputSystem.h"

struct SDL_Window;
union SDL_Event;

namespace qz::engine::desktop {

struct DesktopOptions {
    std::string title = "Window";
    IVec2 size{1280, 720};  // in window points
    bool fullscreen = false;
    bool vsync = true;
    int frameRateLimit = 0;  // frames per second; 0 leaves the pace to vertical sync
    bool visible = true;
};

class DesktopPlatform {
public:
    // Opens the window and its context, or throws DesktopError with a message for the player. Without
    // a display that fails, unless SDL_VIDEODRIVER names a driver on purpose (offscreen draws with no
    // display at all). With a chosen driver that offers no OpenGL the game runs without drawing.
    DesktopPlatform(const DesktopOptions& options, input::InputSystem& input);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Turns what the machine reported since the last call into input reports and carries out the
    // input system's requests (pointer, text entry). False once the game should end.
    bool PumpEvents();
    // Shows the frame drawn since the last call (nothing while not drawing) and paces the loop.
    void Present();

    // Whether drawing this frame would show: false while minimised or without OpenGL.
    bool ShouldDraw() const;
    bool IsMinimised() const { return minimised; }
    bool HasOpenGL() const { return context != nullptr; }
    IVec2 DrawableSize() const { return mapping.drawableSize; }
    IVec2 WindowSize() const { return mapping.windowSize; }

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void SetVSync(bool on);
    bool VSyncActive() const { return vsyncActive; }
    void SetFrameRateLimit(int framesPerSecond);

    // Ends the game at the next PumpEvents, as closing the window does.
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const;

    // Tells the player of an error that ends the game, in a box of the desktop's own over the window,
    // and waits until it is closed. Offscreen there is no one to tell and it returns at once.
    void ShowError(const std::string& title, const std::string& message);

    std::string ClipboardText() const;
    void SetClipboardText(const std::string& text);

    // "x11", "wayland", "offscreen" and so on, and the OpenGL renderer's name ("" without OpenGL).
    std::string VideoDriver() const;
    std::string RendererName() const;

    // The window's icon from RGBA pixels, rows from the top; ignored when the size does not match.
    void SetIcon(int width, int height, std::span<const uint8_t> topRowFirst);

private:
    struct Native;

    void Translate(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    void UpdateSizes();
    void ApplyInputRequests();
    void UpdatePacing();

    input::InputSystem& input;
    std::unique_ptr<Native> native;  // closes what it opened, also when the constructor throws
    SDL_Window* window = nullptr;
    void* context = nullptr;  // the OpenGL context
    bool offscreen = false;
    PixelMapping mapping;
    FrameLimiter limiter;
    bool minimised = false;
    bool quitRequested = false;
    bool vsyncActive = false;
    int frameRateLimit = 0;
    int refreshRate = 60;

    // What the input system last asked for, so that the platform is told only of changes.
    bool pointerVisible = true;
    bool pointerLocked = false;
    bool textInputActive = false;
    glm::ivec4 textInputArea{0};  // window points: x, y, width, height
};

}  // namespace qz::engine::desktop
