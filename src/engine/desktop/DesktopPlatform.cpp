/*
 * Opens an SDL window with an OpenGL context and stands between SDL and the input system. The
 * constructor brings SDL up step by step, and Native holds what was opened, so a throw at any step
 * closes it again. In each frame PumpEvents first carries out the input system's requests, then
 * passes SDL's events through Translate to the input system; Present swaps the buffers and waits
 * on the limiter. Sizes are kept in the mapping, which turns window points into pixels for the
 * pointer and touches.
 */
#include "engine/desktop/DesktopPlatform.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/desktop/QuitSignals.h"
#include "engine/desktop/SdlInput.h"

namespace qz::engine::desktop {
namespace {

constexpr std::string_view NoDisplay =
    "No display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start the game from a "
    "desktop session, or set SDL_VIDEODRIVER=offscreen to run it without a screen.";

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL keeps only its latest error, so this is read right after the call that failed, before
// another SDL call can replace it.
std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "no reason given";
}

}  // namespace

// Owns the SDL objects. The platform's window and context members are plain copies of these
// pointers and close nothing.
struct DesktopPlatform::Native {
    QuitSignals signals;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    bool started = false;

    // Pads, context and window go before SDL_Quit, which shuts down the subsystems they belong to.
    // SDL_Quit is called only if SDL_Init succeeded. The signals member is destroyed after this
    // body, so it outlasts SDL.
    ~Native() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_Quit();
    }
};

// The order matters: hints before the subsystem that reads them, OpenGL attributes before the
// window, and the context before sizes and vertical sync. When this throws, the class's own
// destructor does not run, but native is already built and its destructor does.
DesktopPlatform::DesktopPlatform(const DesktopOptions& options, input::InputSystem& input)
    : input(input), native(std::make_unique<Native>()) {
    // A driver named on purpose is taken as it comes; otherwise the machine must have a screen.
    bool driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        throw DesktopError(std::string(NoDisplay));

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");                // QuitSignals handles them
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");  // buttons by position, not label
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");                // a touch is reported once, as a touch
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");  // the input method shows its own candidate list
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Pads are started separately further down, so that a failure there costs only the pads, and
    // so that their background hint can depend on the driver chosen here.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw DesktopError("Could not reach the display: " + SdlError());
    native->started = true;

    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    offscreen = driver == "offscreen" || driver == "dummy";
    // SDL may settle on a driver without a screen by itself. Unless one was named on purpose, that
    // is treated as having no display, since the player would see nothing.
    if (offscreen && !driverChosen) throw DesktopError(std::string(NoDisplay));
    // On a screen, pads speak to the window that has the focus; offscreen no window ever has it.
    if (offscreen) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning("Game pads are not available: {}", SdlError());

    // SDL uses these attributes when it creates the window and context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // A zero or negative size is raised to one point on each side.
    IVec2 size = glm::max(options.size, IVec2(1, 1));
    native->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      size.x, size.y, flags);
    if (!native->window && driverChosen) {
        // A driver without OpenGL can still give a window to read input from.
        native->window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, flags & ~Uint32(SDL_WINDOW_OPENGL));
    }
    if (!native->window) throw DesktopError("Could not open a window: " + SdlError());
    window = native->window;

    std::string noOpenGl;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
        native->context = SDL_GL_CreateContext(window);
        if (!native->context) {
            noOpenGl = SdlError();
        } else if (epoxy_gl_version() < 33) {
            noOpenGl = fmt::format("the driver offers OpenGL {}.{} only", epoxy_gl_version() / 10,
                                   epoxy_gl_version() % 10);
            SDL_GL_DeleteContext(native->context);
            // Cleared so that Native does not delete the context a second time and the platform's
            // copy below stays null, which is what marks running without drawing.
            native->context = nullptr;
        }
    } else {
        noOpenGl = "the video driver has none";
    }
    // A driver named on purpose may go on without OpenGL; a normal desktop start ends here with a
    // message for the player.
    if (!noOpenGl.empty()) {
        if (!driverChosen)
            throw DesktopError("This machine cannot draw the game: it needs OpenGL 3.3 (" + noOpenGl + ").");
        Log::Warning("No OpenGL 3.3 with the video driver '{}' ({}): running without drawing", driver,
                     noOpenGl);
    }
    context = native->context;

    SDL_StopTextInput();  // on until asked for, it would open the input method over the game
    // Some displays report a rate of 0, and the display index is negative on failure. In the first
    // case refreshRate keeps its default of 60; in the second the first display is asked.
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
        mode.refresh_rate > 0)
        refreshRate = mode.refresh_rate;
    // UpdateSizes and SetVSync both look at context, and SetVSync also at offscreen, so these
    // calls come after both are set.
    UpdateSizes();
    SetVSync(options.vsync);
    SetFrameRateLimit(options.frameRateLimit);

    input.DeviceConnected(input::Device::Mouse, true);
    input.DeviceConnected(input::Device::Keyboard, true);
    // Only touch screens count here; touch pads are other device types and act as a mouse.
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT)
            input.DeviceConnected(input::Device::TouchScreen, true);
    }
    Log::Info("Window {}x{} ({}x{} pixels) on {}, {}", mapping.windowSize.x, mapping.windowSize.y,
              mapping.drawableSize.x, mapping.drawableSize.y, driver,
              context ? RendererName() : std::string("without OpenGL"));
}

// This body runs before the native member is destroyed, so the window still exists while the
// pointer is released and shown again.
DesktopPlatform::~DesktopPlatform() {
    if (window) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
}

bool DesktopPlatform::PumpEvents() {
    // Requests the game made during the last frame take effect before new events are read.
    ApplyInputRequests();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
    // Sizes are read again even without a size event, so the frame about to run sees the current
    // ones.
    UpdateSizes();
    return !QuitRequested();
}

void DesktopPlatform::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quitRequested = true; break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event); break;
        case SDL_TEXTINPUT: input.TextEntered(event.text.text); break;
        case SDL_TEXTEDITING:
            input.TextComposing(event.edit.text, event.edit.start, event.edit.length);
            break;
        // The extended form carries its text in memory that the receiver must free. The input
        // system is given the text first, as the pointer is dead after SDL_free.
        case SDL_TEXTEDITING_EXT:
            input.TextComposing(event.editExt.text ? event.editExt.text : "", event.editExt.start,
                                event.editExt.length);
            SDL_free(event.editExt.text);
            break;
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes out of touches are dropped here and in the button and
            // wheel cases, or one touch would count as both a touch and a mouse action.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            input.MouseMoved(mapping.ToPixels({float(event.motion.x), float(event.motion.y)}),
                             mapping.MovementToPixels({float(event.motion.xrel), float(event.motion.yrel)}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (auto button = MouseButtonFromSdl(event.button.button))
                input.MouseButtonChanged(*button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports opposite signs, so multiplying by -1 turns them back: a y of
            // -1 becomes 1.
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.MouseScrolled(Vec2(event.wheel.preciseX, event.wheel.preciseY) * sign);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch pads move the mouse already; only a screen's touches are touches.
            if (SDL_GetTouchDeviceType(event.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
            auto phase = event.type == SDL_FINGERDOWN ? input::TouchPhase::Began
                         : event.type == SDL_FINGERUP ? input::TouchPhase::Ended
                                                      : input::TouchPhase::Moved;
            // Finger positions run from 0 to 1 across the window. An x of 0.5 in a window 1280
            // points wide is 640 points, which the mapping then turns into pixels.
            Vec2 point{event.tfinger.x * float(mapping.windowSize.x),
                       event.tfinger.y * float(mapping.windowSize.y)};
            input.TouchChanged(event.tfinger.fingerId, phase, mapping.ToPixels(point));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event, which is a device index; in the removal, button and axis events it
            // is the instance id. Pads are therefore stored and reported under the instance id
            // taken from the opened pad.
            SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
            if (!pad) {
                Log::Warning("A game pad was plugged in but could not be opened: {}", SdlError());
                break;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (native->pads.contains(id)) {  // reported twice; SDL counts the opens
                SDL_GameControllerClose(pad);
                break;
            }
            native->pads[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            input.GamepadConnected(id, name ? name : "Game pad",
                                   FamilyFromSdl(SDL_GameControllerGetType(pad)));
            // A pad may come in with something already held.
            for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
                if (auto mapped = GamepadAxisFromSdl(Uint8(axis)))
                    input.GamepadAxisMoved(id, *mapped,
                                           AxisValueFromSdl(*mapped, SDL_GameControllerGetAxis(
                                                                         pad, SDL_GameControllerAxis(axis))));
            }
            for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
                auto mapped = GamepadButtonFromSdl(Uint8(button));
                // Only held buttons are sent, as a newly connected pad needs no release reports.
                // Buttons without a mapping are skipped.
                if (mapped && SDL_GameControllerGetButton(pad, SDL_GameControllerButton(button)))
                    input.GamepadButtonChanged(id, *mapped, true);
            }
            Log::Info("Game pad connected: {}", name ? name : "(no name)");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto found = native->pads.find(event.cdevice.which);
            // A pad that could not be opened was never stored or reported, so its removal is
            // ignored.
            if (found == native->pads.end()) break;
            SDL_GameControllerClose(found->second);
            // Erased after closing, so that Native does not close the same pad again.
            native->pads.erase(found);
            input.GamepadDisconnected(event.cdevice.which);
            Log::Info("Game pad disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = GamepadButtonFromSdl(event.cbutton.button))
                input.GamepadButtonChanged(event.cbutton.which, *button,
                                           event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto axis = GamepadAxisFromSdl(event.caxis.axis))
                input.GamepadAxisMoved(event.caxis.which, *axis, AxisValueFromSdl(*axis, event.caxis.value));
            break;
        default: break;
    }
}

void DesktopPlatform::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        // Only a flag is set: events still queued are handled first, and PumpEvents returns false
        // at its end.
        case SDL_WINDOWEVENT_CLOSE: quitRequested = true; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: input.FocusChanged(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: input.FocusChanged(false); break;
        // Updated in the middle of the batch, so pointer and touch events that follow are mapped
        // with the new size.
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSizes(); break;
        default: break;
    }
}

void DesktopPlatform::HandleKey(const SDL_Event& event) {
    SDL_Scancode code = event.key.keysym.scancode;
    if (event.key.repeat) {
        // Held down, the erasing keys go on erasing at the system's repeat rate, as in any text field;
        // every other key counts once however long it is held.
        input::Key key = KeyFromScancode(code);
        if (key == input::Key::Backspace || key == input::Key::Delete) {
            // A release followed by a press makes each repeat a fresh press.
            input.KeyChanged(key, false);
            input.KeyChanged(key, true);
        }
        // Repeats leave before the full screen check below, so holding F11 switches once instead
        // of flickering.
        return;
    }
    bool down = event.type == SDL_KEYDOWN;
    bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    // The window's own keys: the game never sees these presses.
    if (down && (code == SDL_SCANCODE_F11 || (alt && enter))) {
        SetFullscreen(!IsFullscreen());
        return;
    }
    input::Key key = KeyFromScancode(code);
    if (key != input::Key::None) input.KeyChanged(key, down);
}

// Points and pixels differ on a high density display: a window of 1280x720 points at a scale of 2
// has 2560x1440 pixels.
void DesktopPlatform::UpdateSizes() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (context) {
        SDL_GL_GetDrawableSize(window, &pw, &ph);
    } else {
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
    }
    mapping.windowSize = {w, h};
    mapping.drawableSize = {pw, ph};
}

void DesktopPlatform::ApplyInputRequests() {
    bool focused = SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS;
    // The lock holds only while the window has the focus. When the focus goes, the pointer is
    // released, and the lock is taken again on a later frame once the focus returns.
    bool locked = input.PointerLocked() && focused;
    if (locked != pointerLocked) {
        // A failed lock leaves pointerLocked false, so it is tried again next frame. A release is
        // recorded even if SDL refuses it, so it is not repeated.
        if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) == 0 || !locked) pointerLocked = locked;
    }
    // This asks for the lock request, not the lock in force, so the pointer stays hidden over the
    // window even while the focus is elsewhere.
    bool visible = input.PointerVisible() && !input.PointerLocked();
    if (visible != pointerVisible) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        pointerVisible = visible;
    }

    const auto& request = input.TextInput();
    if (request) {
        Vec2 topLeft = mapping.ToWindowPoint(request->position, request->size.y);
        Vec2 scale = mapping.Scale();
        // The request's size is divided by the scale to get window points: 300 wide at a scale of
        // 2 becomes 150. At least 1 is kept, so the area is never empty.
        SDL_Rect rect{int(topLeft.x), int(topLeft.y), std::max(1, int(request->size.x / scale.x)),
                      std::max(1, int(request->size.y / scale.y))};
        if (!textInputActive) SDL_StartTextInput();
        // Each change goes to the input method over the session bus: only send changes.
        glm::ivec4 area{rect.x, rect.y, rect.w, rect.h};
        // Starting sends the area even if it equals the last one. Both tests need the old
        // textInputActive, so it is set only afterwards.
        if (!textInputActive || area != textInputArea) SDL_SetTextInputRect(&rect);
        textInputArea = area;
        textInputActive = true;
    } else if (textInputActive) {
        SDL_StopTextInput();
        textInputActive = false;
    }
}

bool DesktopPlatform::ShouldDraw() const {
    return context && !minimised && mapping.drawableSize.x > 0 && mapping.drawableSize.y > 0;
}

void DesktopPlatform::Present() {
    // The swap may itself wait for vertical sync; the limiter then adds only what its rate still
    // asks for.
    if (ShouldDraw()) SDL_GL_SwapWindow(window);
    UpdatePacing();
    limiter.Wait();
}

// Worked out anew each frame, as minimising or a changed limit alters the pace. While not drawing,
// a limit of 144 becomes 60, a limit of 30 stays 30 and no limit gives 60. While drawing, a
// positive limit is used as it is.
void DesktopPlatform::UpdatePacing() {
    double rate = frameRateLimit;
    if (!ShouldDraw()) {
        // Nothing to show, but the game and its network go on: a steady pace, and no busy loop.
        rate = rate > 0 ? std::min(rate, 60.0) : 60.0;
    } else if (rate <= 0) {
        // Vertical sync paces the loop; the limiter only stops a driver that ignores it.
        rate = vsyncActive ? refreshRate * 1.1 : refreshRate;
    }
    // With no limit on a 60 Hz display this is about 66 with vertical sync, just above the
    // display's pace so the limiter does not compete with it, and 60 without.
    limiter.SetRate(rate);
}

void DesktopPlatform::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("Could not {} full screen: {}", on ? "enter" : "leave", SdlError());
    // Sizes are read whether or not the switch worked, so callers see the window as it now is.
    UpdateSizes();
}

bool DesktopPlatform::IsFullscreen() const {
    // The desktop full screen flag is made of more than one bit, so all of them are compared, not
    // just tested for being non-zero.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void DesktopPlatform::SetVSync(bool on) {
    // Cleared first, so that the early returns below leave it false and UpdatePacing falls back to
    // the limiter.
    vsyncActive = false;
    if (!context) return;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        Log::Info("Vertical sync is not available ({}); a frame limiter paces the game", SdlError());
        return;
    }
    vsyncActive = on && !offscreen;  // an offscreen surface is never shown, so nothing waits for it
}

void DesktopPlatform::SetFrameRateLimit(int framesPerSecond) {
    // A negative limit becomes 0, which means no limit.
    frameRateLimit = std::max(0, framesPerSecond);
}

bool DesktopPlatform::QuitRequested() const {
    // Window events and RequestQuit set the flag, while signals are asked for separately. The flag
    // is never cleared, so a request to quit stands.
    return quitRequested || QuitSignals::Received();
}

std::string DesktopPlatform::ClipboardText() const {
    char* text = SDL_GetClipboardText();
    // SDL hands over a buffer of its own, so the text is copied before SDL_free releases it.
    // Without text the result is empty.
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void DesktopPlatform::ShowError(const std::string& title, const std::string& message) {
    if (offscreen) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window) != 0)
        Log::Warning("Could not show the error: {}", SdlError());
}

void DesktopPlatform::SetClipboardText(const std::string& text) {
    // The text is passed as a C string, so a zero byte inside it ends what is copied.
    if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warning("Could not set the clipboard: {}", SdlError());
}

std::string DesktopPlatform::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

std::string DesktopPlatform::RendererName() const {
    // glGetString needs a current context, so without one it is not called.
    if (!context) return "";
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

void DesktopPlatform::SetIcon(int width, int height, std::span<const uint8_t> topRowFirst) {
    // The cast comes first, so the product is worked out in size_t and not in int. A 64x64 icon
    // needs exactly 16384 bytes.
    if (!window || width <= 0 || height <= 0 || topRowFirst.size() != static_cast<size_t>(width) * height * 4)
        return;
    std::vector<uint8_t> copy(topRowFirst.begin(), topRowFirst.end());  // SDL wants writable pixels
    // The surface only points into copy, which must live until SDL_FreeSurface. SDL_SetWindowIcon
    // makes its own copy, so both can go when this returns.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace qz::engine::desktop
