// The game's own scenes on a started-up test application, driven with a keyboard and a mouse.
#pragma once

#include <gtest/gtest.h>

#include "engine/input/Key.h"
#include "engine/scene/Object.h"
#include "tests/shell/ShellFixture.h"

namespace qz::testing {

// Frames of the game's loop at sixty a second.
void Frames(int count);
// A key held for one frame and let go the next.
void PressKey(engine::input::Key key);
// The mouse moved over the middle of an element, then a press and release of its left button, as the
// window reports them.
void ClickAt(engine::Object& target);

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override;

    ShellWorld world{true};
};

}  // namespace qz::testing
