// The machine's names for keys, buttons and axes, turned into the engine's.
#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "engine/input/Devices.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace qz::engine::desktop {

input::Key KeyFromScancode(SDL_Scancode code);
std::optional<input::MouseButton> MouseButtonFromSdl(Uint8 button);
std::optional<input::GamepadButton> GamepadButtonFromSdl(Uint8 button);
std::optional<input::GamepadAxis> GamepadAxisFromSdl(Uint8 axis);
input::GamepadFamily FamilyFromSdl(SDL_GameControllerType type);
// The axis's value in the engine's range: sticks -1..1 with y up, triggers 0..1.
float AxisValueFromSdl(input::GamepadAxis axis, Sint16 value);

}  // namespace qz::engine::desktop
