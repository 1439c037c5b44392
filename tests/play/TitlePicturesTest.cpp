#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/scene/Scene.h"
#include "shell/app/SystemManager.h"
#include "shell/title/Title.h"
#include "tests/play/GamePlayer.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

TEST(TitlePicturesTest, TheSplashAndTheTitleInEveryLanguage) {
    GamePlayer player({.draw = true});
    for (const char* locale : {"ja_JP.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        testing::ShellWorld world(true, locale);
        content::RegisterScenes();  // the world stands in a splash of its own
        player.Load("Logo");
        player.Step(3);
        std::string name = std::string(locale).substr(0, 5);
        EXPECT_TRUE(
            player.Screenshot(std::filesystem::path("test-images") / "play" / ("logo-" + name + ".png")));
        ASSERT_TRUE(
            testing::RunFramesUntil([] { return engine::SceneManager::ActiveName() == "Title"; }, 30));
        player.Step(30);
        EXPECT_TRUE(
            player.Screenshot(std::filesystem::path("test-images") / "play" / ("title-" + name + ".png")));
        Title::Instance()->uiParam.buttonChallenge->Click();
        player.Step(10);
        EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" /
                                      ("challenge-" + name + ".png")));
    }
}

}  // namespace
}  // namespace qz::play
