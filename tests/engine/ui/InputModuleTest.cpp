#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/Selectable.h"

namespace qz::engine {
namespace {

// The module fed by the test instead of the devices.
class ScriptedModule final : public PointerInputModule {
public:
    input::Mouse mouse;
    input::TouchScreen touch;
    Vec2 axes{0.0f};
    bool focus = true, submit = false;

    // Reports a button change as the devices would, to show from the next frame on.
    static void Set(input::ButtonState& button, bool down) { button.Report(down); }
    void BeginFrame() {
        for (auto& b : mouse.buttons) b.BeginFrame();
        touch.primary.BeginFrame();
    }

protected:
    bool HasFocus() const override { return focus; }
    const input::Mouse& GetMouse() const override { return mouse; }
    const input::TouchScreen& GetTouchScreen() const override { return touch; }
    float GetAxis(bool vertical) const override { return vertical ? axes.y : axes.x; }
    int AxisPressedThisFrame(bool) const override { return 0; }
    bool SubmitPressed() const override { return submit; }
    bool CancelPressed() const override { return false; }
};

// Counts the moves it receives while selected, and takes them so the selection stays.
class MoveCounter final : public Component, public MoveHandler, public SelectHandler {
public:
    std::vector<MoveDirection> moves;
    void OnMove(BaseEventData& data) override {
        moves.push_back(data.move);
        data.used = true;
    }
    void OnSelect(BaseEventData&) override {}
    void OnDeselect(BaseEventData&) override {}
};

class InputModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        Canvas::SetScreenSize({1920, 1080});
        Object& root = Object::Create("EventSystem");
        events = &root.AddComponent<EventSystem>();
        module = &root.AddComponent<ScriptedModule>();
        module->mouse.present = true;
        canvas = &Object::Create("Canvas").AddComponent<Canvas>();
        Object& o = Object::Create("Button", &canvas->GetObject());
        AddRect(o).Place({0.5f, 0.5f}, {300, 100});
        o.AddComponent<Image>();
        button = &o.AddComponent<Button>();
        button->onClick.AddListener([this] { log.push_back("click"); });
        module->onClick.Subscribe(*button, [this](Object* under) {
            log.push_back(under ? "release over " + under->Name() : "release over nothing");
        });
    }
    void TearDown() override { FrameLoop::Shutdown(); }

    void Step(double seconds = 1.0 / 60) {
        module->BeginFrame();
        FrameLoop::RunFrame(seconds);
    }
    void ClickMouse(Vec2 at) {
        module->mouse.position = at;
        ScriptedModule::Set(module->mouse.buttons[0], true);
        Step();
        ScriptedModule::Set(module->mouse.buttons[0], false);
        Step();
    }

    EventSystem* events = nullptr;
    ScriptedModule* module = nullptr;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputModuleTest, AHeldDirectionMovesOnceThenAfterHalfASecondThenTenTimesASecond) {
    Object& target = Object::Create("Target", &canvas->GetObject());
    auto& counter = target.AddComponent<MoveCounter>();
    events->SetSelected(&target);
    module->axes = {1, 0};
    for (int i = 0; i < 60; ++i) Step();  // one second
    // At the first frame, after 0.5 s, then every 0.1 s: 0.52, 0.62, 0.72, 0.82, 0.92.
    EXPECT_EQ(counter.moves.size(), 6u);
    EXPECT_EQ(counter.moves.front(), MoveDirection::Right);
    // Turning to up moves at once at the repeat rate; letting go and pushing again starts over.
    module->axes = {0, 1};
    Step(0.11);
    EXPECT_EQ(counter.moves.back(), MoveDirection::Up);
    size_t before = counter.moves.size();
    module->axes = {0, 0};
    Step(0.2);
    module->axes = {0, -0.5f};  // inside the dead zone: no direction
    Step(0.2);
    EXPECT_EQ(counter.moves.size(), before);
    module->axes = {0, -1};
    Step(0.2);
    Step(0.2);  // within the repeat delay
    EXPECT_EQ(counter.moves.size(), before + 1);
}

TEST_F(InputModuleTest, ReleasesAreReportedBeforeTheClickAndQuickPressesCountOn) {
    ClickMouse({960, 540});
    ClickMouse({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"release over Button", "click", "release over nothing"}));
    // Two presses on the button 0.25 s apart count two; 0.35 s apart, one each.
    module->mouse.position = {960, 540};
    auto pressAfter = [&](double seconds) {
        ScriptedModule::Set(module->mouse.buttons[0], true);
        Step(seconds);
        int count = events->Pointer(-1)->clickCount;
        ScriptedModule::Set(module->mouse.buttons[0], false);
        Step(0.01);
        return count;
    };
    pressAfter(0.5);
    EXPECT_EQ(pressAfter(0.24), 2);
    pressAfter(0.5);
    EXPECT_EQ(pressAfter(0.34), 1);
}

TEST_F(InputModuleTest, ATouchTakesThePlaceOfTheMouseAndLosingFocusLetsGo) {
    module->touch.present = true;
    module->touch.primaryPosition = {960, 540};
    module->mouse.position = {5, 5};
    ScriptedModule::Set(module->touch.primary, true);
    Step();
    EXPECT_TRUE(events->IsPointerOverUi(0));
    EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
    ScriptedModule::Set(module->touch.primary, false);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"release over Button", "click"}));
    EXPECT_FALSE(events->IsPointerOverUi(0));  // a lifted finger points at nothing

    // Mouse held on the button when the window loses focus: the press ends there, as a release.
    log.clear();
    module->touch.present = false;
    module->mouse.position = {960, 540};
    ScriptedModule::Set(module->mouse.buttons[0], true);
    Step();
    module->focus = false;
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"release over Button", "click"}));
    EXPECT_NE(button->CurrentState(), Selectable::State::Pressed);
}

TEST_F(InputModuleTest, SubmitClicksTheSelectionAndStartsFromTheFirstSelected) {
    events->firstSelected = Ref<Object>(&button->GetObject());
    module->submit = true;
    Step();
    EXPECT_EQ(events->Selected(), &button->GetObject());
    EXPECT_EQ(log, (std::vector<std::string>{"click"}));
    // With this module off, the next enabled one on the object feeds the events instead.
    auto& other = module->GetObject().AddComponent<ScriptedModule>();
    other.submit = true;
    module->SetEnabled(false);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"click", "click"}));
}

}  // namespace
}  // namespace qz::engine
