#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/scene/Scene.h"
#include "shell/app/SystemManager.h"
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
        std::string name = std::string(locale).substr(0, 5);
        auto picture = [&](const std::string& screen) {
            EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" /
                                          (screen + "-" + name + ".png")));
        };
        player.Load("Logo");
        player.Step(3);
        picture("logo");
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
    }
}

}  // namespace
}  // namespace qz::play
