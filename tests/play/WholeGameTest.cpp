// The whole game as a new player meets it, from an empty data folder and by the mouse alone: matches,
// ranks, meat points, an unlocked mode, a bought display slot, a drawn collectible standing on the
// table, a new name and another language; and after a restart of the program all of it is still there.
#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextField.h"
#include "match/modes/GameController_Score.h"
#include "shell/collection/ListCollectionGridAdapter.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextUtils.h"
#include "shell/title/Shop.h"
#include "shell/title/Title.h"
#include "shell/title/UnlockButton.h"
#include "tests/play/MatchDriver.h"
#include "tests/play/WholeGame.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;

class WholeGameTest : public ::testing::Test {
protected:
    GamePlayer player;
    testing::ShellWorld world;
    WholeGame game{player};
};

TEST_F(WholeGameTest, AnEveningFromAnEmptyFolderIsAllThereAfterARestart) {
    game.OpenTitle();
    Title* title = Title::Instance();
    EXPECT_EQ(SystemManager::Current()->netDataCache.meatPoint, 0);

    // Two score attacks, the second through the result's Replay.
    game.Click(title->uiParam.buttonChallenge);
    game.Click(title->uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(game.WaitForMatch("GameScore"));
    const WholeGame::Match first = game.PlayScoreAttack();
    Result& result = game.WaitForResult();
    // The board shows the player, first of one, with this score.
    ASSERT_FALSE(result.Data().Total.empty());
    EXPECT_TRUE(result.Data().Total[0].isMine);
    EXPECT_EQ(result.Data().Total[0].rank, 1);
    EXPECT_EQ(result.Data().Total[0].score, first.score);
    EXPECT_TRUE(result.Data().IsNewRecord);
    ASSERT_TRUE(testing::RunFramesUntil(
        [&] { return SystemManager::Current()->netDataCache.meatPoint == first.meatPoints; }));
    game.Click(result.uiParam.buttonReplay);
    game.ClosePoster();
    ASSERT_TRUE(game.WaitForMatch("GameScore"));
    const WholeGame::Match second = game.PlayScoreAttack();
    Result& again = game.WaitForResult();
    EXPECT_EQ(again.Data().HighScore, std::max(first.score, second.score));
    const int32_t earned = first.meatPoints + second.meatPoints;
    ASSERT_TRUE(
        testing::RunFramesUntil([&] { return SystemManager::Current()->netDataCache.meatPoint == earned; }));
    game.Click(again.uiParam.buttonTitle);
    game.ClosePoster();
    ASSERT_TRUE(game.WaitForTitle());
    title = Title::Instance();

    // The shop's poster bonus.
    game.Click(title->uiParam.buttonShop);
    Shop* shop = Shop::Instance();
    ASSERT_NE(shop, nullptr);
    player.Step(30);
    game.Click(shop->uiParam.buttonReward);
    const int32_t bonus = SystemManager::Current()->CommonData->GetInt(1002);
    ASSERT_TRUE(game.RunUntilReal(
        [&] { return SystemManager::Current()->netDataCache.meatPoint == earned + bonus; }, 20));
    game.ClosePoster();
    game.Click(title->uiParam.buttonExitShop);
    int32_t points = earned + bonus;
    EXPECT_EQ(title->uiParam.textMeatPoint->Text(), std::to_string(points));

    // Time attack is bought with meat points.
    const int32_t price = UnlockButton::Price();
    ASSERT_GE(points, price + SystemManager::Current()->CommonData->GetInt(210))
        << "two matches and the bonus did not earn enough to go on";
    game.Click(title->uiParam.buttonChallenge);
    UnlockButton* cover = game.CoverOf(UnlockFlags::TimeAttack);
    ASSERT_NE(cover, nullptr);
    game.Click(cover->uiParam.button);
    ASSERT_TRUE(testing::RunFramesUntil([&] { return !cover->GetObject().ActiveInHierarchy(); }));
    points -= price;
    EXPECT_EQ(SystemManager::Current()->netDataCache.meatPoint, points);
    game.Click(title->uiParam.menuChallenge.buttonExit);

    // A draw in the lottery, put on display in the collection.
    game.Click(title->uiParam.buttonGacha);
    game.Click(title->uiParam.menuGacha.buttonGacha);
    // The one item owned now is the one drawn, and the result names it.
    int32_t drawn = -1;
    ASSERT_TRUE(testing::RunFramesUntil([&] {
        for (const auto& row : SystemManager::Current()->GachaData->datas)
            if (SystemManager::Current()->netDataCache.GetInventory(row.ID) > 0) drawn = row.ID;
        return drawn >= 0;
    }));
    player.RunFor(3);
    EXPECT_EQ(title->uiParam.menuGacha.gachaResult.textName->Text(), TextUtils::GetTextGacha(drawn));
    game.Click(title->uiParam.menuGacha.gachaResult.buttonExit);
    points -= SystemManager::Current()->CommonData->GetInt(210);
    ASSERT_TRUE(
        testing::RunFramesUntil([&] { return SystemManager::Current()->netDataCache.meatPoint == points; }));
    game.Click(title->uiParam.menuGacha.buttonGachaCollection);
    // The second display slot is bought on its lock cover; the service takes its price once.
    auto* collection = World::FindFirst<ListCollectionGridAdapter>();
    ASSERT_NE(collection, nullptr);
    ASSERT_GE(collection->uiParam.slotParams.size(), 2u);
    const int32_t slotPrice = ListCollectionGridAdapter::GetUnlockPrice(1);
    ASSERT_GE(points, slotPrice) << "not enough meat points left to buy a display slot";
    ASSERT_TRUE(collection->uiParam.slotParams[1].objUnlock->ActiveInHierarchy());
    game.Click(collection->uiParam.slotParams[1].buttonUnlock);
    points -= slotPrice;
    ASSERT_TRUE(game.RunUntilReal([&] {
        return SystemManager::Current()->netDataCache.meatPoint == points &&
               !collection->uiParam.slotParams[1].objUnlock->ActiveInHierarchy();
    }));
    game.ClickCollectible(drawn);
    game.Click(title->uiParam.menuGacha.buttonGachaCollectionExit);
    game.Click(title->uiParam.buttonExitGacha);
    const auto& slots = SystemManager::Current()->netDataCache.inventoryData->collection_slots;
    ASSERT_TRUE(slots && !slots->empty());
    EXPECT_EQ((*slots)[0], drawn);
    EXPECT_EQ((*slots)[1], -1);
    EXPECT_EQ(title->uiParam.textMeatPoint->Text(), std::to_string(points));

    // It stands on the free table, where the player can see it.
    game.Click(title->uiParam.buttonFreeMode);
    ASSERT_TRUE(game.WaitForMatch("GameFree"));
    EXPECT_TRUE(game.CollectibleOnTable(drawn));
    game.Click(GameManager::Instance()->buttonPause);
    MenuPause* pause = World::FindFirst<MenuPause>();
    ASSERT_NE(pause, nullptr);
    game.Click(pause->uiParam.buttonExitToTitle);
    ASSERT_TRUE(game.WaitForTitle());
    title = Title::Instance();

    // A new name and the next language, on the settings page.
    game.Click(title->uiParam.buttonGameSettings);
    Settings* settings = World::FindFirst<Settings>();
    ASSERT_NE(settings, nullptr);
    // A caption of the title's menu, as it reads now.
    const std::string before = TextUtils::GetText(100);
    Ref<Label> caption;
    for (Label* label : World::FindAll<Label>(true))
        if (label->Text() == before) caption = Ref<Label>(*label);
    ASSERT_TRUE(caption) << "no caption reads " << before;
    game.Rename(*settings, "Hinoki Grill");
    game.Click(settings->uiParam.language.buttonUp);
    const int language = SystemManager::Current()->SaveData->settings->language;
    game.Click(title->uiParam.buttonExitGameSettings);
    ASSERT_TRUE(caption->GetObject().ActiveInHierarchy());
    EXPECT_NE(caption->Text(), before);
    EXPECT_EQ(caption->Text(), TextUtils::GetText(100));
    ASSERT_TRUE(testing::RunFramesUntil([] { return !SystemManager::Current()->saveManager.IsSaving(); }));
    const int32_t best = std::max(first.score, second.score);

    // A restart: all of it comes back from the save file and the service.
    world.Restart();
    game.OpenTitle();
    title = Title::Instance();
    const SystemManager& system = *SystemManager::Current();
    EXPECT_EQ(system.GetNickName(), "Hinoki Grill");
    EXPECT_EQ(system.SaveData->settings->language, language);
    EXPECT_EQ(system.netDataCache.meatPoint, points);
    EXPECT_EQ(title->uiParam.textMeatPoint->Text(), std::to_string(points));
    EXPECT_NE(static_cast<int>(system.netDataCache.unlockFlags) & static_cast<int>(UnlockFlags::TimeAttack),
              0);
    EXPECT_EQ((*system.netDataCache.inventoryData->collection_slots)[0], drawn);
    EXPECT_EQ((*system.netDataCache.inventoryData->collection_slots)[1], -1);
    EXPECT_EQ(system.netDataCache.GetInventory(drawn), 1);
    game.Click(title->uiParam.buttonChallenge);
    EXPECT_FALSE(game.CoverOf(UnlockFlags::TimeAttack)->GetObject().ActiveInHierarchy());
    game.Click(title->uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(game.WaitForMatch("GameScore"));
    EXPECT_EQ(system.SaveData->record->GetHighScore("highscores"), best);
}

}  // namespace
}  // namespace qz::play
