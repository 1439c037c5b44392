/*
 * Owns the one headset driver and the frame the game reads. Step closes a frame still open, reads
 * the next from the driver and publishes it; a hook at the end of the frame hands the images back.
 * `frameOpen` pairs each successful BeginFrame with one EndFrame, whether the hook, the next Step
 * or a change of driver closes it.
 */
#include "engine/xr/XrSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace qz::engine::xr {
namespace {

struct State {
    std::unique_ptr<XrDriver> driver;
    std::string deviceName;  // the driver's, asked once
    XrFrame frame;
    bool running = false;
    bool focused = false;
    int hook = 0;
    bool frameOpen = false;
    Event<> originChanged;
    Event<bool> focusChanged;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void XrSystem::SetDriver(std::unique_ptr<XrDriver> driver) {
    State& s = S();
    // The old driver must get its EndFrame here, since the assignment below destroys it.
    if (s.driver && s.frameOpen) s.driver->EndFrame();
    s.frameOpen = false;
    s.driver = std::move(driver);
    s.deviceName = s.driver ? s.driver->DeviceName() : std::string();
    // A blank frame keeps the old driver's poses from being read before the new one's first step.
    s.frame = {};
    s.running = s.driver != nullptr;
    if (s.driver && s.hook == 0) {
        // Poses and buttons come first in a frame, before the input that reads them; the eyes'
        // images go back after drawing.
        s.hook = FrameLoop::AddHook(FrameLoop::Phase::Input, [] { Step(); }, -2000);
        FrameLoop::AddHook(FrameLoop::Phase::EndOfFrame, [] {
            State& state = S();
            if (state.driver && state.frameOpen) state.driver->EndFrame();
            state.frameOpen = false;
        });
    }
    if (s.driver) Log::Info("[XR] {} ({})", s.driver->Name(), s.deviceName);
}

XrDriver* XrSystem::Driver() {
    return S().driver.get();
}
// Unlike IsActive, this turns false when the session ends, though the driver stays set.
bool XrSystem::IsRunning() {
    return S().driver && S().running;
}
const XrFrame& XrSystem::Frame() {
    return S().frame;
}

void XrSystem::SendHaptic(Hand hand, float amplitude, float seconds) {
    if (XrDriver* d = Driver()) d->Haptic(hand, amplitude, seconds);
}

void XrSystem::Recenter() {
    if (XrDriver* d = Driver()) {
        d->Recenter();
        // Listeners run at once, while Frame() still holds the poses read before the recentre.
        NotifyOriginChanged();
    }
}

const std::string& XrSystem::DeviceName() {
    return S().deviceName;
}

Event<>& XrSystem::OriginChanged() {
    return S().originChanged;
}
Event<bool>& XrSystem::FocusChanged() {
    return S().focusChanged;
}
void XrSystem::NotifyOriginChanged() {
    S().originChanged.Raise();
}

void XrSystem::Step() {
    State& s = S();
    if (!s.driver || !s.running) return;
    if (s.frameOpen) s.driver->EndFrame();
    s.frameOpen = false;
    // Starts from the last frame, so button states carry over and what the driver does not write
    // keeps its value. The eyes are emptied for the driver to fill anew.
    XrFrame next = s.frame;
    next.eyes.clear();
    // On false the last good frame stays published and `frameOpen` stays false, so no EndFrame
    // follows.
    if (!s.driver->BeginFrame(next)) {
        s.running = false;
        Log::Info("[XR] the session has ended");
        return;
    }
    s.frame = std::move(next);
    s.frameOpen = true;
    bool focused = s.driver->State() == SessionState::Focused;
    if (focused != s.focused) {
        s.focused = focused;
        s.focusChanged.Raise(focused);
    }
}

}  // namespace qz::engine::xr
