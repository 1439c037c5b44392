/*
 * Clicks through the game's own menus and saves a picture of each screen under test-images/play,
 * once for each of four locales. In both tests a single drawing player outlives the loop, while
 * each pass builds its own shell world and registers the scenes again. A step is a click, some
 * frames or a wait for a condition, then the picture. The order matters, because a click relies on
 * the screen the previous ones left open.
 */
#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/Title.h"
#include "tests/play/GamePlayer.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

// Pictures of the opening screens in each language, for looking at them; the run checks only that each
// screen comes up.
TEST(TitlePicturesTest, TheSplashAndTheTitleInEveryLanguage) {
    GamePlayer player({.draw = true});
    for (const char* locale : {"ja_JP.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        testing::ShellWorld world(true, locale);
        content::RegisterScenes();  // the world stands in a splash of its own
        // The first five characters drop the encoding: "ja_JP.UTF-8" gives "ja_JP", so the splash
        // is saved as logo-ja_JP.png.
        std::string name = std::string(locale).substr(0, 5);
        auto picture = [&](const std::string& screen) {
            EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" /
                                          (screen + "-" + name + ".png")));
        };
        player.Load("Logo");
        player.Step(3);
        picture("logo");
        // Nothing here loads the title: the splash has to move on to it by itself. A timeout ends
        // the test before Title::Instance() is dereferenced below.
        ASSERT_TRUE(
            testing::RunFramesUntil([] { return engine::SceneManager::ActiveName() == "Title"; }, 30));
        player.Step(30);
        picture("title");
        Title& title = *Title::Instance();
        title.uiParam.buttonChallenge->Click();
        player.Step(10);
        picture("challenge");
        title.uiParam.buttonRanking->Click();
        ScoreBoard* board = title.uiParam.objRanking->GetComponent<ScoreBoard>();
        player.Step(2);
        ASSERT_TRUE(testing::RunFramesUntil([&] { return !board->isLoading; }, 30));
        player.Step(30);
        picture("ranking");
        title.uiParam.buttonExitRanking->Click();
        title.uiParam.buttonGameSettings->Click();
        player.Step(20);
        picture("settings");
        title.uiParam.buttonExitGameSettings->Click();
        (void)testing::Await(SystemManager::Current()->SendEarnedMeatPointsAsync(500));
        // The send of 500 points has been awaited by now, so this refresh does not run while it is
        // still under way.
        title.UpdateUI();
        title.uiParam.buttonGacha->Click();
        player.Step(10);
        picture("lottery");
        title.uiParam.menuGacha.buttonGacha->Click();
        player.Step(30);
        picture("lottery-draw");
        // Screens are closed from the inside out: the draw's result before the collection opens,
        // then the collection, then the lottery, and only then the shop.
        title.uiParam.menuGacha.gachaResult.buttonExit->Click();
        title.uiParam.menuGacha.buttonGachaCollection->Click();
        player.Step(10);
        picture("collection");
        title.uiParam.menuGacha.buttonGachaCollectionExit->Click();
        title.uiParam.buttonExitGacha->Click();
        title.uiParam.buttonShop->Click();
        player.Step(70);
        picture("shop");
    }
}

TEST(TitlePicturesTest, ThePauseMenuAndTheResultAtTheTable) {
    GamePlayer player({.draw = true});
    for (const char* locale : {"ja_JP.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        testing::ShellWorld world(true, locale);
        content::RegisterScenes();
        std::string name = std::string(locale).substr(0, 5);
        auto picture = [&](const std::string& screen) {
            EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" /
                                          (screen + "-" + name + ".png")));
        };
        // Title is loaded directly here, not reached through Logo, so the system manager is
        // brought up first, asking again at each check until it reports itself initialized.
        ASSERT_TRUE(testing::RunFramesUntil([] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }));
        player.Load("Title");
        player.Step(3);
        Title::Instance()->uiParam.buttonFreeMode->Click();
        ASSERT_TRUE(testing::RunFramesUntil(
            [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 30));
        player.Step(30);
        picture("table");
        GameManager::Instance()->buttonPause->Click();
        player.Step(20);
        picture("pause");
        // at(0) throws when no pause menu is found, so a missing one fails the test instead of
        // giving a bad reference.
        MenuPause& pause = *engine::World::FindAll<MenuPause>(true).at(0);
        pause.uiParam.buttonGameSettings->Click();
        player.Step(20);
        picture("pause-settings");
        pause.SettingsObject()->SetActive(false);
        player.Step(2);
        pause.uiParam.buttonContinue->Click();
        player.Step(2);
        Result& result = *engine::World::FindAll<Result>(true).at(0);
        // The result is shown with made-up figures, with no match played to its end. The board
        // becomes ready some frames later, hence the wait on its phase before the picture.
        result.Show("highscores", 2480, {30, 12, 6, 28}, false, 42);
        ASSERT_TRUE(testing::RunFramesUntil(
            [&] { return result.Data().Phase == Result::BoardData::State::Ready; }, 90));
        player.Step(30);
        picture("result");
    }
}

}  // namespace
}  // namespace qz::play
