// The game's view of the headset: which driver runs it, this frame's head and hands, haptics, and the
// notices the game listens to. When no driver is set the game is flat and every query reads as untracked.
#pragma once

#include <memory>
#include <string>

#include "engine/xr/XrDevice.h"

namespace qz::engine::xr {

class XrSystem {
public:
    // Takes over the driver; null leaves the headset. Steps it in the frame loop's input phase.
    static void SetDriver(std::unique_ptr<XrDriver> driver);
    static XrDriver* Driver();
    static bool IsActive() { return Driver() != nullptr; }
    // False once the driver's session has ended; the game then returns to its desktop or quits.
    static bool IsRunning();

    static const XrFrame& Frame();
    static const HeadState& Head() { return Frame().head; }
    static const HandState& GetHand(Hand hand) { return Frame().hands[static_cast<int>(hand)]; }
    static void SendHaptic(Hand hand, float amplitude, float seconds);
    static void Recenter();
    // The driver's device, as it named it when it was set; empty without one.
    static const std::string& DeviceName();

    // The seated space's origin moved (a recentre, by the game or by the runtime).
    static Event<>& OriginChanged();
    // The session gained or lost focus (the system menu is up while it is lost).
    static Event<bool>& FocusChanged();

    // The driver's side: announce that the origin moved.
    static void NotifyOriginChanged();
    // One step: reads the next frame from the driver. The frame loop calls it first thing.
    static void Step();
};

}  // namespace qz::engine::xr
