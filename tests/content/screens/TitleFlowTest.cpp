/*
 * Runs the splash, title and table scenes frame by frame with simulated keys and clicks, and
 * compares what the panels show with the save data, the cached service values and the title's
 * stack of open menus. The title tests go through OpenTitle, which brings the system up before
 * loading the scene, and then work the panels through uiParam. Opening a panel adds an entry to
 * menuStacks and closing it takes the entry off, so many tests end by asserting that the stack is
 * empty. Answers from the service arrive over later frames, so tests wait for them with
 * RunFramesUntil or Await before reading the result. Some tests stop the service midway, and what
 * they need from it has to be done before that point.
 */
#include <gtest/gtest.h>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "content/Scenes.h"
#include "content/screens/TitleScenes.h"
#include "content/table/TableScenery.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "foundation/input/VirtualMouse.h"
#include "foundation/platform/PlatformServices.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "server/Service.h"
#include "shell/app/ADManager.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/ListCollectionGridAdapter.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextUtils.h"
#include "shell/title/CustomItem.h"
#include "shell/title/Logo.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/Shop.h"
#include "shell/title/SignWall.h"
#include "shell/title/Title.h"
#include "shell/title/UnlockButton.h"
#include "shell/util/GameUtils.h"
#include "tests/content/screens/ScreensFixture.h"

namespace qz {
namespace {

using engine::SceneManager;
using testing::Frames;
using testing::PressKey;
using testing::RunFramesUntil;

// Adds nothing to ScreensTest except a suite name for the splash tests. SetUp has already
// registered the scenes and connected the keyboard and mouse when a test body begins.
class TitleFlowTest : public testing::ScreensTest {};

TEST_F(TitleFlowTest, TheSplashWaitsForTheStartUpThenOpensTheTitle) {
    SceneManager::Load("Logo");
    Frames(2);
    // An empty result becomes a null pointer, so a missing splash fails the assertion below
    // instead of indexing an empty list.
    Logo* logo = engine::World::FindAll<Logo>().empty() ? nullptr : engine::World::FindAll<Logo>()[0];
    ASSERT_NE(logo, nullptr);
    // Precondition for the key press that follows: had the start-up already ended here, Space
    // would rightly be accepted and the test would prove nothing.
    EXPECT_FALSE(logo->isInitialized);
    // A key before the start-up is done is ignored.
    PressKey(engine::input::Key::Space);
    EXPECT_EQ(SceneManager::ActiveName(), "Logo");
    // This test never calls CreateIfNeededAsync itself; the start-up has to finish from what is
    // already running, with only frames being added.
    ASSERT_TRUE(RunFramesUntil([&] { return SystemManager::IsInitialized(); }));
    Frames(2);
    EXPECT_TRUE(logo->isInitialized);
    // Still unfinished two frames after the start-up, which shows that the early Space was dropped
    // and not remembered for later.
    EXPECT_FALSE(logo->isFinished);
    // PressKey runs two frames of its own, so with the one after it the scene change has three
    // frames to happen.
    PressKey(engine::input::Key::Space);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
}

TEST_F(TitleFlowTest, WithoutAPressTheTitleComesAtTwoAndAHalfSeconds) {
    // The system comes up before the splash is loaded, so the frames counted below measure the
    // splash's own wait and not the length of the start-up.
    ASSERT_TRUE(RunFramesUntil([&] {
        (void)SystemManager::CreateIfNeededAsync();
        return SystemManager::IsInitialized();
    }));
    SceneManager::Load("Logo");
    Frames(2);
    // With the two frames above this makes 142 frames, about 2.37 s, still short of 2.5 s. The 12
    // that follow bring it to 154, about 2.57 s. The limit falls at frame 150, between the two
    // checks.
    Frames(140);  // 2.33 s
    EXPECT_EQ(SceneManager::ActiveName(), "Logo");
    Frames(12);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
}

// Base of the tests that begin on the title screen. OpenTitle is a call and not part of SetUp, so
// a test can open the title a second time after a restart.
class TitleScreenTest : public TitleFlowTest {
protected:
    // Starts the system, loads the scene and waits until Title::Instance() is set. The checks are
    // EXPECT because googletest's ASSERT macros return without a value and cannot stand in a
    // function that returns a reference. After world.Restart() the reference has to be taken anew.
    Title& OpenTitle() {
        EXPECT_TRUE(RunFramesUntil([&] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }));
        // Loaded only once the system is initialized, so the title's first frames find the save
        // data and the service cache in place.
        SceneManager::Load("Title");
        Frames(3);
        EXPECT_TRUE(RunFramesUntil([] { return Title::Instance() != nullptr; }, 10));
        Title* title = Title::Instance();
        EXPECT_NE(title, nullptr);
        return *title;
    }
};

// The entry is the one in title.menuStacks. A path that forgot to remove it, or removed it twice,
// would leave the back key acting on the wrong panel.
TEST_F(TitleScreenTest, EveryWayOfClosingAPanelRemovesItsEntryOnce) {
    Title& title = OpenTitle();
    Title::UIParam& ui = title.uiParam;
    ui.buttonChallenge->Click();
    EXPECT_FALSE(title.GetObject().ActiveSelf());
    EXPECT_TRUE(ui.objMenuChallenge->ActiveSelf());
    // The main menu is hidden but is no entry itself: one open panel makes a size of 1, and an
    // empty stack means the main menu is in front.
    ASSERT_EQ(title.menuStacks.size(), 1u);
    ui.buttonRanking->Click();
    // The ranking opens on top of the challenge menu, so both entries are held until its exit
    // button clears them together.
    EXPECT_EQ(title.menuStacks.size(), 2u);
    // The ranking panel returns to the main menu, and so leaves no challenge entry behind.
    ui.buttonExitRanking->Click();
    EXPECT_TRUE(title.GetObject().ActiveSelf());
    EXPECT_TRUE(title.menuStacks.empty());

    // The back key closes the panel in front.
    ui.buttonChallenge->Click();
    Frames(2);
    PressKey(engine::input::Key::Escape);
    EXPECT_FALSE(ui.objMenuChallenge->ActiveSelf());
    EXPECT_TRUE(title.GetObject().ActiveSelf());
    EXPECT_TRUE(title.menuStacks.empty());

    // With nothing open it asks whether to quit; a second back keeps the dialog.
    PressKey(engine::input::Key::Escape);
    // The quit dialog hides the main menu like a panel does, but Escape does not close it; its
    // return button does.
    EXPECT_TRUE(ui.objQuit->ActiveSelf());
    EXPECT_FALSE(title.GetObject().ActiveSelf());
    PressKey(engine::input::Key::Escape);
    EXPECT_TRUE(ui.objQuit->ActiveSelf());
    ui.buttonQuitReturn->Click();
    EXPECT_FALSE(ui.objQuit->ActiveSelf());
    EXPECT_TRUE(title.GetObject().ActiveSelf());

    // A click beside the settings page or the shop closes it as the back key does.
    engine::Object& canvas = engine::Canvas::Of(title.GetObject())->GetObject();
    // Pointers to the Refs, so that one body runs for both pages. The second round also relies on
    // the first having left the stack empty, since it expects a size of exactly 1 after its own
    // click.
    for (engine::Ref<engine::Button>* open : {&ui.buttonGameSettings, &ui.buttonShop}) {
        (*open)->Click();
        Frames(2);
        ASSERT_EQ(title.menuStacks.size(), 1u);
        // Three hundredths of the way across the canvas at half height: on one 1000 units wide, 30
        // units from the edge and beside the page. ClickAt runs a frame after the move, the press
        // and the release, so the closing has had its frames when the checks begin.
        testing::ClickAt(canvas, {0.03f, 0.5f});
        EXPECT_TRUE(title.GetObject().ActiveSelf());
        EXPECT_FALSE(ui.objMenuGameSettings->ActiveSelf());
        EXPECT_FALSE(ui.objShop->ActiveSelf());
        EXPECT_TRUE(title.menuStacks.empty());
    }
}

TEST_F(TitleScreenTest, LockedModesShowTheirPriceAndANewPlayerCannotPayIt) {
    Title& title = OpenTitle();
    ASSERT_EQ(title.uiParam.unlockButtons.size(), 4u);
    for (const engine::Ref<UnlockButton>& unlock : title.uiParam.unlockButtons) {
        // An active unlock object means that its mode is still locked; buying the mode deactivates
        // it, which the purchase test below waits for.
        EXPECT_TRUE(unlock->GetObject().ActiveSelf());
        EXPECT_EQ(unlock->uiParam.textPrice->Text(), "300");
        // The balance checked at the end is 0, below the price of 300, so the button cannot be
        // pressed.
        EXPECT_FALSE(unlock->uiParam.button->interactable());
    }
    EXPECT_EQ(title.uiParam.textMeatPoint->Text(), "0");
}

TEST_F(TitleScreenTest, TheRankingPanelShowsThePlayerOnEveryBoardAndSaysWhenTheServiceIsGone) {
    Title& title = OpenTitle();
    title.uiParam.buttonChallenge->Click();
    title.uiParam.buttonRanking->Click();
    ScoreBoard* board = title.uiParam.objRanking->GetComponent<ScoreBoard>();
    ASSERT_NE(board, nullptr);
    // The boards come from a service of their own threads: the load may already be over after a frame.
    ASSERT_TRUE(RunFramesUntil([&] { return !board->isLoading; }));
    // isLoading turns false after a failure too, so the end of the wait says nothing about
    // success; this flag does.
    EXPECT_TRUE(board->isDownloadSuccess);
    EXPECT_FALSE(board->uiParam.textConnection->GetObject().ActiveSelf());
    EXPECT_EQ(board->uiParam.textHighScore->Text(), "---");
    // A player without a score stands last around itself, in gold.
    for (const auto* plates : {&board->uiParam.rankingPlates, &board->uiParam.rankingPlates_Daily,
                               &board->uiParam.rankingPlates_Monthly}) {
        // Nobody else has a score on these boards, so the player's own plate is the first one and
        // the next plate is unused.
        RankingPlate& first = *(*plates)[0];
        EXPECT_EQ(first.uiParam.textScore->Text(), "0");
        EXPECT_EQ(first.uiParam.textName->color, RankingPlate::MineColor);
        EXPECT_NE(first.tweenId, -1);
        // An unused plate carries a single space, not an empty text.
        EXPECT_EQ((*plates)[1]->uiParam.textName->Text(), " ");
    }
    // A third of a second, enough for the list to reach full size; the check after it wants the
    // end value and not one on the way.
    Frames(20);
    EXPECT_FLOAT_EQ(board->uiParam.objRankingRoot->GetTransform().LocalScale().x, 1.0f);

    // The time board's tab: its best reads as a time caption; then the service goes away.
    world.Service()->Get().Stop();
    // The service is stopped before this click, so the load that the tab starts is the one that
    // fails. The boards already shown came from the earlier, successful load.
    board->uiParam.buttonTimeAttack->Click();
    // The tab on display cannot be pressed again.
    EXPECT_FALSE(board->uiParam.buttonTimeAttack->interactable());
    EXPECT_EQ(board->uiParam.textHighScoreCap->Text(), TextUtils::GetText(407));
    ASSERT_TRUE(RunFramesUntil([&] { return !board->isLoading; }, 30));
    EXPECT_FALSE(board->isDownloadSuccess);
    // The failure shows again although the last show succeeded and hid the message.
    EXPECT_TRUE(board->uiParam.textConnection->GetObject().ActiveSelf());
    EXPECT_EQ(board->uiParam.textConnection->Text(), TextUtils::GetText(2101));
    // The list had grown to scale 1 after the first load, so the failure has to bring it back to
    // 0; otherwise old plates would stand behind the message.
    EXPECT_FLOAT_EQ(board->uiParam.objRankingRoot->GetTransform().LocalScale().x, 0.0f);
}

TEST_F(TitleScreenTest, SettingsChangeTheGameAndStayAfterARestart) {
    Title& title = OpenTitle();
    title.uiParam.buttonGameSettings->Click();
    Frames(2);
    Settings* page = title.uiParam.objMenuGameSettings->GetComponent<Settings>();
    ASSERT_NE(page, nullptr);
    Settings::UIParam& ui = page->uiParam;
    // Refers to the save data of this start. After the restart further down the settings are
    // fetched again as `loaded` and this reference is no longer used.
    save::SettingsSaveData& settings = *SystemManager::Current()->SaveData->settings;
    EXPECT_EQ(settings.language, 10);
    EXPECT_EQ(ui.language.text->Text(), "English");

    // Language: one step down wraps from English to Japanese, and the page speaks it.
    ui.language.buttonDown->Click();
    // The stored value is a language id and not a position in the list: one step goes from 10 to
    // 22, so a step cannot be worked out by adding or subtracting one.
    EXPECT_EQ(settings.language, 22);
    EXPECT_EQ(ui.language.text->Text(), "日本語");
    // The texts are looked up again only after a few frames, to give the change of language time
    // to take effect.
    Frames(3);
    EXPECT_EQ(TextUtils::GetText(102), "設定");
    // Volume in steps of a tenth, never past the ends.
    ui.soundVolume.buttonDown->Click();
    EXPECT_FLOAT_EQ(settings.soundVolumeCoef, 0.9f);
    EXPECT_EQ(ui.soundVolume.textValue->Text(), "90%");
    ui.soundVolume.buttonUp->Click();
    // The first press brings 0.9 back to 1.0; this second one would give 1.1 and has to be held at
    // 1.0.
    ui.soundVolume.buttonUp->Click();
    EXPECT_FLOAT_EQ(settings.soundVolumeCoef, 1.0f);
    // The frame rate's row: 60, then "---" twice, then 240.
    ASSERT_EQ(ui.targetFramerate.text->Text(), "60");
    ui.targetFramerate.buttonDown->Click();
    // Two neighbouring entries share this caption, so the text alone cannot tell whether the next
    // press moved on. Reaching 240 on the third press shows that each press counted.
    EXPECT_EQ(ui.targetFramerate.text->Text(), "---");
    ui.targetFramerate.buttonDown->Click();
    EXPECT_EQ(ui.targetFramerate.text->Text(), "---");
    ui.targetFramerate.buttonDown->Click();
    EXPECT_EQ(ui.targetFramerate.text->Text(), "240");
    EXPECT_EQ(settings.targetFramerate, 240);
    // The setting alone would not prove that the game uses it; this is the value that reached the
    // test application.
    EXPECT_EQ(world.frameRateApplied, 240);
    // Vertical sync off, the eating sound on.
    ui.vSync.buttons[0]->Click();
    // The flag is inverted: true means that vertical sync is off, and the value applied is then 0.
    EXPECT_TRUE(settings.isVSyncOff);
    EXPECT_EQ(world.vsyncApplied, 0);
    EXPECT_FALSE(ui.vSync.objOn->ActiveSelf());
    ASSERT_TRUE(settings.isEnableEatSound);
    ui.eatSound.buttons[1]->Click();
    EXPECT_FALSE(settings.isEnableEatSound);
    // A new name, as typed.
    ui.inputFieldName->ActivateInputField();
    ui.inputFieldName->SetText("Grillmeister");
    // Leaving the field ends the edit, and the stored name is checked only after that. Activate,
    // set the text, deactivate is the order of a player's own typing.
    ui.inputFieldName->DeactivateInputField();
    EXPECT_EQ(settings.playerName, "Grillmeister");
    // A blank name is refused, and the field shows the stored one again.
    for (const char* blank : {"", "   ", "\u3000 \u3000"}) {
        // The third sample is made of ideographic spaces (U+3000) around an ordinary one, so a
        // check that knows only ASCII blanks would let it through as a name.
        ui.inputFieldName->ActivateInputField();
        ui.inputFieldName->SetText(blank);
        ui.inputFieldName->DeactivateInputField();
        EXPECT_EQ(settings.playerName, "Grillmeister");
        EXPECT_EQ(ui.inputFieldName->Text(), "Grillmeister");
    }

    // Closing saves; a new start finds it all again.
    ui.buttonExit->Click();
    EXPECT_FALSE(title.uiParam.objMenuGameSettings->ActiveSelf());
    EXPECT_TRUE(title.GetObject().ActiveSelf());
    EXPECT_TRUE(title.menuStacks.empty());
    // Everything read after this has to come from what was saved. SetUp does not run again, so the
    // scenes are registered once more before the title is opened.
    world.Restart();
    content::RegisterScenes();
    Title& again = OpenTitle();
    (void)again;
    const save::SettingsSaveData& loaded = *SystemManager::Current()->SaveData->settings;
    EXPECT_EQ(loaded.language, 22);
    EXPECT_EQ(loaded.playerName, "Grillmeister");
    EXPECT_EQ(loaded.targetFramerate, 240);
    EXPECT_TRUE(loaded.isVSyncOff);
    EXPECT_FALSE(loaded.isEnableEatSound);
    // The saved language is in force as soon as the title is open, without a visit to the settings
    // page.
    EXPECT_EQ(TextUtils::GetText(102), "設定");
}

TEST_F(TitleScreenTest, DeletingTheDataStartsAfreshAndKeepsEverythingWhenTheServiceIsGone) {
    Title& title = OpenTitle();
    title.uiParam.buttonGameSettings->Click();
    Frames(2);
    Settings& page = *title.uiParam.objMenuGameSettings->GetComponent<Settings>();
    Settings::UIParam& ui = page.uiParam;
    SystemManager& system = *SystemManager::Current();
    // Marker values written straight into the save data. The deletion has to remove both, the name
    // from the settings and the 900 from the records.
    system.SaveData->settings->playerName = "Keeper";
    system.SaveData->record->UpdateHighScore("highscores", 900, false);
    ui.buttonSaveDeleteOpen->Click();
    EXPECT_TRUE(ui.objSaveDeleteMenu->ActiveSelf());
    EXPECT_FALSE(title.uiParam.objMenuGameSettings->ActiveSelf());
    // The delete dialog is stacked on the settings page, which is hidden but keeps its entry; its
    // exit button therefore returns to the settings and leaves a size of 1.
    EXPECT_EQ(title.menuStacks.size(), 2u);

    ui.buttonSaveDelete->Click();
    ASSERT_TRUE(RunFramesUntil([&] { return ui.objSaveDeleteSuccess->ActiveSelf(); }, 30));
    EXPECT_EQ(ui.textSaveDeleteResult->Text(), TextUtils::GetText(614));
    // Read through system.SaveData again instead of a kept reference, so the check holds whether
    // the deletion resets the settings or puts new ones in their place.
    EXPECT_NE(system.SaveData->settings->playerName, "Keeper");
    // -1 stands for no score on that board.
    EXPECT_EQ(system.SaveData->record->GetHighScore("highscores"), -1);

    // Without the service nothing is lost and the page says why.
    ui.buttonSaveDeleteExit->Click();
    EXPECT_EQ(title.menuStacks.size(), 1u);
    EXPECT_TRUE(title.uiParam.objMenuGameSettings->ActiveSelf());
    system.SaveData->settings->playerName = "Keeper";
    ui.buttonSaveDeleteOpen->Click();
    // Opening the dialog again has to clear the earlier result. The wait below looks for this same
    // object, and if it were still active the wait would end at once on the first deletion's
    // outcome.
    EXPECT_FALSE(ui.objSaveDeleteSuccess->ActiveSelf());
    world.Service()->Get().Stop();
    ui.buttonSaveDelete->Click();
    ASSERT_TRUE(RunFramesUntil([&] { return ui.objSaveDeleteSuccess->ActiveSelf(); }, 30));
    // The result object appears after a failure as well as a success, despite its name; only the
    // text tells them apart, 614 for done and 2101 for no connection.
    EXPECT_EQ(ui.textSaveDeleteResult->Text(), TextUtils::GetText(2101));
    EXPECT_EQ(system.SaveData->settings->playerName, "Keeper");
}

// The balance runs through the whole test: 700 earned, 300 for the mode leaves 400, 100 for the
// draw leaves 300, 200 for the slot leaves 100. Each wait or check on meatPoint depends on the
// steps before it.
TEST_F(TitleScreenTest, PointsUnlockAModeBuyADrawAndTheCollectionPutsItOnDisplay) {
    Title& title = OpenTitle();
    SystemManager& system = *SystemManager::Current();
    NetDataCache& cache = system.netDataCache;
    // Points earned at the table.
    ASSERT_TRUE(testing::Await(system.SendEarnedMeatPointsAsync(700)));
    // The points were sent directly and not through a button of the screen, so the display is
    // refreshed by hand; this also makes the unlock buttons pressable.
    title.UpdateUI();
    EXPECT_EQ(title.uiParam.textMeatPoint->Text(), "700");

    // A mode for 300.
    UnlockButton& timeAttack = *title.uiParam.unlockButtons[0];
    ASSERT_EQ(timeAttack.unlockFlags, UnlockFlags::TimeAttack);
    ASSERT_TRUE(timeAttack.uiParam.button->interactable());
    title.uiParam.buttonChallenge->Click();
    timeAttack.uiParam.button->Click();
    // The second press is made only if the button still accepts one. Should it be charged as well,
    // the balance below would be 100 and not 400.
    if (timeAttack.uiParam.button->interactable())
        timeAttack.uiParam.button->Click();  // a second press pays nothing
    ASSERT_TRUE(RunFramesUntil([&] { return !timeAttack.GetObject().ActiveSelf(); }));
    EXPECT_EQ(cache.meatPoint, 400);
    EXPECT_TRUE(HasFlag(cache.unlockFlags, UnlockFlags::TimeAttack));
    // Only the mode that was paid for opens; its neighbour stays locked.
    EXPECT_TRUE(title.uiParam.unlockButtons[1]->GetObject().ActiveSelf());
    title.uiParam.menuChallenge.buttonExit->Click();

    // A draw for 100: the result shows at once, the balance when the server answers.
    title.uiParam.buttonGacha->Click();
    ASSERT_TRUE(title.uiParam.menuGacha.buttonGacha->interactable());
    title.uiParam.menuGacha.buttonGacha->Click();
    Title::UIParam::GachaMenu::GachaResult& drawn = title.uiParam.menuGacha.gachaResult;
    EXPECT_TRUE(title.uiParam.menuGacha.objGachaResult->ActiveSelf());
    // Read before any frame has run since the press, so the copy is counted on the device ahead of
    // the server's answer.
    EXPECT_EQ(drawn.textNum->Text(), "1");
    EXPECT_TRUE(drawn.animator->GetBool("bNewFlag"));
    EXPECT_FALSE(drawn.textName->Text().empty());
    ASSERT_TRUE(RunFramesUntil([&] { return cache.meatPoint == 300; }));
    EXPECT_EQ(cache.GetInventoryHasCount(), 1);
    EXPECT_EQ(title.uiParam.menuGacha.textCollectionCount->Text(), "1/24");
    // The draw is random, so the item is found by looking for the id of which the player now owns
    // one; the cache held no other copy before.
    int32_t item = -1;
    for (int32_t id = 0; id < 24; ++id)
        if (cache.GetInventory(id) == 1) item = id;
    ASSERT_GE(item, 0);
    drawn.buttonExit->Click();

    // The collection: the drawn item goes to the free slot, and the slot beside it is bought.
    title.uiParam.menuGacha.buttonGachaCollection->Click();
    Frames(3);
    auto& collection = *title.uiParam.menuGacha.objGachaCollection->GetComponent<ListCollectionGridAdapter>();
    ASSERT_EQ(collection.Data.size(), 24u);
    EXPECT_EQ(collection.Data[static_cast<size_t>(item)].num, 1);
    // The grid may have no cell for an item, hence the null check; the three frames after opening
    // give it time to build them.
    engine::Object* cell = collection.grid->CellFor(item);
    ASSERT_NE(cell, nullptr);
    cell->GetComponent<engine::Button>()->Click();
    // A slot holds the id of the item on display, -1 when it is free and -2 while it is locked.
    // Here the first slot goes from free to the drawn item.
    EXPECT_EQ((*cache.inventoryData->collection_slots)[0], item);
    // Putting an item on display changes the device's copy and marks it for saving. Closing the
    // collection clears the mark, as checked further down.
    EXPECT_TRUE(system.IsDirtyInventory);
    EXPECT_TRUE(cell->Child(2).ActiveSelf());
    EXPECT_FALSE(collection.uiParam.slotParams[0].objUnlock->ActiveSelf());
    EXPECT_TRUE(collection.uiParam.slotParams[1].objUnlock->ActiveSelf());
    collection.uiParam.slotParams[1].buttonUnlock->Click();
    // Blocked at once, before the server answers, so the same slot cannot be bought twice while
    // the purchase is under way.
    EXPECT_FALSE(collection.uiParam.slotParams[1].buttonUnlock->interactable());
    ASSERT_TRUE(RunFramesUntil([&] { return cache.meatPoint == 100; }));
    EXPECT_EQ((*cache.inventoryData->collection_slots)[1], -1);
    title.uiParam.menuGacha.buttonGachaCollectionExit->Click();
    EXPECT_FALSE(system.IsDirtyInventory);
    // Half a second of frames between closing the collection and the check-in, so that the saving
    // of the slots has time to arrive before the server's values are read back.
    Frames(30);

    // The server kept all of it.
    testing::Await(system.CheckInAsync({}));
    EXPECT_EQ(cache.meatPoint, 100);
    EXPECT_EQ(cache.GetInventory(item), 1);
    // The first slot shows the drawn item, the second was bought and is free, and the other three
    // are still locked.
    EXPECT_EQ(*cache.inventoryData->collection_slots, (std::vector<int32_t>{item, -1, -2, -2, -2}));
    EXPECT_TRUE(HasFlag(cache.unlockFlags, UnlockFlags::TimeAttack));
    title.uiParam.buttonExitGacha->Click();
    EXPECT_TRUE(title.menuStacks.empty());
}

// With the service gone, a draw and a slot purchase say so and leave the balance and the slot as the
// server last had them; the draw's copy stays on the device until the server's copy comes back.
TEST_F(TitleScreenTest, WithoutTheServiceADrawAndASlotPurchaseChangeNeitherBalanceNorSlot) {
    Title& title = OpenTitle();
    SystemManager& system = *SystemManager::Current();
    NetDataCache& cache = system.netDataCache;
    ASSERT_TRUE(testing::Await(system.SendEarnedMeatPointsAsync(700)));
    title.UpdateUI();
    // Stopped only after the 700 points were accepted, so the balance is enough for both purchases
    // and any failure comes from the missing service.
    world.Service()->Get().Stop();
    // Created before the first press, because the waits below look for lines that the failing
    // purchases write.
    testing::LogLines log;

    title.uiParam.buttonGacha->Click();
    title.uiParam.menuGacha.buttonGacha->Click();
    // The message says that updating the stock failed and the server's values are being fetched
    // again. That fetch fails in turn, which the next wait looks for; only then are both attempts
    // over and the cache settled.
    ASSERT_TRUE(RunFramesUntil(
        [&] { return log.Contains("[Gacha] 在庫の更新に失敗したため、サーバーの値を取り直す: "); }, 30));
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains("[CheckIn] resync failed"); }, 30));
    EXPECT_EQ(cache.meatPoint, 700);
    EXPECT_EQ(cache.GetInventoryHasCount(), 1);
    // Remembers that the device and the server disagree: the copy is counted here although the
    // draw was never paid for.
    EXPECT_TRUE(cache.NeedsResync);
    title.uiParam.menuGacha.gachaResult.buttonExit->Click();

    title.uiParam.menuGacha.buttonGachaCollection->Click();
    Frames(3);
    auto& collection = *title.uiParam.menuGacha.objGachaCollection->GetComponent<ListCollectionGridAdapter>();
    collection.uiParam.slotParams[1].buttonUnlock->Click();
    ASSERT_TRUE(RunFramesUntil(
        [&] { return log.Contains("[Collection] スロットの解放に失敗したため、サーバーの値を取り直す: "); },
        30));
    // The line from the draw's failed resync is still in the log, so Contains would be true at
    // once; a count of two waits for the slot's own attempt.
    ASSERT_TRUE(RunFramesUntil([&] { return log.Count("[CheckIn] resync failed") >= 2; }, 30));
    EXPECT_EQ((*cache.inventoryData->collection_slots)[1], -2);
    EXPECT_TRUE(collection.uiParam.slotParams[1].objUnlock->ActiveSelf());
    EXPECT_EQ(cache.meatPoint, 700);
}

// The result of a draw is revealed by its animator, from the drawn row's rarity and whether the copy is
// the first: the capsule in the rarity's colour drops and opens, its light grows with the rarity, its
// stars come in, and a first copy is stamped with the seal where a second makes its count jump.
// The lottery shows a banner at the bottom of the screen; the collection opened from it keeps its grid
// and every button clear of it.
TEST_F(TitleScreenTest, TheLotterysBannerLeavesTheCollectionInView) {
    Title& title = OpenTitle();
    mobile::ad::ADManager* ads = mobile::ad::ADManager::Instance();
    // The advertising has to be initialized before the lottery is opened, since opening it is what
    // shows the banner.
    ASSERT_TRUE(ads && RunFramesUntil([ads] { return ads->IsInitialized(); }));
    title.uiParam.buttonGacha->Click();
    title.uiParam.menuGacha.buttonGachaCollection->Click();
    Frames(3);
    ASSERT_TRUE(ads->HasBanner());
    engine::Object* banner = ads->Banner()->Overlay();
    ASSERT_NE(banner, nullptr);
    engine::Object& page = *title.uiParam.menuGacha.objGachaCollection;
    ASSERT_TRUE(page.ActiveInHierarchy());
    for (engine::Object* root : {banner, &page})
        if (engine::Canvas* canvas = engine::Canvas::Of(*root))
            engine::RectOf(canvas->GetObject())->ApplyLayout();
    // The visible strip is the overlay's first child, and its box is measured in place of the
    // overlay's. The layouts were applied just above because the corners are only right after
    // that.
    const auto strip = engine::RectOf(banner->Child(0))->WorldCorners();
    // Compares heights only, as if the strip ran across the full width. With a strip from 0 to 90,
    // an element from 100 to 200 is clear and one from 80 to 200 overlaps. Corners 0 and 2 are
    // opposite, and minmax puts them in order whichever of them is higher.
    const auto overlaps = [&](engine::Object& element) {
        const auto box = engine::RectOf(element)->WorldCorners();
        const auto [lowY, highY] = std::minmax({box[0].y, box[2].y});
        const auto [stripLow, stripHigh] = std::minmax({strip[0].y, strip[2].y});
        return lowY < stripHigh && stripLow < highY;
    };
    std::vector<engine::Object*> shown{page.Find("Grid")};
    // Buttons directly under "Content" are the cells of the grid and are left out; the grid's own
    // box, first in the list, stands for them.
    for (engine::Button* button : page.GetComponentsInChildren<engine::Button>())
        if (!button->GetObject().Parent() || button->GetObject().Parent()->Name() != "Content")
            shown.push_back(&button->GetObject());
    // The grid and at least two buttons, so the loop cannot pass by having found next to nothing.
    ASSERT_GT(shown.size(), 2u);
    for (engine::Object* element : shown) {
        ASSERT_NE(element, nullptr);
        EXPECT_FALSE(overlaps(*element)) << element->Name();
    }
}

TEST_F(TitleScreenTest, ADrawsRevealPlaysTheRowsRarityAndStampsOnlyAFirstCopy) {
    Title& title = OpenTitle();
    SystemManager& system = *SystemManager::Current();
    // Four draws at 100 each need 400 points, so none of them is refused for lack of balance.
    ASSERT_TRUE(testing::Await(system.SendEarnedMeatPointsAsync(1000)));
    title.UpdateUI();
    Title::UIParam::GachaMenu& menu = title.uiParam.menuGacha;
    engine::Animator& animator = *menu.gachaResult.animator;
    engine::Object& reveal = animator.GetObject();
    auto shown = [&](const char* path) { return reveal.Find(path)->ActiveSelf(); };
    auto scale = [&](const char* path) { return reveal.Find(path)->GetTransform().LocalScale().x; };
    title.uiParam.buttonGacha->Click();

    struct Case {
        int32_t id, rare;
        bool isNew;
        std::string count;
    };
    // One row of each rarity in rising order, then row 16 once more: it is the only repeat, so it
    // alone expects no new flag and a count of 2.
    const Case cases[] = {{6, 1, true, "1"}, {16, 2, true, "1"}, {22, 3, true, "1"}, {16, 2, false, "2"}};
    float lastRays = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every draw from now on gives this one row.
        auto catalogue = std::make_shared<SD_GachaData>(*system.GachaData);
        // The rates are changed in a copy that then replaces the shared catalogue, so other
        // holders of the old one see no change. With 1 for the wanted row and 0 for the rest, the
        // random draw has a single possible outcome.
        for (SD_GachaData::Data& row : catalogue->datas) row.GACHA_RATE = row.ID == c.id ? 1 : 0;
        system.GachaData = catalogue;
        ASSERT_EQ(catalogue->GetData(c.id)->RARE, c.rare);

        menu.buttonGacha->Click();
        // The animator's parameters are set by the press itself; they are read here before the
        // next frame.
        EXPECT_EQ(animator.GetInteger("iRare"), c.rare);
        EXPECT_EQ(animator.GetBool("bNewFlag"), c.isNew);
        EXPECT_EQ(menu.gachaResult.textNum->Text(), c.count);
        std::vector<std::string> reveals, seals;
        // Three seconds, sampled after every frame, so that a state is caught if it lasts at least
        // one frame.
        for (int frame = 0; frame < 3 * 60; ++frame) {
            Frames(1);
            // Layer 0 plays the capsule and layer 1 the seal. A name is added only when it differs
            // from the last one seen, so a state that lasts 40 frames is listed once and the lists
            // show the order of states.
            for (auto [layer, seen] : {std::pair{0, &reveals}, std::pair{1, &seals}})
                if (std::string now = animator.GetCurrentStateInfo(layer).name;
                    seen->empty() || seen->back() != now)
                    seen->push_back(now);
        }
        const std::string r = std::to_string(c.rare);
        EXPECT_EQ(reveals, (std::vector<std::string>{"Drop_" + r, "Open_" + r, "Shine_" + r}));
        const std::vector<std::string> stamped{"Wait", "New", "NewIdle"}, again{"Wait", "Again"};
        EXPECT_EQ(seals, c.isNew ? stamped : again);
        for (int top = 1; top <= 3; ++top)
            EXPECT_EQ(shown(("Capsule/Tops/Top_" + std::to_string(top)).c_str()), top == c.rare);
        EXPECT_FLOAT_EQ(reveal.Find("Capsule/Bottom")->GetComponent<engine::Image>()->color.a, 0) << "opened";
        EXPECT_FLOAT_EQ(scale("Item"), 1);
        EXPECT_FLOAT_EQ(reveal.Find("Plate")->GetComponent<engine::CanvasGroup>()->alpha, 1);
        // Stars are numbered from 0: rarity 2 shows stars 0 and 1 and leaves star 2 hidden.
        for (int star = 0; star < 3; ++star)
            EXPECT_EQ(shown(("Stars/Star_" + std::to_string(star)).c_str()), star < c.rare);
        EXPECT_EQ(shown("Seal"), c.isNew);
        if (c.isNew) {
            // Compared for first copies only, which come in the order 1, 2, 3. The repeat has
            // rarity 2 and would fail against the light of rarity 3 before it.
            EXPECT_GT(scale("Burst"), lastRays) << "the light grows with the rarity";
            lastRays = scale("Burst");
        }
        menu.gachaResult.buttonExit->Click();
    }
}

TEST_F(TitleScreenTest, TheShopCountsDownFromTheLastBonus) {
    // The argument counts 10,000,000 units to the second. 29:59 is 1799 s, or 17,990,000,000
    // units, which is too large for 32 bits; the braces make the product 64 bits wide.
    EXPECT_EQ(Shop::RemainText(int64_t{29 * 60 + 59} * 10'000'000), "29:59");
    // 65 minutes read "05:00": the caption has no hours, and the minutes start again at 60.
    EXPECT_EQ(Shop::RemainText(int64_t{65 * 60} * 10'000'000), "05:00");
    Title& title = OpenTitle();
    title.uiParam.buttonShop->Click();
    Frames(3);
    Shop& shop = *Shop::Instance();
    EXPECT_EQ(shop.uiParam.textRewardValue->Text(), "+100");
    // Never taken: the bonus waits only for a poster.
    SystemManager::Current()->SaveData->settings->lastReceive = 0;
    // About 1.17 s, so more than a full second of the countdown has passed since lastReceive was
    // changed.
    Frames(70);
    // The expected value is asked of the platform's own advertising service, so the test holds
    // whether or not an advertisement is ready.
    EXPECT_EQ(shop.uiParam.buttonReward->interactable(),
              platform::PlatformServices::Ads().IsRewardedAdReady(""));
    shop.uiParam.buttonTips->Click();
    EXPECT_TRUE(shop.uiParam.objTips->ActiveSelf());
    // Back closes one layer at a time: the tips first with the shop still open, then the shop
    // itself.
    PressKey(engine::input::Key::Escape);
    EXPECT_FALSE(shop.uiParam.objTips->ActiveSelf());
    PressKey(engine::input::Key::Escape);
    EXPECT_FALSE(title.uiParam.objShop->ActiveSelf());
    EXPECT_TRUE(title.menuStacks.empty());
}

TEST_F(TitleScreenTest, AChosenPairOfChopsticksIsKeptWhenTheMenuCloses) {
    Title& title = OpenTitle();
    ASSERT_EQ(title.uiParam.menuCustom.chopSticks.size(), 6u);
    title.uiParam.buttonCustom->Click();
    CustomItem& gold = *title.uiParam.menuCustom.chopSticks[3];
    // The position in the list and the item's id agree, so choosing entry 3 has to store 3.
    EXPECT_EQ(gold.id, 3);
    EXPECT_FALSE(gold.uiParam.objDisable->ActiveSelf());
    // The pointer shows the pair of item 0 until another is chosen.
    SystemManager& system = *SystemManager::Current();
    input::VirtualMouse& pointer = *system.GetVirsualMouse();
    // Compares textures, not sprites, and a missing sprite or texture counts as no match;
    // otherwise two absent pictures would pass as equal.
    const auto shows = [](const engine::Image& image, const engine::Sprite* sprite) {
        return sprite && sprite->texture && image.sprite.texture == sprite->texture;
    };
    EXPECT_TRUE(shows(*pointer.imageCursor, GameUtils::GetSpriteNeutral(0)));
    gold.uiParam.button->Click();
    save::SettingsSaveData& settings = *system.SaveData->settings;
    EXPECT_EQ(settings.chopStickId, 3);
    EXPECT_TRUE(shows(*pointer.imageCursor, GameUtils::GetSpriteNeutral(3)));
    // Would fail if both pairs used one texture, in which case the check above could not tell a
    // change from none.
    EXPECT_FALSE(shows(*pointer.imageCursor, GameUtils::GetSpriteNeutral(0)));
    title.uiParam.buttonExitCustom->Click();
    EXPECT_TRUE(title.GetObject().ActiveSelf());
    EXPECT_TRUE(title.menuStacks.empty());

    // At the table the chopsticks are the same pair, closed while pressed.
    SceneManager::Load("GameFree");
    // The order matters: the instance is looked at only under the new scene's name, and asked for
    // its state only once it exists.
    ASSERT_TRUE(RunFramesUntil([] {
        return SceneManager::ActiveName() == "GameFree" && GameManager::Instance() &&
               GameManager::Instance()->IsInitialized();
    }));
    Frames(2);
    Cursor* cursor = engine::World::FindFirst<Cursor>();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(shows(*cursor->imageCursor, GameUtils::GetSpriteNeutral(3)));
    auto& input = engine::input::InputSystem::Main();
    // Pressed by hand and not with ClickAt, which lets go before it returns and would leave no
    // frame in which to see the closed pair.
    input.MouseButtonChanged(engine::input::MouseButton::Left, true);
    Frames(2);
    EXPECT_TRUE(shows(*cursor->imageCursor, GameUtils::GetSpriteClick(3)));
    input.MouseButtonChanged(engine::input::MouseButton::Left, false);
    Frames(2);
    EXPECT_TRUE(shows(*cursor->imageCursor, GameUtils::GetSpriteNeutral(3)));
}

// The supporters' wall: the camera glides to the far wall's board and back, and the title returns.
TEST_F(TitleScreenTest, TheSupportersWallTakesTheCameraToTheBoardAndBack) {
    Title& title = OpenTitle();
    Title::UIParam& ui = title.uiParam;
    ASSERT_TRUE(ui.signWall.Get() && ui.animatorCamera.Get() && ui.buttonExitSignWall.Get());
    engine::Transform& camera = ui.animatorCamera->GetObject().GetTransform();
    // A plain number taken before the glide, since `camera` refers to the live transform; the
    // return is measured against it.
    const float tableZ = camera.Position().z;
    ui.buttonSignWall->Click();
    // The exit button appears only when the way to the wall is done, so it serves as the signal
    // for arrival. The 90 frames after it give the camera 1.5 s to come to rest.
    ASSERT_TRUE(RunFramesUntil([&] { return ui.buttonExitSignWall->GetObject().ActiveInHierarchy(); }, 30));
    EXPECT_FALSE(title.GetObject().ActiveSelf());
    Frames(90);
    // Square before the board, well past the table.
    const float wallZ = camera.Position().z;
    EXPECT_GT(wallZ, tableZ + 1.0f);
    EXPECT_NEAR(camera.Position().z, content::FarWallView.position.z, 0.01f);

    ui.buttonExitSignWall->Click();
    EXPECT_FALSE(ui.buttonExitSignWall->GetObject().ActiveSelf());
    // The main menu is back at once, while the camera is still on its way; its position is checked
    // only after another 1.5 s.
    EXPECT_TRUE(title.GetObject().ActiveSelf());
    Frames(90);
    EXPECT_NEAR(camera.Position().z, tableZ, 0.01f);
}

// The names hang where no other lies: each placed sign's box is as big as its drawn name and touches no
// other sign's box.
TEST_F(TitleScreenTest, NoTwoSignsOnTheSupportersWallOverlap) {
    Title& title = OpenTitle();
    SignWall& wall = *title.uiParam.signWall;
    std::vector<std::string> names;
    // Every third name is the same Japanese one, 14 of the 40, and the others are Latin with their
    // own number. So repeated names and two scripts of different widths both have to find room.
    for (int i = 0; i < 40; ++i) names.push_back(i % 3 ? "Grillmeister" + std::to_string(i) : "焼肉大好き");
    // Upright, so that a sign's drawn bounds and its box line up with the axes.
    wall.CreateSigns(names, *wall.uiParam.signTemplate_Vip, 20, 5, -760, 760, -330, 330, 0, 0);
    // The second call has to keep clear of the signs that the first one hung, since both fill the
    // same wall and all are checked together below.
    wall.CreateSigns(names, *wall.uiParam.signTemplate_Gold, 400, 150, -760, 760, -330, 330, 0, 0);
    engine::Object& root = *wall.uiParam.SignRoot;
    std::vector<engine::BoxCollider*> boxes;
    // Signs already marked for destruction can still be listed as children; they no longer count
    // as hanging on the wall.
    for (size_t i = 0; i < root.ChildCount(); ++i)
        if (!root.Child(i).IsBeingDestroyed())
            if (auto* box = root.Child(i).GetComponent<engine::BoxCollider>()) boxes.push_back(box);
    // Guards against a wall so empty that nothing could overlap.
    ASSERT_GE(boxes.size(), 6u);
    for (engine::BoxCollider* box : boxes) {
        engine::Transform& t = box->GetObject().GetTransform();
        auto& label = *box->GetObject().GetComponent<engine::WorldLabel>();
        SCOPED_TRACE(label.Text());
        // OverlapBox takes half extents in world units, while the collider's size is local: a size
        // of 4 at scale 0.5 gives a half of 1.
        const engine::Vec3 half = engine::Vec3(box->size) * 0.5f * t.LossyScale();
        const engine::Bounds drawn = label.WorldBounds();
        // The box may be a little smaller than the drawn text, down to 80% of its width and half
        // its height, as the drawn bounds can include space around the letters.
        EXPECT_GE(half.x * 2, drawn.Size().x * 0.8f);
        EXPECT_GE(half.y * 2, drawn.Size().y * 0.5f);
        // Taken out of the query so that the sign does not find itself, and enabled again
        // afterwards because the signs still to come must be able to hit it. The check between is
        // an EXPECT, which does not leave the loop on failure.
        box->SetEnabled(false);
        std::array<engine::Ref<engine::Collider>, 4> hits;
        // Looks on layer 8 only, and includes triggers so that a sign whose box is one is still
        // found. Room for four hits is enough, as a single one already fails the test.
        EXPECT_EQ(engine::Physics::OverlapBox(t.Position(), half, t.Rotation(), hits, 1u << 8,
                                              engine::TriggerQuery::Include),
                  0);
        box->SetEnabled(true);
    }
}

}  // namespace
}  // namespace qz
