/*
 * Checks the functions that turn SDL's codes for keys, axes, buttons and controller types into the
 * engine's own values. They are called directly with constants, so no window, device or SDL
 * start-up is involved.
 */
#include <gtest/gtest.h>

#include "engine/desktop/SdlInput.h"

namespace qz::engine::desktop {
namespace {

using input::GamepadAxis;
using input::Key;

TEST(SdlInput, KeysByPlace) {
    // SDL numbers the digit scancodes 1 to 9 and then 0, so an offset counted from 0 would fail on
    // these rows. A key with no counterpart, F13 here, must give Key::None.
    const std::pair<SDL_Scancode, Key> cases[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_KP_1, Key::Numpad1},
        {SDL_SCANCODE_KP_9, Key::Numpad9},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
        {SDL_SCANCODE_LEFT, Key::LeftArrow},
        {SDL_SCANCODE_RGUI, Key::RightMeta},
        {SDL_SCANCODE_F13, Key::None},
    };
    for (auto [code, key] : cases) EXPECT_EQ(KeyFromScancode(code), key) << SDL_GetScancodeName(code);
}

TEST(SdlInput, AxesInTheEnginesRange) {
    // Both ends must land exactly on 1 and -1 although the negative side is one step longer:
    // -32768 / 32767 would be about -1.00003, outside the float tolerance.
    EXPECT_FLOAT_EQ(AxisValueFromSdl(GamepadAxis::LeftX, 32767), 1.0f);
    EXPECT_FLOAT_EQ(AxisValueFromSdl(GamepadAxis::LeftX, -32768), -1.0f);
    EXPECT_FLOAT_EQ(AxisValueFromSdl(GamepadAxis::RightY, -32768), 1.0f);  // pushed away reads up
    EXPECT_FLOAT_EQ(AxisValueFromSdl(GamepadAxis::LeftTrigger, 32767), 1.0f);
    // Triggers run from 0 to 1, so a reading below rest is cut off at 0.
    EXPECT_FLOAT_EQ(AxisValueFromSdl(GamepadAxis::RightTrigger, -5), 0.0f);
    EXPECT_EQ(FamilyFromSdl(SDL_CONTROLLER_TYPE_PS5), input::GamepadFamily::DualShock);
    EXPECT_EQ(FamilyFromSdl(SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO), input::GamepadFamily::Switch);
    EXPECT_EQ(FamilyFromSdl(SDL_CONTROLLER_TYPE_UNKNOWN), input::GamepadFamily::Generic);
    EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_X2), input::MouseButton::Forward);
    EXPECT_EQ(GamepadButtonFromSdl(SDL_CONTROLLER_BUTTON_MISC1), std::nullopt);
}

}  // namespace
}  // namespace qz::engine::desktop
