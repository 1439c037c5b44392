/*
 * Runs each game mode's rules without a table: the tests make up servings by calling AddScore with
 * a cut, a grade, points, an eating place and a level, and compare score, counters, labels and
 * achievements. A mode has to be initialized before it is played, and its clock moves only when
 * UpdateGame is called and frames are run, which the loops do in turn. Meat points come from the
 * fixture's rows unless a test installs its own. The last part covers the timer, the label pool,
 * the fading and the countdown on their own.
 */
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "match/GameTimer.h"
#include "match/hud/ComboIndicator.h"
#include "match/hud/CountDown.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/modes/GameController_Combo.h"
#include "match/modes/GameController_Free.h"
#include "match/modes/GameController_GrillMaster.h"
#include "match/modes/GameController_Net.h"
#include "match/modes/GameController_Score.h"
#include "match/modes/GameController_TimeAttack.h"
#include "match/modes/ModeRules.h"
#include "tests/match/modes/ModeFixture.h"

namespace qz::testing {
namespace {

using namespace engine;
using G = Meat::Grade;

// ---- Score attack ----

TEST_F(ModeTest, ScoreAttackCountsDownAndAPerfectPieceBuysTwoSecondsUpToTheFullTime) {
    auto& mode = Make("Mode").AddComponent<GameController_Score>();
    // The mode makes its timer from this template, so it has to be set before Initialize.
    mode.gameTimerTemplate = std::make_shared<Template>([](Object* parent) -> Object& {
        Object& root = Object::Create("Timer", parent);
        root.AddComponent<GameTimer>();
        return root;
    });
    mode.Initialize();
    ASSERT_TRUE(mode.gameTimer);
    // One update and one frame per pass; sixty of them take the clock from 120 to about 119.
    for (int i = 0; i < 60; ++i) {
        mode.UpdateGame();
        Run(Frame);
    }
    EXPECT_NEAR(mode.gameTimer->RemainingTime(), 119.0f, 0.05f);
    mode.AddScore(1, G::Grade_Perfect, 100, 0, 8);
    // 119 plus the two seconds would be 121, so the clock is held at its full 120.
    EXPECT_FLOAT_EQ(mode.gameTimer->RemainingTime(), 120.0f);
    mode.AddScore(1, G::Grade_Perfect, 100, 0, 8);
    mode.AddScore(2, G::Grade_Burn, -10, 0, 10);
    EXPECT_FLOAT_EQ(mode.gameTimer->RemainingTime(), 120.0f);
    // 100 + 100 - 10: in this mode a burnt piece does take points away.
    EXPECT_EQ(mode.score, 190);
    EXPECT_EQ(mode.perfect_count, 2);
    EXPECT_EQ(mode.eat_count, 3);
    EXPECT_EQ(mode.meat_point, 8);  // 2 x 2 twice, nothing for the burnt piece
    EXPECT_EQ(shownInOrder, (std::vector<std::string>{"+ 100", "+ 100", "-10"}));
    ASSERT_EQ(Labels().size(), 3u);
    EXPECT_TRUE(Labels()[2].red);
    EXPECT_FALSE(Labels()[2].badge);
    EXPECT_TRUE(Labels()[0].badge);
    EXPECT_FALSE(Labels()[0].red);

    // A hundredth of a second is shorter than a frame, so after one frame the second update finds
    // the time used up.
    mode.gameTimer->SetTimer(0.01f);
    mode.UpdateGame();
    Run(Frame);
    mode.UpdateGame();
    EXPECT_TRUE(mode.IsGameOver());
}

// The keys end at 5000, so a score of 7000 gives five. However many there are, they are stored
// once, and with none nothing is stored.
TEST_F(ModeTest, ScoreAttackReportsEachThousandReached) {
    const struct {
        int score;
        std::vector<std::string> keys;
        int stores;
    } cases[] = {{999, {}, 0},
                 {2000, {"score1000", "score2000"}, 1},
                 {7000, {"score1000", "score2000", "score3000", "score4000", "score5000"}, 1}};
    for (const auto& c : cases) {
        // The lists belong to the fixture and would gather the keys of all the cases.
        achievements.clear();
        stores = 0;
        auto& mode = Make("Mode").AddComponent<GameController_Score>();
        mode.score = c.score;
        EXPECT_EQ(mode.OnResult(), c.score);
        EXPECT_EQ(achievements, c.keys) << c.score;
        EXPECT_EQ(stores, c.stores) << c.score;
    }
}

// ---- Time attack ----

TEST_F(ModeTest, TimeAttackNeverLosesPointsStopsAtItsTargetAndTimesTheMatch) {
    auto& mode = Make("Mode").AddComponent<GameController_TimeAttack>();
    mode.Initialize();
    mode.AddScore(3, G::Grade_Burn, -10, 0, 10);
    EXPECT_EQ(LastLabel(), "Ewww");
    // The minus ten is dropped, unlike in score attack, and the label shows a word in place of the
    // number.
    EXPECT_EQ(mode.score, 0);
    mode.AddScore(3, G::Grade_Raw, 0, 0, 0);
    EXPECT_EQ(LastLabel(), "Ewww");
    // Set just below the target: 2450 + 100 would be 2550, but the score stops at 2500 and the
    // match is over.
    mode.score = 2450;
    mode.AddScore(3, G::Grade_Perfect, 100, 0, 8);
    EXPECT_EQ(LastLabel(), "+ 100");
    EXPECT_EQ(mode.score, 2500);
    EXPECT_TRUE(mode.IsGameOver());
    // Cut 3 is worth 4, doubled for perfect; the burnt and the raw piece have a factor of 0.
    EXPECT_EQ(mode.meat_point, 8);
    // The target has been reached already, yet the time still goes on with every update. 90 frames
    // are 1.5 s, and the result is in milliseconds.
    for (int i = 0; i < 90; ++i) {
        mode.UpdateGame();
        Run(Frame);
    }
    EXPECT_NEAR(mode.GetResult(), 1500, 1);  // 90 frames of a sixtieth, summed in floats
    EXPECT_TRUE(mode.IsResultTime());
}

TEST_F(ModeTest, TimeAttackReportsTheTimesBeaten) {
    // The limits count as beaten: exactly 120000 still earns time2 and exactly 180000 time1, while
    // half a second more earns nothing.
    const struct {
        int ms;
        std::vector<std::string> keys;
    } cases[] = {{90000, {"time1", "time2", "time3"}},
                 {120000, {"time1", "time2"}},
                 {180000, {"time1"}},
                 {180500, {}}};
    for (const auto& c : cases) {
        achievements.clear();
        stores = 0;
        // Gives OnResult a chosen time through the virtual call, so that no minutes have to be
        // played.
        struct Timed : GameController_TimeAttack {
            int ms = 0;
            int GetResult() override { return ms; }
        };
        auto& mode = Make("Mode").AddComponent<Timed>();
        mode.ms = c.ms;
        mode.OnResult();
        EXPECT_EQ(achievements, c.keys) << c.ms;
        EXPECT_EQ(stores, c.keys.empty() ? 0 : 1) << c.ms;
    }
}

// ---- Combo ----

class ComboTest : public ModeTest {
protected:
    GameController_Combo& MakeCombo() {
        auto& mode = Make("Combo").AddComponent<GameController_Combo>();
        Object& indicator = Make("Indicator");
        // Wired up before Initialize, as the scene would have it.
        mode.uiParam.comboIndicator = Ref<ComboIndicator>(indicator.AddComponent<ComboIndicator>());
        mode.Initialize();
        return mode;
    }
};

TEST_F(ComboTest, AWrongCutOnlyBreaksTheComboAndTheCurrentOrderStays) {
    auto& mode = MakeCombo();
    ASSERT_EQ(mode.loaded_combo_list.size(), 5u);
    const int order = mode.CurrentOrder();
    mode.AddScore(order, G::Grade_Perfect, 100, 0, 8);
    EXPECT_EQ(mode.ComboCount(), 1);
    const int next = mode.CurrentOrder();
    // Cleared so that the check for no label at the end sees the wrong cut alone.
    shownInOrder.clear();
    // Picks a cut that is surely not the ordered one: the next number, or 1 after 5, since cuts
    // run from 1 to 5.
    mode.AddScore(next == 5 ? 1 : next + 1, G::Grade_Perfect, 100, 0, 8);
    EXPECT_EQ(mode.ComboCount(), 0);
    EXPECT_EQ(mode.CurrentOrder(), next);
    EXPECT_TRUE(shownInOrder.empty());
}

TEST_F(ComboTest, TheComboMultipliesThePointsWhileTheLabelShowsThemPlain) {
    auto& mode = MakeCombo();
    // The order is asked for again each time, because every serving moves the list on.
    for (int i = 0; i < 3; ++i) mode.AddScore(mode.CurrentOrder(), G::Grade_OK, 60, 0, 5);
    // The OK pieces count 30 here, times a combo of 1, 2 and 3.
    EXPECT_EQ(mode.score, 30 + 60 + 90);
    EXPECT_EQ(mode.ComboCount(), 3);
    mode.AddScore(mode.CurrentOrder(), G::Grade_Perfect, 100, 0, 8);
    EXPECT_EQ(mode.ComboCount(), 4);
    // The perfect piece counts its full 100, times the combo of 4.
    EXPECT_EQ(mode.score, 180 + 400);
    EXPECT_EQ(LastLabel(), "+ 100");
    EXPECT_EQ(mode.done_count, 4);
    // The list is topped up to five after every serving.
    EXPECT_EQ(mode.loaded_combo_list.size(), 5u);
}

TEST_F(ComboTest, ARawPieceOfTheOrderIsServedWithoutPointsButEarnsItsMeatPoints) {
    // These rows give a raw piece a factor of 0.5 where the fixture has 0, so its meat points can
    // be seen. All cuts are worth 4, so the sum doesn't depend on which ones are ordered.
    MatchServices::Install().commonData = [](int id) -> std::optional<float> {
        return id < 110 ? 4.0f : id == 111 ? 0.5f : id == 113 ? 1.0f : 0.0f;
    };
    auto& mode = MakeCombo();
    mode.AddScore(mode.CurrentOrder(), G::Grade_OK, 60, 0, 5);
    // Noted before the raw piece is served: unlike a wrong cut, it closes its order, and this one
    // has to move up.
    const int second = mode.loaded_combo_list[1];
    mode.AddScore(mode.CurrentOrder(), G::Grade_Raw, 0, 0, 0);
    EXPECT_EQ(LastLabel(), "ewwww");
    EXPECT_EQ(mode.ComboCount(), 0);
    EXPECT_EQ(mode.score, 30);
    // 4 x 1 for the OK piece and 4 x 0.5 for the raw one.
    EXPECT_EQ(mode.meat_point, 4 + 2);
    EXPECT_EQ(mode.CurrentOrder(), second);
}

TEST_F(ComboTest, TheTenthComboIsReportedAndTheClockEndsTheMatch) {
    auto& mode = MakeCombo();
    for (int i = 0; i < 10; ++i) mode.AddScore(mode.CurrentOrder(), G::Grade_OK, 60, 0, 5);
    // Ten servings in a row give the key once, at the tenth, and nothing on the way there.
    EXPECT_EQ(achievements, (std::vector<std::string>{"combo10"}));
    // Has to be set before Initialize, which starts the clock from it. The 40 frames below are two
    // thirds of a second, longer than the half second given.
    mode.TIME_MAX = 0.5f;
    mode.Initialize();
    for (int i = 0; i < 40; ++i) {
        mode.UpdateGame();
        Run(Frame);
    }
    EXPECT_TRUE(mode.IsGameOver());
    // Exactly zero: the time left doesn't run below it.
    EXPECT_EQ(mode.RemainingTime(), 0.0f);
}

TEST_F(ModeTest, OnlyTheLatestComboNumberHidesTheIndicator) {
    auto& indicator = Make("Indicator").AddComponent<ComboIndicator>();
    indicator.Show("1");
    Run(1.0f);
    // Starts a wait of its own. At 1.4 s after the first number its wait is over, but the second
    // one has run for only 0.4 s, so the indicator has to stay.
    indicator.Show("2");
    Run(0.4f);  // the first number's wait is over
    EXPECT_TRUE(indicator.GetObject().ActiveSelf());
    Run(1.0f);
    EXPECT_FALSE(indicator.GetObject().ActiveSelf());
}

// ---- Grill master ----

TEST_F(ModeTest, GrillMasterTakesElevenPiecesAndLosesAThousandASecond) {
    auto& mode = Make("Mode").AddComponent<GameController_GrillMaster>();
    auto& dish = Make("Dish").AddComponent<Dish>();
    mode.dish = Ref<Dish>(dish);
    mode.Initialize();
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(dish.CanCreateMeat()) << i;
        // Raises the event that a new piece would raise, so the mode counts it without a real
        // piece being made.
        Meat::OnCreate().Raise();
    }
    EXPECT_FALSE(dish.CanCreateMeat());
    EXPECT_EQ(mode.MeatAmountView(), 0);
    mode.AddScore(1, G::Grade_Perfect, 35080, 0, 8);
    for (int i = 0; i < 60; ++i) {
        mode.UpdateGame();
        Run(Frame);
    }
    // 250000 to start with, less a thousand for the second, plus the piece's points. The tolerance
    // of 20 is a little over one frame's loss, 1000 / 60 or about 17.
    EXPECT_NEAR(mode.CurrentScore(), 250000 - 1000 + 35080, 20);
    for (int i = 0; i < 10; ++i) Meat::OnDone().Raise();
    // All eleven have been taken, but the match goes on until the last of them is done.
    EXPECT_FALSE(mode.IsGameOver());
    Meat::OnDone().Raise();
    EXPECT_TRUE(mode.IsGameOver());
    EXPECT_EQ(mode.done_count, 11);

    mode.Initialize();
    // 260 s at a thousand a second is 10000 more than the start, so the result has to stop at
    // zero. It also shows that the second Initialize dropped the 35080 from before.
    for (int i = 0; i < 260 * 60; ++i) {
        mode.UpdateGame();
        Run(Frame);
    }
    EXPECT_EQ(mode.GetResult(), 0);
}

// ---- Best friend ----

class BestFriendTest : public ModeTest {
protected:
    void SetUp() override {
        ModeTest::SetUp();
        mode = &Make("Mode").AddComponent<GameController_BestFriend>();
        // The cups' areas are 1 to 3; area 0 is the player's own mouth.
        for (int i = 1; i <= 3; ++i) {
            auto& cup = Make("Cup").AddComponent<FriendCup>();
            cup.eat_area_id = i;
            mode->friendCups.push_back(Ref<FriendCup>(cup));
        }
        mode->Initialize();
        // Gives the guests time to place their first orders, which the tests read right away.
        Step(0.2f);
    }
    void Step(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / Frame)); ++i) {
            // The mode is updated before the frame, so every update works with the time of the
            // frame before it.
            mode->UpdateGame();
            Run(Frame);
        }
    }
    // The levels that give each doneness: 1 from 2 to 4, 2 from 5 to 7, 3 at 8.
    static int LevelFor(int doneness) { return doneness == 1 ? 3 : doneness == 2 ? 6 : 8; }
    // Runs the cups until `cup` has exactly `left` seconds on its order: whole frames, then one to the mark.
    void LeaveOn(FriendCup& cup, float left) {
        while (cup.timeleft() - left > 0.25f) Step(Frame);
        // What is left, just under a quarter of a second, passes as one odd frame, so the time
        // lands on the mark without the rounding errors of whole frames. The update after it lets
        // the cup take that time in.
        FrameLoop::RunFrame(cup.timeleft() - left);
        mode->UpdateGame();
    }
    // Ids start at 1 and the vector at 0, so an id of 0 must not be passed.
    FriendCup& Cup(int id) { return *mode->friendCups[static_cast<size_t>(id - 1)]; }

    GameController_BestFriend* mode = nullptr;
};

TEST_F(BestFriendTest, AServingAtTheWantedDonenessEarnsTheTimeLeftRoundedToEven) {
    // 100 plus the seconds left, with a half rounded to the even neighbour: 12.5 gives 12 and 13.5
    // gives 14. Rounding halves up would give 113 for the first.
    for (const auto& [left, points] : {std::pair{12.5f, 112}, std::pair{13.5f, 114}}) {
        auto order = Cup(1).GetCurrentOrder();
        ASSERT_TRUE(order);
        LeaveOn(Cup(1), left);
        // Compared exactly, because a time even slightly off 12.5 is no tie and would not test the
        // rounding.
        ASSERT_EQ(Cup(1).timeleft(), left);
        const int before = mode->score;
        mode->AddScore(order->first, G::Grade_OK, 0, 1, LevelFor(order->second));
        EXPECT_EQ(mode->score - before, points);
        EXPECT_EQ(LastLabel(), "+" + std::to_string(points));
        // Passes the pause after a serving, so that the next round finds a new order.
        Step(1.1f);
    }
    EXPECT_TRUE(mode->IsTrophy());
}

TEST_F(BestFriendTest, WrongDonenessEarnsFiftyAndRefusalsLoseTheTrophy) {
    auto order = *Cup(2).GetCurrentOrder();
    // Right cut, wrong doneness: 2 if 1 is wanted, otherwise 1.
    mode->AddScore(order.first, G::Grade_OK, 0, 2, LevelFor(order.second == 1 ? 2 : 1));
    EXPECT_EQ(mode->score, 50);
    EXPECT_EQ(LastLabel(), "+50");
    // The order is closed even though the doneness was wrong.
    EXPECT_FALSE(Cup(2).GetCurrentOrder());
    // Between two orders nothing is wanted.
    mode->AddScore(order.first, G::Grade_OK, 0, 2, 6);
    EXPECT_EQ(LastLabel(), "No thanks!");
    EXPECT_FALSE(mode->IsTrophy());
    EXPECT_EQ(mode->score, 50);
    // The player's own mouth counts for nothing.
    mode->AddScore(order.first, G::Grade_OK, 0, 0, 6);
    // A serving to area 0 adds nothing, although its cut and level are the same as in the refused
    // one above.
    EXPECT_EQ(mode->score, 50);
}

TEST_F(BestFriendTest, OverdoneAndBurntPiecesOfTheRightCutAreRefusedAndCloseTheOrder) {
    // Guest 1 gets the burnt piece and guest 3 the overdone one, so both start with an untouched
    // first order.
    for (int area : {1, 3}) {
        auto order = *Cup(area).GetCurrentOrder();
        const size_t toCome = Cup(area).OrdersToCome();
        // Burnt with levels that would read as the wanted doneness, or overdone at 9.
        if (area == 1)
            mode->AddScore(order.first, G::Grade_Burn, -10, area, LevelFor(order.second));
        else
            mode->AddScore(order.first, G::Grade_OK, 0, area, 9);
        EXPECT_EQ(LastLabel(), "Ewww");
        EXPECT_EQ(mode->score, 0);
        EXPECT_FALSE(Cup(area).GetCurrentOrder());
        // The refused order is not put back, and the ones waiting behind it stay as they were.
        EXPECT_EQ(Cup(area).OrdersToCome(), toCome);
    }
    // Refused pieces earn no meat points either, not even the overdone one, whose grade is OK.
    EXPECT_EQ(mode->meat_point, 0);
}

TEST_F(BestFriendTest, TheMatchEndsWhenEveryGuestIsDoneAndTimeOutsKeepTheTrophy) {
    // Guest 1 is served everything; the others' orders all time out.
    for (int served = 0; served < 9; ++served) {
        auto order = Cup(1).GetCurrentOrder();
        ASSERT_TRUE(order) << served;
        mode->AddScore(order->first, G::Grade_Perfect, 100, 1, LevelFor(order->second));
        // A little over the pause between two orders, so the next pass finds one; a guest has nine
        // in all.
        Step(1.05f);
    }
    EXPECT_TRUE(Cup(1).IsFinished());
    // One guest being done is not enough: the other two still have orders to come.
    EXPECT_FALSE(mode->IsGameOver());
    mode->AddScore(1, G::Grade_Perfect, 100, 1, 8);
    EXPECT_EQ(LastLabel(), "No thanks!");
    EXPECT_FALSE(mode->IsTrophy());

    // A fresh match where nobody is refused: every order times out.
    achievements.clear();
    // Starts over with the same cups, which also has to give back the trophy lost just before.
    mode->Initialize();
    for (auto& cup : mode->friendCups) cup->GetObject().SetActive(true);
    // Nine orders at 31.2 s each, time to run out and pause included, about 281 s. The guests wait
    // side by side, so this covers all three.
    Step(9 * 31.2f);
    EXPECT_TRUE(mode->IsGameOver());
    EXPECT_EQ(achievements, (std::vector<std::string>{"best_friend"}));
}

// ---- Free table ----

TEST_F(ModeTest, FreeTableLabelsFollowTheSettingWhileMeatPointsAlwaysCount) {
    auto& mode = Make("Mode").AddComponent<GameController_Free>();
    mode.Initialize();
    for (bool on : {true, false}) {
        shownInOrder.clear();
        // This setting is global, so it is taken out again below before the lambda can reach
        // another test.
        GameController_Free::FreeModeTextEnabled = [on] { return on; };
        mode.AddScore(5, G::Grade_Perfect, 100, 0, 8);
        mode.AddScore(5, G::Grade_Burn, -10, 0, 10);
        mode.AddScore(5, G::Grade_Rare, 10, 0, 2);
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"Perfect!", "Ewww", "Yum!"} : std::vector<std::string>{};
        EXPECT_EQ(shownInOrder, expected);
    }
    GameController_Free::FreeModeTextEnabled = nullptr;
    // Cut 5 is worth 6: 12 for perfect, 0 for burnt and 3 for rare, counted in both passes.
    EXPECT_EQ(mode.meat_point, 2 * (12 + 0 + 3));
    EXPECT_EQ(mode.score, 0);
    EXPECT_FALSE(mode.IsGameOver());
}

// ---- Online battle ----

TEST_F(ModeTest, BattleScoresGoToTheEatersSeatAndNeverBelowZero) {
    auto& mode = Make("Mode").AddComponent<GameController_Net>();
    // An id beyond the number of players gets the first place; it does not wrap around. With four
    // players, 7 gives place 1, where a remainder would give 4.
    const struct {
        int players, id;
        ScorePos pos;
    } places[] = {{4, 0, ScorePos::NetP4_1}, {4, 3, ScorePos::NetP4_4}, {4, 7, ScorePos::NetP4_1},
                  {3, 1, ScorePos::NetP3_2}, {3, 3, ScorePos::NetP3_1}, {2, 1, ScorePos::NetP2_2},
                  {2, 2, ScorePos::NetP2_1}};
    for (const auto& p : places) {
        mode.SetPlayerNum(p.players);
        EXPECT_EQ(mode.ResolveScorePos(p.id), p.pos) << p.players << " " << p.id;
    }
    // Tells the mode which seat is its own, from which GetResult reads further down.
    mode.SetNetId(1);
    mode.AddScoreReceive(1, -10, static_cast<int>(G::Grade_Burn));
    // The label shows the minus ten, but the seat's score stops at zero.
    EXPECT_EQ(mode.GetResults()[1], 0);
    EXPECT_EQ(LastLabel(), "-10");
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_TRUE(Labels()[0].red);
    mode.AddScoreReceive(1, 0, static_cast<int>(G::Grade_Perfect));
    // The badge follows the grade, even when the piece brings no points.
    EXPECT_TRUE(Labels()[1].badge);
    mode.AddScoreReceive(1, 80, static_cast<int>(G::Grade_OK));
    // Exactly 80: the earlier minus ten is not carried as a debt.
    EXPECT_EQ(mode.GetResult(), 80);
    // A seat outside the table's four is dropped, the host's own -1 included.
    const auto before = mode.GetResults();
    mode.AddScoreReceive(-1, 50, 2);
    mode.AddScoreReceive(4, 50, 2);
    // Both calls have to leave the list as it was, neither writing outside it nor making it
    // longer.
    EXPECT_EQ(mode.GetResults(), before);
}

// ---- Timer ----

TEST_F(ModeTest, TheStandaloneTimerFillsItsGaugeOnlyWhenTheTimeChanges) {
    // The timer finds its parent by this tag, so the object has to exist before
    // InitializeStandalone.
    Make("Root").SetTag("game_timer");
    auto& timer = Make("Timer").AddComponent<GameTimer>();
    auto& gauge = Make("Gauge").AddComponent<Image>();
    timer.uiParam.imageTimeGauge = Ref<Image>(gauge);
    timer.InitializeStandalone();
    EXPECT_EQ(timer.GetObject().Parent()->Tag(), "game_timer");
    EXPECT_FLOAT_EQ(gauge.fillAmount, 1.0f);
    timer.SetTimer(60);
    // 60 of the full 120 seconds.
    EXPECT_FLOAT_EQ(gauge.fillAmount, 0.5f);
    // A value the timer would not set itself: if it is still there after the same time is set
    // again, the gauge was left alone.
    gauge.fillAmount = 0.25f;
    timer.SetTimer(60);
    EXPECT_FLOAT_EQ(gauge.fillAmount, 0.25f);
    timer.AddTimer(-100);
    // 60 - 100 would be -40, but the time is held at -1. Counting down, as below, ends at exactly
    // zero.
    EXPECT_FLOAT_EQ(timer.RemainingTime(), -1.0f);
    timer.SetTimer(0.5f);
    // A full second of updates for half a second of time, so the timer also has to stay at zero
    // once it is there.
    for (int i = 0; i < 60; ++i) {
        timer.UpdateTimer();
        Run(Frame);
    }
    EXPECT_EQ(timer.RemainingTime(), 0.0f);
    EXPECT_TRUE(timer.IsFinished());
}

// ---- Interface ----

TEST_F(ModeTest, ThePoolDropsALabelWhenEveryOneIsBusyAndAHookCanTakeThemAll) {
    // One more than the pool holds: the fifth text is dropped and replaces none of those on show.
    for (int i = 0; i < 5; ++i)
        ScoreLabelManager::Show("+ " + std::to_string(i), ScorePos::Solo, ScoreType::Common);
    ASSERT_EQ(Labels().size(), 4u);
    EXPECT_EQ(Labels()[3].text, "+ 3");
    EXPECT_EQ(AddRect(labels->labels[0]->GetObject()).AnchoredPosition(), Vec2(0, -140));
    // Long enough for a label's hold and fade, after which all four are free again.
    Run(0.8f);
    EXPECT_TRUE(Labels().empty());

    // Replaces the fixture's hook. Returning true takes the label away from the pool, so nothing
    // is shown.
    ScoreLabelManager::ShowOverride = [](const std::string&, ScorePos, ScoreType) { return true; };
    ScoreLabelManager::Show("+ 5", ScorePos::Friend2, ScoreType::Perfect);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(ModeTest, ALabelFadesOnlyWhileItsShowIsCurrent) {
    ScoreLabel& label = *labels->labels[0];
    label.FadeOutQuick(0.5f);  // not showing: nothing
    EXPECT_FALSE(label.GetObject().ActiveSelf());
    // The group for fading is added when a fade needs it; a fade that did not happen must not
    // leave one behind.
    EXPECT_EQ(label.GetObject().GetComponent<CanvasGroup>(), nullptr);
    label.FadeSeconds = 0.5f;
    label.Show("+ 1", ScorePos::Friend3, ScoreType::Common);
    EXPECT_EQ(AddRect(label.GetObject()).AnchoredPosition(), Vec2(500, 320));
    Run(0.95f);  // the hold, then halfway through the fade
    ASSERT_NE(label.GetObject().GetComponent<CanvasGroup>(), nullptr);
    // 0.95 s is a hold of 0.7 s and half of the 0.5 s fade, so the alpha is near one half; the
    // tolerance allows for a few frames.
    EXPECT_NEAR(label.GetObject().GetComponent<CanvasGroup>()->alpha, 0.5f, 0.1f);
    label.Show("+ 2", ScorePos::Solo, ScoreType::Common);  // a new show keeps the label up for its own hold
    // The first show's fade would have ended 0.25 s into this run, while the new hold lasts 0.7 s.
    // Active with full alpha means that the old fade was stopped and its alpha undone.
    Run(0.6f);
    EXPECT_TRUE(label.GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(label.GetObject().GetComponent<CanvasGroup>()->alpha, 1.0f);
    label.FadeOutQuick(0.2f);
    Run(0.3f);
    // The quick fade works during the hold too, without waiting for its end.
    EXPECT_FALSE(label.GetObject().ActiveSelf());
}

TEST_F(ModeTest, TheCountdownShowsThreeTwoOneOverThreeAndAHalfSeconds) {
    auto& countdown = Make("CountDown").AddComponent<CountDown>();
    countdown.text = Ref<Label>(Make("Text").AddComponent<Label>());
    bool done = false;
    // The coroutine gets its references as parameters and captures nothing. Captures live in the
    // lambda object, which is gone after this statement, while parameters are kept in the
    // coroutine's own frame.
    [](CountDown& c, bool& d) -> Task<> {
        co_await c.ShowAsync();
        d = true;
    }(countdown, done)
                                     .Forget();
    // Active without a frame having run: the coroutine starts at once, up to its first wait.
    EXPECT_TRUE(countdown.IsActive());
    std::vector<std::string> seen;
    // Stops after four seconds at the latest, so a countdown that doesn't end fails the check
    // below and doesn't hang the test.
    for (int i = 0; i < 4 * 60 && !done; ++i) {
        Run(Frame);
        const std::string now = countdown.text->Text();
        // Notes a text only when it changes, so the list holds the order of the texts and not one
        // entry per frame.
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(countdown.IsActive());
    // The blank comes first: for a moment the countdown is up but shows no number yet.
    EXPECT_EQ(seen, (std::vector<std::string>{" ", "3", "2", "1"}));
}

}  // namespace
}  // namespace qz::testing
