// The headset through the system's OpenXR runtime: a head-mounted display drawn with the game window's
// OpenGL context, a seated space that the player can recentre, two controllers read through actions
// bound for the common controller families, and the left eye mirrored in the window.
#pragma once

#include <memory>
#include <string>

#include "engine/xr/XrDevice.h"

namespace qz::engine::desktop {

class OpenXrDriver final : public xr::XrDriver {
public:
    // Opens the headset, drawing with the OpenGL context current on this thread (the game's window, on
    // X11). Throws DesktopError with the reason, for the player, when there is no runtime, no headset
    // or no usable context.
    static std::unique_ptr<OpenXrDriver> Open(const std::string& applicationName);
    ~OpenXrDriver() override;

    std::string Name() const override;
    std::string DeviceName() const override;
    bool BeginFrame(xr::XrFrame& frame) override;
    void EndFrame() override;
    void Haptic(xr::Hand hand, float amplitude, float seconds) override;
    xr::SessionState State() const override;
    void Recenter() override;

    // The controller family the runtime chose for the hands ("" until it has chosen).
    std::string ControllerProfile() const;

private:
    struct Impl;
    explicit OpenXrDriver(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace qz::engine::desktop
