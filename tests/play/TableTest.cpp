#include <gtest/gtest.h>

#include "content/table/MeatShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/meat/Meat.h"
#include "match/modes/GameController_Score.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/MatchDriver.h"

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

// Pieces on the grate lay their soft shadow on it and carry a fainter one over the table; a frame in
// which only they move draws only them into the light's shadow, not the room around them again.
TEST(TableTest, PiecesCastTheirOwnShadowsAndOnlyTheyAreDrawnAgainWhenTheyMove) {
    GamePlayer player({.draw = true});
    player.Load("GameFree");
    player.RunFor(1.0);
    MatchDriver driver(player);
    std::vector<Meat*> pieces;
    for (const char* dish : {"Table/Dish_Beef", "Table/Dish_Tongue", "Table/Dish_Beef"})
        if (Meat* meat = driver.Take(dish)) pieces.push_back(meat);
    ASSERT_EQ(pieces.size(), 3u);
    player.RunFor(0.5);

    auto shadowOf = [](Meat& meat) -> engine::MeshRenderer* {
        for (content::MeatShadow* shadow : engine::World::FindAll<content::MeatShadow>(true))
            if (shadow->piece.Get() == &meat.GetObject()) return shadow->blob.Get();
        return nullptr;
    };
    engine::MeshRenderer* shadow = shadowOf(*pieces[0]);
    ASSERT_NE(shadow, nullptr);
    const engine::Vec3 at = pieces[0]->GetTransform().Position();
    const engine::Vec3 under = shadow->GetTransform().Position();
    EXPECT_NEAR(under.x, at.x, 1e-4f);
    EXPECT_NEAR(under.z, at.z, 1e-4f);
    EXPECT_LT(under.y, at.y);
    EXPECT_NEAR(under.y, content::MeatShadow::GroundUnder(at), 1e-4f) << "on the grate's wires";
    EXPECT_TRUE(shadow->Drawing());

    // Lifted a hand's breadth over the table: on the table under it, fainter.
    engine::Transform& lifted = pieces[1]->GetTransform();
    lifted.SetPosition({0.3f, 0.06f, -0.2f});
    player.Step(1);
    engine::MeshRenderer* high = shadowOf(*pieces[1]);
    ASSERT_NE(high, nullptr);
    EXPECT_NEAR(high->GetTransform().Position().y, content::MeatShadow::GroundUnder({0.3f, 0, -0.2f}), 1e-4f);
    EXPECT_GT(content::MeatShadow::GroundUnder({0.3f, 0, -0.2f}), content::MeatShadow::GroundUnder(at));
    EXPECT_LT(content::MeatShadow::Strength(0.05f), content::MeatShadow::Strength(0.0f));
    EXPECT_EQ(content::MeatShadow::Strength(0.5f), 0.0f) << "gone when carried high";

    engine::FrameRenderer* renderer = engine::RenderSystem::Current();
    ASSERT_NE(renderer, nullptr);
    pieces[2]->GetTransform().SetPosition(pieces[2]->GetTransform().Position() + engine::Vec3(0.01f, 0, 0));
    player.Step(1);
    const engine::RenderStats& stats = renderer->Stats();
    ASSERT_TRUE(stats.shadowMapDrawn);
    EXPECT_GT(stats.shadowTriangles, 0u);
    // Three pieces' upper halves and the beer: not the table, the pot, the coals or the room again.
    EXPECT_LT(stats.shadowTriangles, 2000u);

    // Eaten or thrown away, a piece takes its shadow with it.
    const engine::Ref<engine::Object> gone(shadowOf(*pieces[2])->GetObject());
    pieces[2]->GetObject().Destroy();
    player.Step(2);
    EXPECT_FALSE(gone);
}

// A game left paused, with a piece's snap slowed, hands the next game in the process nothing of it: the
// next table's clock runs and its pieces settle at the usual speed.
TEST(TableTest, ANewGameStartsUnpausedWhateverTheLastOneLeft) {
    {
        GamePlayer first;
        first.Load("GameFree");
        ASSERT_TRUE(first.RunUntil(
            [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 5));
        first.KeyTap(engine::input::Key::Escape);
        ASSERT_TRUE(GameDeltaTime::IsPause);
        Meat::SetPanSnapDurationOverride(2.0f);
    }
    GamePlayer second;
    second.Load("GameScore");
    ASSERT_TRUE(second.RunUntil(
        [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 5));
    EXPECT_FALSE(GameDeltaTime::IsPause);
    EXPECT_FLOAT_EQ(Meat::PanSnapDuration(), Meat::DefaultPanSnapDuration);
    auto* mode = dynamic_cast<GameController_Score*>(GameManager::Instance()->gameController.Get());
    ASSERT_NE(mode, nullptr);
    second.RunFor(1.0);
    EXPECT_LT(mode->gameTimer->RemainingTime(), GameTimer::TIME_MAX - 0.5f);
}

}  // namespace
}  // namespace qz::play
