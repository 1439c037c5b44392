#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/play/GamePlayer.h"

namespace qz::play {
namespace {

TEST(TableTest, TheFirstSceneComesUpAndIsDrawn) {
    GamePlayer player({.draw = true});
    player.Load("GameFree");
    player.Step(3);
    ASSERT_NE(engine::Camera::Main(), nullptr);
    std::optional<Vec2> grill = player.ScreenPoint({0, -0.035f, 0});
    ASSERT_TRUE(grill);
    EXPECT_NEAR(grill->x, 640, 2);  // the grill sits in the middle of the picture
    EXPECT_TRUE(player.Screenshot(std::filesystem::path("test-images") / "play" / "table.png"));
}

}  // namespace
}  // namespace qz::play
