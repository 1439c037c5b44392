/*
 * Runs the cursor manager with simulated mouse and gamepad input against panels of buttons on a
 * canvas. Panels form a stack whose top one alone can be navigated in controller mode; pointer
 * activity leaves that mode and pad input returns to it, restoring the panel's remembered
 * selection. Input is queued first and takes effect when a frame is stepped, so tests alternate
 * the two. The event system's selection and the parent of the cursor visual show the outcome.
 */
#include "engine/ui/Canvas.h"
#include "foundation/input/CursorManager.h"
#include "foundation/input/InputModule_Touch.h"
#include "tests/foundation/input/InputFixture.h"

namespace qz::input {
namespace {

using engine::Object;
using engine::Ref;
using engine::Selectable;
using engine::Vec2;
using engine::input::GamepadAxis;
using engine::input::GamepadButton;
using engine::input::MouseButton;

// Marks a button as a list item, which the manager treats differently when remembering selections.
struct ListEntry : engine::Component, IItem {};

// Sets up devices, an event system with the touch module, a canvas and a tagged manager, so that a
// test only adds panels.
class CursorManagerTest : public testing::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        engine::Canvas::SetScreenSize({1920, 1080});
        ConnectMouseAndKeyboard();
        ConnectPad();
        MakeManager();
        Object& eventObject = Object::Create("EventSystem");
        events = &eventObject.AddComponent<engine::EventSystem>();
        module = &eventObject.AddComponent<InputModule_Touch>();
        canvas = &Object::Create("Canvas").AddComponent<engine::Canvas>();
        Object& managerObject = Object::Create("Cursor");
        // The singleton lookup prefers objects with this tag and warns about others.
        managerObject.SetTag("GameController");
        manager = &managerObject.AddComponent<CursorManager>();
        manager->cursorObjectTemplate = std::make_shared<engine::Template>([](Object* parent) -> Object& {
            Object& visual = Object::Create("CursorVisual", parent);
            Object& base = Object::Create("Base", &visual);
            // The cursor visual is placed under the selected button, so it must not catch the
            // pointer in the button's stead.
            Object::Create("Main", &base).AddComponent<engine::Image>().raycastTarget = false;
            return visual;
        });
        ASSERT_EQ(CursorManager::Instance(), manager);
        Step();
    }
    void TearDown() override {
        // The cached instance is static and must not reach the next test.
        CursorManager::ClearInstance();
        InputFixture::TearDown();
    }
    // The position is where the pointer meets the button: a mouse at (200, 900) hits one placed
    // there.
    engine::Button& MakeButton(const char* name, Vec2 at, Object* parent) {
        Object& o = Object::Create(name, parent);
        engine::AddRect(o).Place({0, 0}, {100, 50}, at);
        o.AddComponent<engine::Image>();
        return o.AddComponent<engine::Button>();
    }
    // A panel of buttons in a column at x, built as a scene builds it.
    CursorController& Panel(const char* name, float x, std::vector<Selectable*> extra = {}) {
        return engine::Build([&]() -> CursorController& {
            Object& o = Object::Create(name, &canvas->GetObject());
            engine::AddRect(o).Stretch();
            auto& panel = o.AddComponent<CursorController>();
            for (int i = 0; i < 3; ++i) {
                std::string button = std::string(name) + std::to_string(i);
                // The column runs downward from y = 900 through 800 to 700, so a push down moves
                // to a higher index.
                auto& b = MakeButton(button.c_str(), {x, 900.0f - 100 * i}, &o);
                // Neighbours are found by position, so the tests do not have to link the buttons.
                b.navigation.mode = engine::Selectable::Navigation::Mode::Automatic;
                panel.selectables.emplace_back(&b);
            }
            // Extras follow the panel's own three buttons, so the first one has index 3.
            for (Selectable* s : extra) panel.selectables.emplace_back(s);
            return panel;
        });
    }
    Selectable& At(CursorController& panel, int i) { return *panel.selectables[i]; }
    std::string Selected() const { return events->Selected() ? events->Selected()->Name() : "none"; }
    void PadPress(GamepadButton b) {
        // Press and release get a frame each, so the press is seen and the next one counts as new.
        Pad(b, true);
        Step();
        Pad(b, false);
        Step();
    }

    engine::EventSystem* events = nullptr;
    InputModule_Touch* module = nullptr;
    engine::Canvas* canvas = nullptr;
    CursorManager* manager = nullptr;
};

TEST_F(CursorManagerTest, OnlyTheTopPanelCanBeReachedInControllerMode) {
    CursorController& p1 = Panel("P1", 200);
    // The second panel also lists the third button of the first, to see what happens to a shared
    // entry.
    CursorController& p2 = Panel("P2", 600, {&At(p1, 2)});
    Step();
    PadPress(GamepadButton::North);
    ASSERT_TRUE(manager->IsControllerNavigationMode());
    EXPECT_EQ(Selected(), "P20");  // the newest panel, its first entry
    // Registering a panel that is already stacked moves it to the top; the size stays 2 instead of
    // growing to 3.
    manager->RegisterController(&p1, true);
    EXPECT_EQ(manager->StackSize(), 2u);
    EXPECT_EQ(manager->PeekCursor(), &p1);
    EXPECT_FALSE(At(p2, 1).interactable());
    EXPECT_TRUE(At(p2, 3).interactable());  // listed by the top panel too
    EXPECT_TRUE(p1.IsEnable());
    EXPECT_FALSE(p2.IsEnable());
    ASSERT_NE(manager->CursorObject(), nullptr);
    EXPECT_EQ(manager->CursorObject()->Parent()->Name(), Selected());

    // Taking the top panel off uncovers the one below, whose own buttons become usable again.
    manager->ReleaseController(&p1, true);
    EXPECT_EQ(manager->PeekCursor(), &p2);
    EXPECT_TRUE(At(p2, 1).interactable());
    EXPECT_EQ(Selected(), "P20");  // its last selection comes back
}

TEST_F(CursorManagerTest, PointerActivityLeavesControllerModeAndAPadPressReturns) {
    CursorController& panel = Panel("P", 200);
    Step();
    PadPress(GamepadButton::DpadDown);
    ASSERT_TRUE(manager->IsControllerNavigationMode());
    // Moves off the default entry, so that a remembered selection can be told from the first one.
    At(panel, 1).Select();
    Step();
    EXPECT_EQ(panel.lastSelect.Get(), &At(panel, 1));

    In().MouseMoved({1, 0}, {1, 0});  // one pixel: not a move
    Step();
    EXPECT_TRUE(manager->IsControllerNavigationMode());
    // Two pixels count as a move: the mode ends, the selection is cleared and the cursor visual is
    // hidden, not destroyed.
    In().MouseMoved({3, 0}, {2, 0});
    Step();
    EXPECT_FALSE(manager->IsControllerNavigationMode());
    EXPECT_EQ(Selected(), "none");
    EXPECT_FALSE(manager->CursorObject()->ActiveSelf());

    PadPress(GamepadButton::South);
    EXPECT_EQ(Selected(), "P1");  // the remembered one
    // With the remembered button unusable, the return has to fall back to the panel's first entry.
    At(panel, 1).SetInteractable(false);
    // A mouse button leaves controller mode just as movement does, so the stick below has
    // something to bring back.
    In().MouseButtonChanged(MouseButton::Left, true);
    Step();
    In().MouseButtonChanged(MouseButton::Left, false);
    Step();
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftX, 0.5f);  // a stick push past the threshold
    Step();
    EXPECT_TRUE(manager->IsControllerNavigationMode());
    EXPECT_EQ(Selected(), "P0");
}

TEST_F(CursorManagerTest, ListEntriesAreVisitedButNotRememberedAndDefaultsCanBeHeldBack) {
    CursorController& panel = Panel("P", 200);
    At(panel, 2).GetObject().AddComponent<ListEntry>();
    Step();
    // While held back, entering controller mode selects nothing; lifting the hold selects the
    // default within the call, with no frame in between.
    manager->SetSuppressDefaultSelection(true);
    PadPress(GamepadButton::North);
    EXPECT_EQ(Selected(), "none");
    manager->SetSuppressDefaultSelection(false);
    EXPECT_EQ(Selected(), "P0");
    At(panel, 2).Select();
    Step();
    // The cursor follows onto the list item, but the panel still remembers P0, the last ordinary
    // selection.
    EXPECT_EQ(manager->CursorObject()->Parent(), &At(panel, 2).GetObject());
    EXPECT_EQ(panel.lastSelect.Get(), &At(panel, 0));
}

TEST_F(CursorManagerTest, ADisabledPanelHandsOverToItsNext) {
    CursorController& first = Panel("A", 200);
    CursorController& second = Panel("B", 600);
    Step();
    PadPress(GamepadButton::North);
    second.nextController = Ref<CursorController>(first);
    // Puts the second panel on top, so that disabling it leaves the manager a next panel to go to.
    manager->RegisterController(&second, true);
    // The hand-over happens inside this call: the checks below run without a frame.
    second.GetObject().SetActive(false);
    EXPECT_EQ(manager->PeekCursor(), &first);
    EXPECT_TRUE(first.IsEnable());
    EXPECT_EQ(Selected(), "A0");
}

TEST_F(CursorManagerTest, AHeldDirectionMovesOnceThenRepeats) {
    CursorController& panel = Panel("P", 200);
    Step();
    PadPress(GamepadButton::North);
    ASSERT_EQ(Selected(), "P0");
    std::vector<std::pair<double, std::string>> moves;
    std::string last = Selected();
    // Down the column: P0 -> P1 at once, -> P2 after half a second, and no further (the column ends).
    In().GamepadAxisMoved(PadId, GamepadAxis::LeftY, -1);
    // 60 frames of 0.01 s cover 0.6 s, enough for the move at once and the first repeat, with
    // steps fine enough to time them.
    for (int frame = 0; frame < 60; ++frame) {
        engine::FrameLoop::RunFrame(0.01);
        // The assignment inside the call also updates the last name, so each change is recorded
        // once.
        if (Selected() != last) moves.emplace_back(engine::Time::UnscaledSinceStart(), last = Selected());
    }
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].second, "P1");
    EXPECT_EQ(moves[1].second, "P2");
    EXPECT_NEAR(moves[1].first - moves[0].first, 0.5, 0.03);
    (void)panel;
}

TEST_F(CursorManagerTest, EveryReleaseRaisesOnClickWithWhatIsUnderThePointer) {
    CursorController& panel = Panel("P", 200);
    std::vector<std::string> released;
    module->onClick.Subscribe([&](Object* o) { released.push_back(o ? o->Name() : "nothing"); });
    int clicks = 0;
    // The cast holds because the panel's own entries are created as buttons.
    static_cast<engine::Button&>(At(panel, 0)).onClick.AddListener([&] { ++clicks; });
    In().MouseMoved({200, 900}, {0, 0});
    In().MouseButtonChanged(MouseButton::Left, true);
    Step();
    In().MouseButtonChanged(MouseButton::Left, false);
    Step();
    // Far from the column at x = 200, with no button under the pointer.
    In().MouseMoved({1500, 100}, {0, 0});
    In().MouseButtonChanged(MouseButton::Left, true);
    Step();
    In().MouseButtonChanged(MouseButton::Left, false);
    Step();
    // The module reports both releases, with a null object for the second, while the button itself
    // is clicked once.
    EXPECT_EQ(released, (std::vector<std::string>{"P0", "nothing"}));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace qz::input
