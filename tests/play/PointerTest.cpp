// Where the player points is where the chopsticks' tips are drawn: the application's pointer over the
// menus, and the match's own chopsticks at the table, across the screen.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "shell/title/Title.h"
#include "tests/play/WholeGame.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;

// The tips of the chopsticks' picture under an object: the picture's pivot.
std::optional<Vec2> TipUnder(const char* root) {
    for (Object* object : World::AllObjects())
        if (object->Name() == "Chopsticks" && object->ActiveInHierarchy() && object->Parent() &&
            object->Parent()->Name() == root) {
            Vec3 p = object->GetTransform().Position();
            return Vec2(p.x, p.y);
        }
    return std::nullopt;
}

TEST(PointerTest, TheChopsticksTipsFollowTheMouseOnTheMenusAndAtTheTable) {
    GamePlayer player;
    testing::ShellWorld world;
    WholeGame game(player);
    game.OpenTitle();
    // The mouse across the screen, the tips under it each time.
    const auto follows = [&](const char* where) {
        SCOPED_TRACE(where);
        for (Vec2 at : {Vec2(200, 150), Vec2(640, 360), Vec2(1100, 620)}) {
            player.MoveTo(at);
            player.Step(3);
            std::optional<Vec2> tip = TipUnder("Cursor");
            ASSERT_TRUE(tip) << "no chopsticks show";
            EXPECT_NEAR(tip->x, at.x, 2);
            EXPECT_NEAR(tip->y, at.y, 2);
        }
    };
    follows("the title");
    game.Click(Title::Instance()->uiParam.buttonFreeMode);
    ASSERT_TRUE(game.WaitForMatch("GameFree"));
    follows("the table");
}

}  // namespace
}  // namespace qz::play
