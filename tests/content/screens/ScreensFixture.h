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
// The mouse moved over a point of an element, by default its middle (`where` runs from 0 to 1 across
// it), then a press and release of its left button, as the window reports them.
void ClickAt(engine::Object& target, engine::Vec2 where = {0.5f, 0.5f});

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override;

    ShellWorld world{true};
};

}  // namespace qz::testing
