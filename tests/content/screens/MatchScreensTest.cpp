#include <gtest/gtest.h>

#include "backend/PlayfabManager.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/GameManager.h"
#include "match/IOnlineTable.h"
#include "match/MatchServices.h"
#include "server/Service.h"
#include "shell/IMatch.h"
#include "shell/app/ADManager.h"
#include "shell/app/PlatformBootstrap.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextUtils.h"
#include "shell/title/Title.h"
#include "shell/util/GameUtils.h"
#include "tests/content/screens/ScreensFixture.h"

namespace qz {
namespace {

using engine::Object;
using engine::SceneManager;
using engine::World;
using testing::Frames;
using testing::PressKey;
using testing::RunFramesUntil;

template <typename T>
T& Only() {
    std::vector<T*> all = World::FindAll<T>(true);
    EXPECT_EQ(all.size(), 1u);
    return *all.at(0);
}

class MatchScreensTest : public testing::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(RunFramesUntil([] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }));
        SceneManager::Load("GameFree");
        testing::LogLines log;
        bool up = RunFramesUntil(
            [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); });
        if (!up)
            for (const std::string& line : log.lines) std::printf("LOG %s\n", line.c_str());
        ASSERT_TRUE(up);
        Frames(2);
    }
    // Online tables are chosen at the title: a single-play table that found a mode set would leave.
    static void LeaveForTheTitle() {
        SceneManager::Load("Title");
        ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "Title"; }));
        Frames(2);
    }
};

TEST_F(MatchScreensTest, ThePauseMenuHoldsPlayAndEveryWayOutLeavesTheBackStackAsItWas) {
    MenuPause& pause = Only<MenuPause>();
    GameManager& manager = *GameManager::Instance();
    ASSERT_NE(IMatch::Current(), nullptr);
    EXPECT_FALSE(pause.IsActive());
    ASSERT_TRUE(manager.buttonPause);

    // The on-screen button opens it; Continue closes it.
    manager.buttonPause->Click();
    Frames(1);  // the menu binds its buttons when it first starts
    EXPECT_TRUE(pause.IsActive());
    EXPECT_TRUE(MatchServices::IsPause());
    EXPECT_FALSE(manager.CanInput());
    pause.uiParam.buttonContinue->Click();
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(MatchServices::IsPause());

    // Escape opens it, opens nothing more while it shows, and the settings page closes back to it.
    PressKey(engine::input::Key::Escape);
    EXPECT_TRUE(pause.GetObject().ActiveSelf());
    EXPECT_TRUE(MatchServices::IsPause());
    pause.uiParam.buttonGameSettings->Click();
    Frames(1);
    EXPECT_FALSE(pause.GetObject().ActiveSelf());
    EXPECT_TRUE(pause.SettingsObject()->ActiveSelf());
    EXPECT_FALSE(pause.uiParam.buttonContinue->interactable());
    PressKey(engine::input::Key::Escape);  // presses the settings page's close button
    Frames(2);
    EXPECT_FALSE(pause.SettingsObject()->ActiveSelf());
    EXPECT_TRUE(pause.GetObject().ActiveSelf());
    EXPECT_TRUE(pause.uiParam.buttonContinue->interactable());
    EXPECT_TRUE(MatchServices::IsPause());
    PressKey(engine::input::Key::Escape);  // presses Continue
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(MatchServices::IsPause());
    // Nothing is left on the stack: the next Escape opens the menu again rather than a dead entry.
    PressKey(engine::input::Key::Escape);
    EXPECT_TRUE(pause.IsActive());

    // A click beside the card acts as the back key: beside the settings page it returns to the menu,
    // beside the menu it closes it.
    engine::Object& canvas = engine::Canvas::Of(pause.GetObject())->GetObject();
    pause.uiParam.buttonGameSettings->Click();
    Frames(1);
    testing::ClickAt(canvas, {0.04f, 0.5f});
    Frames(2);
    EXPECT_FALSE(pause.SettingsObject()->ActiveSelf());
    EXPECT_TRUE(pause.GetObject().ActiveSelf());
    testing::ClickAt(canvas, {0.04f, 0.5f});
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(MatchServices::IsPause());
}

// However the paused settings page closes, its close button leaves the back stack with it: Escape then
// presses Continue, and the next Escape pauses again.
TEST_F(MatchScreensTest, EveryWayOfClosingThePausedSettingsPageLeavesTheBackKeyWorking) {
    MenuPause& pause = Only<MenuPause>();
    GameManager& manager = *GameManager::Instance();
    auto& input = engine::input::InputSystem::Main();
    input.GamepadConnected(1, "pad", engine::input::GamepadFamily::Xbox);
    auto pad = [&input](engine::input::GamepadButton button) {
        input.GamepadButtonChanged(1, button, true);
        Frames(1);
        input.GamepadButtonChanged(1, button, false);
        Frames(1);
    };
    enum class Close { CloseButton, Escape, PadB, PadStart };
    for (Close way : {Close::CloseButton, Close::Escape, Close::PadB, Close::PadStart}) {
        SCOPED_TRACE(static_cast<int>(way));
        manager.buttonPause->Click();
        Frames(1);
        ASSERT_TRUE(pause.GetObject().ActiveSelf());
        pause.uiParam.buttonGameSettings->Click();
        Frames(1);
        ASSERT_TRUE(pause.SettingsObject()->ActiveSelf());
        switch (way) {
            case Close::CloseButton: pause.uiParam.buttonExitGameSettings->Click(); break;
            case Close::Escape: PressKey(engine::input::Key::Escape); break;
            case Close::PadB: pad(engine::input::GamepadButton::East); break;
            case Close::PadStart: pad(engine::input::GamepadButton::Start); break;
        }
        ASSERT_TRUE(RunFramesUntil([&] { return pause.GetObject().ActiveSelf(); }));
        EXPECT_FALSE(pause.SettingsObject()->ActiveSelf());
        EXPECT_TRUE(MatchServices::IsPause());
        PressKey(engine::input::Key::Escape);  // Continue
        EXPECT_FALSE(pause.IsActive());
        EXPECT_FALSE(MatchServices::IsPause());
        PressKey(engine::input::Key::Escape);  // pauses again
        EXPECT_TRUE(pause.GetObject().ActiveSelf());
        PressKey(engine::input::Key::Escape);
        ASSERT_FALSE(pause.IsActive());
    }
}

// The pause menu's banner would cover the settings page's close button: it goes while the page shows
// and comes back with the menu.
TEST_F(MatchScreensTest, ThePauseMenusBannerMakesWayForItsSettingsPage) {
    PlatformBootstrap::StartAds();  // as the title does
    mobile::ad::ADManager* ads = mobile::ad::ADManager::Instance();
    ASSERT_TRUE(ads && RunFramesUntil([ads] { return ads->IsInitialized(); }));
    MenuPause& pause = Only<MenuPause>();
    GameManager::Instance()->buttonPause->Click();
    Frames(1);
    EXPECT_TRUE(ads->HasBanner());
    pause.uiParam.buttonGameSettings->Click();
    Frames(1);
    ASSERT_TRUE(pause.SettingsObject()->ActiveSelf());
    EXPECT_FALSE(ads->HasBanner());
    PressKey(engine::input::Key::Escape);  // the page's close button
    Frames(2);
    ASSERT_TRUE(pause.GetObject().ActiveSelf());
    EXPECT_TRUE(ads->HasBanner());
    PressKey(engine::input::Key::Escape);  // Continue
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(ads->HasBanner());
}

TEST_F(MatchScreensTest, ExitWithNothingEarnedGoesStraightToTheTitleOnce) {
    MenuPause& pause = Only<MenuPause>();
    GameManager::Instance()->buttonPause->Click();
    Frames(1);
    pause.uiParam.buttonExitToTitle->Click();
    EXPECT_TRUE(pause.isExit);
    pause.SetPause(false, true);  // ignored once the exit has started
    EXPECT_TRUE(pause.IsActive());
    ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "Title"; }));
}

TEST_F(MatchScreensTest, TheResultStoresThePlaySendsItAndShowsThePlayerOnTheBoards) {
    Result& result = Only<Result>();
    SystemManager& system = *SystemManager::Current();
    int32_t version = result.DataVersion();
    result.Show("highscores", 1234, {12, 3, 40, 12}, false, 50);
    EXPECT_TRUE(result.IsActive());
    EXPECT_TRUE(result.uiParam.objNewRecord->ActiveSelf());
    EXPECT_EQ(result.uiParam.textScore->Text(), "1234");
    EXPECT_EQ(result.uiParam.textHighScore->Text(), "1234");
    EXPECT_EQ(system.SaveData->record->GetHighScore("highscores"), 1234);
    EXPECT_EQ(result.Data().Phase, Result::BoardData::State::Connecting);
    EXPECT_FALSE(GameManager::Instance()->CanInput());
    ASSERT_TRUE(RunFramesUntil([&] { return result.Data().Phase == Result::BoardData::State::Ready; }, 20));
    EXPECT_EQ(result.DataVersion() - version, 5);  // start, three boards, end
    EXPECT_FALSE(result.uiParam.textConnection->GetObject().ActiveSelf());
    for (const auto* rows : {&result.Data().Total, &result.Data().Daily, &result.Data().Monthly}) {
        ASSERT_FALSE(rows->empty());
        EXPECT_TRUE(rows->front().isMine);
        EXPECT_EQ(rows->front().score, 1234);
    }
    EXPECT_EQ(result.uiParam.rankingPlates[0]->uiParam.textScore->Text(), "1234");
    EXPECT_EQ(system.netDataCache.meatPoint, 50);

    // A lower score next time is no record, and the board keeps the best.
    result.Show("highscores", 900, {1, 0, 0, 1}, false, 0);
    EXPECT_FALSE(result.uiParam.objNewRecord->ActiveSelf());
    EXPECT_EQ(result.uiParam.textHighScore->Text(), "1234");
    ASSERT_TRUE(RunFramesUntil([&] { return result.Data().Phase == Result::BoardData::State::Ready; }, 20));
    EXPECT_EQ(result.Data().Total.front().score, 1234);
}

TEST_F(MatchScreensTest, ATimeResultReadsAsATimeAndAFailedLoginShowsTheFailureText) {
    Result& result = Only<Result>();
    world.Service()->Get().Stop();
    PlayfabManager::Instance()->Logout();
    result.Show("timeattack", 83500, {0, 0, 0, 0}, true, 10);
    EXPECT_EQ(result.uiParam.textScore->Text(), "1:23.500");
    EXPECT_EQ(result.uiParam.textScoreCap->Text(), TextUtils::GetText(406));
    EXPECT_EQ(result.uiParam.textHighScoreCap->Text(), TextUtils::GetText(407));
    int32_t version = result.DataVersion();
    ASSERT_TRUE(RunFramesUntil([&] { return result.Data().Phase == Result::BoardData::State::Error; }, 20));
    EXPECT_EQ(result.DataVersion(), version + 1);
    EXPECT_EQ(result.uiParam.textConnection->Text(), TextUtils::GetText(2101));
    EXPECT_EQ(SystemManager::Current()->SaveData->record->GetHighScore("timeattack"), 83500);
    // Replay and Title still work.
    result.uiParam.buttonTitle->Click();
    ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "Title"; }));
}

// The online side of a table that has connected at once; whether the match-wait keys may leave is set
// by the test.
class ConnectedTable : public IOnlineTable {
public:
    bool canExit = true;
    engine::Task<> ConnectAsync(GameManager& manager, engine::CancellationToken) override {
        manager.isNetInitialized = true;
        co_return;
    }
    engine::Task<> SpawnPlayersAsync(GameManager&, engine::CancellationToken) override { co_return; }
    void FrameStep(GameManager&) override {}
    bool CanExitMatching(const GameManager&) const override { return canExit; }
    bool IsHandlingConnectFailure(const GameManager&) const override { return false; }
    void OnGameOver(GameManager&) override {}
    engine::Task<> LeaveAsync() override { co_return; }
    void Unregister(GameManager&) override {}
};

TEST_F(MatchScreensTest, WhileWaitingForAMatchPlusMinusAndEscapeLeaveOnlyWhereLeavingIsAllowed) {
    auto table = std::make_shared<ConnectedTable>();
    GameManager::onlineTable = table;
    auto& input = engine::input::InputSystem::Main();
    input.GamepadConnected(1, "pad", engine::input::GamepadFamily::Xbox);
    LeaveForTheTitle();
    enum class Press { Plus, Minus, Escape };
    const struct {
        OnlineMode mode;
        bool canExit;
        Press press;
        bool leaves;
    } cases[] = {
        {OnlineMode::Quick, false, Press::Minus, false},
        {OnlineMode::Quick, true, Press::Minus, true},
        {OnlineMode::Quick, true, Press::Plus, true},
        {OnlineMode::Friend_Client, true, Press::Escape, true},
        // A shared free table that has connected asks its own question instead.
        {OnlineMode::FreeMulti_Host, true, Press::Escape, false},
        {OnlineMode::FreeMulti_Client, true, Press::Minus, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.press));
        table->canExit = c.canExit;
        SystemManager::Current()->onlineMode = c.mode;
        SceneManager::Load("GameFree");
        Frames(1);  // the scene changes on the next frame
        ASSERT_TRUE(RunFramesUntil([] {
            return SceneManager::ActiveName() == "GameFree" && GameManager::Instance() &&
                   GameManager::Instance()->IsInitialized();
        }));
        GameManager& manager = *GameManager::Instance();
        ASSERT_EQ(manager.IsBattleMatchingWait(),
                  !(c.mode == OnlineMode::FreeMulti_Host || c.mode == OnlineMode::FreeMulti_Client));
        if (c.press == Press::Escape) {
            PressKey(engine::input::Key::Escape);
        } else {
            const auto button = c.press == Press::Plus ? engine::input::GamepadButton::Start
                                                       : engine::input::GamepadButton::Select;
            input.GamepadButtonChanged(1, button, true);
            Frames(1);
            input.GamepadButtonChanged(1, button, false);
            Frames(1);
        }
        // Leaving loads the title at once; the table that stays must not be on its way out either.
        if (c.leaves) {
            ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "Title"; }));
        } else {
            Frames(10);
            ASSERT_EQ(SceneManager::ActiveName(), "GameFree");
            EXPECT_FALSE(GameManager::Instance()->IsExitingToTitle());
        }
    }
    SystemManager::Current()->onlineMode = OnlineMode::None;
    GameManager::onlineTable = nullptr;
}

// In every solo mode the pause menu and the result lie over the mode's score and timer panels, its
// floating labels and its countdown, and the pointer over all of them.
TEST_F(MatchScreensTest, ThePauseMenuAndTheResultLieOverTheModesPanelsAndThePointerOverThem) {
    for (const char* scene : {"GameScore", "GameTimeAttack", "GameCombo", "GameGrillMaster", "GameBestFriend",
                              "GameFreeVertical", "GameFree"}) {
        SCOPED_TRACE(scene);
        SceneManager::Load(scene);
        ASSERT_TRUE(RunFramesUntil([scene] {
            return SceneManager::ActiveName() == scene && GameManager::Instance() &&
                   GameManager::Instance()->IsInitialized();
        }));
        Object& result = Only<Result>().GetObject();
        Object& pause = Only<MenuPause>().GetObject();
        Object* canvas = result.Parent();
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(pause.Parent(), canvas);
        const size_t count = canvas->ChildCount();
        ASSERT_GT(count, 0u);
        EXPECT_EQ(canvas->Child(count - 1).Tag(), "cursor_root");
        for (size_t i = 0; i < count; ++i) {
            const Object& child = canvas->Child(i);
            const bool hud = child.Name().starts_with("GameController_") || child.Name() == "ScoreLabels" ||
                             child.Name() == "CountDown";
            if (!hud) continue;
            EXPECT_LT(child.SiblingIndex(), pause.SiblingIndex()) << child.Name();
            EXPECT_LT(child.SiblingIndex(), result.SiblingIndex()) << child.Name();
        }
    }
}

// The table that waits for a match offers its way back to the title as a button, where single play has
// its pause button; single play never shows it.
TEST_F(MatchScreensTest, TheMatchingCancelButtonShowsOnlyWhileWaitingAndLeavesForTheTitle) {
    ASSERT_TRUE(GameManager::Instance()->buttonMatchingCancel);
    EXPECT_FALSE(GameManager::Instance()->buttonMatchingCancel->GetObject().ActiveInHierarchy());

    auto table = std::make_shared<ConnectedTable>();
    table->canExit = false;  // only the button may leave
    GameManager::onlineTable = table;
    LeaveForTheTitle();
    for (OnlineMode mode : {OnlineMode::Quick, OnlineMode::Friend_Host, OnlineMode::FreeMulti_Host}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SystemManager::Current()->onlineMode = mode;
        SceneManager::Load("GameFree");
        Frames(1);
        ASSERT_TRUE(RunFramesUntil([] {
            return SceneManager::ActiveName() == "GameFree" && GameManager::Instance() &&
                   GameManager::Instance()->IsInitialized();
        }));
        GameManager& manager = *GameManager::Instance();
        ASSERT_TRUE(manager.buttonMatchingCancel);
        engine::Button& cancel = *manager.buttonMatchingCancel;
        ASSERT_TRUE(cancel.GetObject().ActiveInHierarchy());
        EXPECT_TRUE(GameUtils::CanPushButton(cancel));
        if (mode == OnlineMode::Quick) {
            // A guest may not play the scene again for everyone: its pause menu's Retry only says so.
            testing::LogLines log;
            MenuPause& pause = Only<MenuPause>();
            pause.SetPause(true, true);
            Frames(1);  // the menu binds its buttons when it first shows
            pause.uiParam.buttonRetry->Click();
            Frames(3);
            EXPECT_TRUE(
                log.Contains("[MenuPause] Retry is only available to the host during an online session."));
            EXPECT_EQ(GameManager::Instance(), &manager);
            EXPECT_FALSE(pause.IsActive());
        }
        testing::ClickAt(cancel.GetObject());
        ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "Title"; }));
        EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::None);
    }
    GameManager::onlineTable = nullptr;
}

}  // namespace
}  // namespace qz
