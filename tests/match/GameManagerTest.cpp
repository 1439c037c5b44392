/*
 * Plays the match table through its GameManager: the limit on pieces on the grate, the order in
 * which a dish hands out cuts, Escape and the back stack, the countdown, and the click that flips
 * a piece. Piece and dish cases call the objects directly. Input cases feed key or mouse events,
 * step frames and then read the state back, so the length of each run matters as much as the
 * event. LoadTable has to come first, since manager and the scene objects are used right after it.
 */
#include <gtest/gtest.h>

#include "content/table/MeatCuts.h"
#include "engine/core/Assets.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/MatchServices.h"
#include "match/table/Dish.h"
#include "tests/match/TableFixture.h"

namespace qz::testing {
namespace {

using namespace engine;

class GameManagerTest : public TableTest {
protected:
    // Loads and instantiates the cut's template at once, with no frame in between. The piece is
    // only placed, not listed with the manager, so the caller decides when AddMeat happens.
    Meat& NewPiece(content::Cut cut = content::Cut::Loin) {
        auto made = Assets::LoadNow(content::MeatTemplateAddress(cut)).Result<Template>();
        Meat& meat = *made->Instantiate().GetComponent<Meat>();
        meat.GetTransform().SetPosition({0, -0.03f, 0});
        return meat;
    }
    // Both the object and its Dish are dereferenced unchecked, so the path must exist in the
    // loaded scene.
    Dish& DishNamed(const char* path) { return *World::Find(path)->GetComponent<Dish>(); }
};

// A stand-in countdown of 3.5 s that says while it shows.
Task<> ShowCountdown(bool* showing) {
    *showing = true;
    // The flag is written again after this wait, so what the pointer refers to must still exist
    // 3.5 s later, even if the caller has returned.
    co_await Delay(3.5f);
    *showing = false;
}

TEST_F(GameManagerTest, TheThirtiethPieceOnTheGrateFinishesTheOldest) {
    LoadTable();
    std::vector<Ref<Meat>> pieces;
    int done = 0;
    Meat::OnDone().Subscribe(manager, [&done] { ++done; });
    for (int i = 0; i < 30; ++i) {
        Meat& meat = NewPiece();
        manager->AddMeat(meat);
        manager->AddMeat(meat);  // a piece listed already is not listed twice
        pieces.emplace_back(meat);
    }
    // The thirtieth distinct piece pushes out the first: 30 added less 1 finished leaves 29. Had
    // the repeated AddMeat calls counted, the limit would have been hit after fifteen pieces.
    EXPECT_EQ(manager->OnPanMeats().size(), 29u);
    EXPECT_EQ(done, 1);
    // A finished piece is gone after the next frame, and its Ref then tests false.
    Frames(1);
    EXPECT_FALSE(pieces[0]);
    EXPECT_TRUE(pieces[1]);
    EXPECT_TRUE(manager->OnPanMeats().front() == pieces[1]);
}

TEST_F(GameManagerTest, ADishGivesItsCutsInTurnAndShowsBackTheLastHiddenViewPiece) {
    LoadTable();
    Dish& dish = DishNamed("Table/Dish_Beef");
    std::vector<int> types;
    for (int i = 0; i < 4; ++i) {
        Meat* meat = dish.CreateMeat({}, {0, 0.1f, 0}, false, false);
        ASSERT_NE(meat, nullptr);
        EXPECT_EQ(meat->MoveStateValue(), static_cast<int>(MoveState::MoveStart));  // it starts in the grip
        types.push_back(meat->MeatType());
    }
    // This dish has three cuts, 1, 3 and 4, so the fourth call wraps round to 1.
    EXPECT_EQ(types, (std::vector<int>{1, 3, 4, 1}));
    dish.SetDisable();
    EXPECT_EQ(dish.CreateMeat({}, {}, false, false), nullptr);
    dish.SetEnable();

    // View pieces are hidden from index 0 upwards and shown again in reverse, so a single show
    // brings back index 1 and leaves index 0 hidden.
    dish.HideViewOneMeat();
    dish.HideViewOneMeat();
    Object* first = dish.viewMeats[0].Get();
    Object* second = dish.viewMeats[1].Get();
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    dish.ShowViewOneMeat();
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_FALSE(first->ActiveSelf());
}

TEST_F(GameManagerTest, EscapePressesTheTopOfTheBackStackAndWithAnEmptyStackTogglesThePause) {
    LoadTable();
    Object* canvas = World::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Object& closeObject = Object::Create("Close", canvas);
    AddRect(closeObject).Place({0.5f, 0.5f}, {200, 100}, {0, 0});
    closeObject.AddComponent<Image>();
    auto& close = closeObject.AddComponent<Button>();
    int pressed = 0;
    close.onClick.AddListener([&pressed] { ++pressed; });
    manager->PushMenu(close);
    auto escape = [] {
        // Press and release each get a frame of their own. Without the release the key would stay
        // down and the next call would not be a new press.
        engine::input::InputSystem::Main().KeyChanged(engine::input::Key::Escape, true);
        FrameLoop::RunFrame(1.0 / 60);
        engine::input::InputSystem::Main().KeyChanged(engine::input::Key::Escape, false);
        FrameLoop::RunFrame(1.0 / 60);
    };
    escape();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(MatchServices::IsPause());
    // With a panel over it the player cannot reach the button, and Escape presses nothing.
    Object& cover = Object::Create("Cover", canvas);
    // The cover is added to the canvas after the button and shares its centre. At 400 by 300 it
    // hides the whole 200 by 100 button.
    AddRect(cover).Place({0.5f, 0.5f}, {400, 300}, {0, 0});
    cover.AddComponent<Image>();
    escape();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(MatchServices::IsPause());
    cover.SetActive(false);
    escape();
    EXPECT_EQ(pressed, 2);
    // Hiding the cover made the button reachable again. Only taking it off the stack lets Escape
    // fall through to the pause.
    manager->PopMenu(close);
    escape();
    EXPECT_TRUE(MatchServices::IsPause());
    EXPECT_FALSE(manager->CanInput());
    escape();
    EXPECT_FALSE(MatchServices::IsPause());
}

TEST_F(GameManagerTest, TheCountdownHoldsInputUntilItHasFinished) {
    static bool showing;  // the fixture steps frames after the test body, so this outlives it
    showing = false;
    LoadTable("GameFree", "test", [this](GameManager& m) {
        mode->countdown = true;
        m.screens.countdownActive = [] { return showing; };
        m.screens.countdownShowAsync = [] { return ShowCountdown(&showing); };
    });
    // LoadTable returns while the countdown still shows, so the manager is not yet initialized.
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_FALSE(manager->CanInput());
    Run(1.0f);
    // One second in, the same kind of drag that puts a piece on the grate in the flip test must
    // yield nothing. The 3 s after it carry the clock past 3.5 s.
    Drag(OnScreen(World::Find("Table/Dish_Beef")->GetTransform().Position()), OnScreen({0, 0, 0}));
    EXPECT_TRUE(Pieces().empty());
    Run(3.0f);
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_TRUE(manager->CanInput());
}

TEST_F(GameManagerTest, AQuickClickFlipsButAHeldPressOrAMovedOneDoesNot) {
    LoadTable();
    Drag(OnScreen(World::Find("Table/Dish_Beef")->GetTransform().Position()), OnScreen({0, 0, 0}));
    Run(0.5f);
    ASSERT_EQ(Pieces().size(), 1u);
    Meat* meat = Pieces()[0];
    const Vec2 at = OnScreen(meat->GetTransform().Position());
    MoveTo(at);
    Press();
    // Holding for 0.3 s is already too long for a click. The 0.4 s after the release gives a wrong
    // flip time to show up in SideValue.
    Run(0.3f);
    Release();
    Run(0.4f);
    EXPECT_EQ(meat->SideValue(), 0);
    // A click need not hit the exact centre: 9 units off still flips the piece from side 0 to side
    // 1.
    Click(OnScreen(meat->GetTransform().Position()) + Vec2(0, 9));
    Run(0.4f);
    EXPECT_EQ(meat->SideValue(), 1);
    MoveTo(OnScreen(meat->GetTransform().Position()));
    Press();
    // Here the press is short, but the pointer travels 11 units before the release, so it no
    // longer counts as a click and the side stays 1.
    MoveTo(mouse + Vec2(11, 0));
    Release();
    Run(0.4f);
    EXPECT_EQ(meat->SideValue(), 1);
}

}  // namespace
}  // namespace qz::testing
