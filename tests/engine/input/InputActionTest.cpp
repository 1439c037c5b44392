/*
 * Checks how a named action turns key, mouse and gamepad reports into one value, one press and one
 * callback. The fixture binds a single action four ways, counts its callbacks in performed, and
 * begins a frame so that both pads are in place. The usual step is to report input, call
 * BeginFrame and then read the action, because reports take effect at the start of a frame;
 * Disable is different and acts at once.
 */
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"

namespace qz::engine::input {
namespace {

class InputActionTest : public ::testing::Test {
protected:
    InputActionTest() : submit(input.AddAction("Submit")) {
        submit.AddBinding(Binding::Of(Key::Enter));
        submit.AddBinding(Binding::Of(MouseButton::Left));
        submit.AddBinding(Binding::Of(GamepadButton::South));
        submit.AddBinding(Binding::Of(GamepadAxis::LeftX, true));  // the stick pushed left
        submit.performed.Subscribe([this](InputAction&) { ++performed; });
        input.GamepadConnected(1, "One", GamepadFamily::Xbox);
        input.GamepadConnected(2, "Two", GamepadFamily::Switch);
        input.BeginFrame();
    }
    // Must stay declared before submit: members are initialised in declaration order, and
    // AddAction needs a constructed InputSystem to run on.
    InputSystem input;
    InputAction& submit;
    int performed = 0;
};

TEST_F(InputActionTest, AnyBindingPerformsOncePerPress) {
    struct Case {
        const char* name;
        std::function<void(bool)> press;
    };
    std::vector<Case> cases{
        {"key", [&](bool d) { input.KeyChanged(Key::Enter, d); }},
        {"mouse", [&](bool d) { input.MouseButtonChanged(MouseButton::Left, d); }},
        {"second pad", [&](bool d) { input.GamepadButtonChanged(2, GamepadButton::South, d); }},
        {"stick left", [&](bool d) { input.GamepadAxisMoved(1, GamepadAxis::LeftX, d ? -1.0f : 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the callback count is set back to zero before each
        // press.
        performed = 0;
        c.press(true);
        input.BeginFrame();
        EXPECT_TRUE(submit.WasPressedThisFrame());
        EXPECT_EQ(submit.Value(), 1.0f);
        EXPECT_EQ(performed, 1);
        input.BeginFrame();
        EXPECT_TRUE(submit.IsPressed());
        EXPECT_EQ(performed, 1);
        c.press(false);
        input.BeginFrame();
        EXPECT_TRUE(submit.WasReleasedThisFrame());
        EXPECT_EQ(performed, 1);
    }
}

TEST_F(InputActionTest, AxisBindingsReadOneSideAndThePressPoint) {
    input.GamepadAxisMoved(1, GamepadAxis::LeftX, 0.9f);  // the wrong way
    input.BeginFrame();
    EXPECT_EQ(submit.Value(), 0.0f);
    EXPECT_FALSE(submit.IsPressed());
    input.GamepadAxisMoved(1, GamepadAxis::LeftX, -0.4f);  // past the dead zone, short of the press point
    input.BeginFrame();
    EXPECT_GT(submit.Value(), 0.0f);
    EXPECT_FALSE(submit.IsPressed());
    EXPECT_EQ(performed, 0);
}

TEST_F(InputActionTest, AFastClickStillPerforms) {
    // Both reports arrive before one BeginFrame. The press shows in the first frame and the
    // release waits for the second, so the click is not lost.
    input.MouseButtonChanged(MouseButton::Left, true);
    input.MouseButtonChanged(MouseButton::Left, false);
    input.BeginFrame();
    EXPECT_EQ(performed, 1);
    input.BeginFrame();
    EXPECT_TRUE(submit.WasReleasedThisFrame());
}

TEST_F(InputActionTest, DisabledActionsReadReleasedAndStayQuiet) {
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    EXPECT_TRUE(submit.IsPressed());
    submit.Disable();
    EXPECT_FALSE(submit.IsPressed());
    EXPECT_EQ(submit.Value(), 0.0f);
    // Enter goes up and down again while the action is disabled: no edge shows, and performed
    // stays at 1, the count from the press before Disable.
    input.KeyChanged(Key::Enter, false);
    input.BeginFrame();
    EXPECT_FALSE(submit.WasReleasedThisFrame());
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    EXPECT_FALSE(submit.IsPressed());
    EXPECT_EQ(performed, 1);

    // Enabled while Enter is still held: nothing until it is let go and pressed again.
    submit.Enable();
    input.BeginFrame();
    EXPECT_FALSE(submit.IsPressed());
    input.KeyChanged(Key::Enter, false);
    input.BeginFrame();
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    EXPECT_TRUE(submit.WasPressedThisFrame());
    EXPECT_EQ(performed, 2);

    // Enabled while nothing is held, a press in the very next frame counts.
    input.KeyChanged(Key::Enter, false);
    input.BeginFrame();
    // No frame passes between Enable and the press, so an action that first waited a frame to see
    // its controls released would miss it and leave performed at 2.
    submit.Disable();
    submit.Enable();
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    EXPECT_EQ(performed, 3);
}

TEST_F(InputActionTest, AFailingHandlerLeavesTheOthersAndTheFrame) {
    std::vector<std::string> calls;
    // The exception must not leave BeginFrame, or the callback of Other, which was added after
    // Submit, would not run. The fixture's own counter was subscribed earlier and still counts.
    submit.performed.Subscribe([&](InputAction&) {
        calls.push_back("first");
        throw std::runtime_error("broken handler");
    });
    InputAction& other = input.AddAction("Other");
    other.AddBinding(Binding::Of(Key::Enter));
    other.performed.Subscribe([&](InputAction&) { calls.push_back("other"); });
    input.KeyChanged(Key::Enter, true);
    input.BeginFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other"}));
    EXPECT_EQ(performed, 1);
}

TEST_F(InputActionTest, ActionsAreFoundByNameAndNamesAreUnique) {
    EXPECT_EQ(input.FindAction("Submit"), &submit);
    // Adding a name that exists returns the same object, not a second action. The fixture's submit
    // reference also relies on that object keeping its address.
    EXPECT_EQ(&input.AddAction("Submit"), &submit);
    EXPECT_EQ(input.FindAction("Cancel"), nullptr);
    InputAction& cancel = input.AddAction("Cancel");
    cancel.AddBinding(Binding::Of(Key::Escape));
    input.KeyChanged(Key::Escape, true);
    input.BeginFrame();
    EXPECT_TRUE(cancel.IsPressed());
    EXPECT_FALSE(submit.IsPressed());
    EXPECT_EQ(&submit, input.FindAction("Submit"));  // adding did not move it
}

}  // namespace
}  // namespace qz::engine::input
