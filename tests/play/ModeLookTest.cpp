/*
 * Loads each mode's scene with drawing on, runs it for five seconds and saves a picture named
 * after the scene, such as GameScore.png.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "tests/play/GamePlayer.h"

namespace qz::play {
namespace {

class ModeLookTest : public testing::TestWithParam<const char*> {};

TEST_P(ModeLookTest, ShowsItsInterface) {
    GamePlayer player({.draw = true});
    player.Load(GetParam());
    player.RunFor(5.0);
    ASSERT_NE(GameManager::Instance(), nullptr);
    // Checks only that the screenshot call succeeds; the picture is not compared with another.
    EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" /
                                  (std::string(GetParam()) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModeLookTest,
                         testing::Values("GameScore", "GameTimeAttack", "GameCombo", "GameGrillMaster",
                                         "GameBestFriend", "GameFree", "GameFreeVertical"));

}  // namespace
}  // namespace qz::play
