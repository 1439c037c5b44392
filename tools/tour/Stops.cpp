#include "tools/tour/Stops.h"

#include <algorithm>
#include <memory>

#include "content/Scenes.h"
#include "engine/core/ScreenArea.h"
#include "engine/input/Key.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/modes/GameController_Combo.h"
#include "online/menu/AvatarSelectMenu.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/online/Online.h"
#include "shell/online/Password.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/SignWall.h"
#include "shell/title/Title.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/MatchDriver.h"
#include "tests/shell/ShellFixture.h"

namespace qz::tour {

namespace {

// The application around a stop: a fresh data folder and the service on this machine, as a first start.
std::unique_ptr<testing::ShellWorld> world;

std::string LocaleOf(const std::string& language) {
    if (language == "ja") return "ja_JP.UTF-8";
    if (language == "zh-Hans") return "zh_CN.UTF-8";
    if (language == "zh-Hant") return "zh_TW.UTF-8";
    return "en_US.UTF-8";
}

void Require(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("did not come up: ") + what);
}

}  // namespace

void StartApplication(Context& c) {
    world.reset();
    world = std::make_unique<testing::ShellWorld>(true, LocaleOf(c.language));
    // A stop that put on the headset starts the game as a headset start does: the hands point, and the
    // flat pointer stays hidden.
    if (engine::xr::XrSystem::IsActive()) {
        world->Environment().startedInVR = true;
        SystemManager::Configure(world->Environment());
    }
    content::RegisterScenes();  // the world stands in a splash of its own
    Require(testing::RunFramesUntil([] {
                (void)SystemManager::CreateIfNeededAsync();
                return SystemManager::IsInitialized();
            }),
            "the start-up");
}

namespace {

Title& OpenTitle(Context& c) {
    StartApplication(c);
    c.player.Load("Title");
    c.player.Step(30);
    Require(Title::Instance(), "the title");
    return *Title::Instance();
}

GameManager& OpenTable(Context& c) {
    Title& title = OpenTitle(c);
    title.uiParam.buttonFreeMode->Click();
    Require(testing::RunFramesUntil(
                [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 30),
            "the table");
    c.player.Step(30);
    return *GameManager::Instance();
}

// The upright free table as the title's portrait button starts it: the orientation first, then the
// scene, which then lies in a 9:16 box of the window.
GameManager& OpenUprightTable(Context& c) {
    OpenTitle(c);
    (void)SystemManager::Current()->SetOrientationAsync(false);
    c.player.Load("GameFreeVertical");
    Require(testing::RunFramesUntil(
                [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 30),
            "the upright table");
    c.player.Step(30);
    return *GameManager::Instance();
}

// The next stop starts in a whole window whatever this one left.
void LeaveUpright() {
    engine::ScreenArea::SetAspect(std::nullopt);
}

void GivePoints(Title& title, int32_t points) {
    (void)testing::Await(SystemManager::Current()->SendEarnedMeatPointsAsync(points));
    title.UpdateUI();
}

// Starts a mode and grills one piece until it is eaten where `area` says, so that its floating label
// shows in the picture.
void PlayOnePiece(Context& c, const char* scene, const play::MatchDriver::Wanted& wanted) {
    StartApplication(c);  // for the texts of the picture's language
    c.player.Load(scene);
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    play::MatchDriver driver(c.player);
    driver.Take("Table/Dish_Beef");
    driver.Take("Table/Dish_Tongue");
    for (int i = 0; i < 60 * 30 && driver.served.empty(); ++i) driver.Tend(wanted);
    c.player.RunFor(0.15);
}

// From now on every draw gives the collectible `id`, as a catalogue with one weighted row does.
void OnlyPrize(int32_t id) {
    SystemManager& system = *SystemManager::Current();
    auto catalogue = std::make_shared<SD_GachaData>(*system.GachaData);
    for (SD_GachaData::Data& row : catalogue->datas) row.GACHA_RATE = row.ID == id ? 1 : 0;
    system.GachaData = catalogue;
}

// Draws the collectible `id` `copies` times and leaves the last draw's result on show, `seconds` into
// its reveal.
void DrawPrize(Context& c, int32_t id, int copies, double seconds) {
    Title& title = OpenTitle(c);
    GivePoints(title, 500);
    OnlyPrize(id);
    title.uiParam.buttonGacha->Click();
    for (int i = 0; i < copies; ++i) {
        if (i > 0) title.uiParam.menuGacha.gachaResult.buttonExit->Click();
        title.uiParam.menuGacha.buttonGacha->Click();
        c.player.Step(2);
    }
    // The chopsticks wait by the close button, clear of the prize.
    const engine::IVec2 screen = c.player.ScreenSize();
    c.player.MoveTo({screen.x * 0.62f, screen.y * 0.1f});
    c.player.RunFor(seconds);
}

std::optional<int> EatWhenDone(const Meat& meat) {
    return play::MatchDriver::BothDone(meat) ? std::optional<int>(0) : std::nullopt;
}

// A mode's end after one eaten piece: the result board with `result` on leaderboard `board`, its boards
// filled.
void ShowResult(Context& c, const char* scene, const char* board, int32_t result, bool isTime) {
    PlayOnePiece(c, scene, EatWhenDone);
    Result& shown = *engine::World::FindAll<Result>(true).at(0);
    shown.Show(board, result, {30, 12, 6, 28}, isTime, isTime ? 61 : 42);
    Require(
        testing::RunFramesUntil([&] { return shown.Data().Phase == Result::BoardData::State::Ready; }, 30),
        "the result's boards");
    c.player.Step(30);
}

}  // namespace

const std::vector<Stop>& Stops() {
    static const std::vector<Stop> stops = {
        {"table-free",
         [](Context& c) {
             c.player.Load("GameFree");
             c.player.RunFor(2.0);
         }},
        {"table-grate",
         [](Context& c) {
             // A full grate: every cut, in every look from raw to burnt, as a player sees it mid-meal.
             c.player.Load("GameFree");
             c.player.RunFor(1.0);
             play::MatchDriver driver(c.player);
             const std::pair<const char*, int> takes[] = {
                 {"Table/Dish_Beef", 1},   {"Table/Dish_Tongue", 2}, {"Table/Dish_Beef", 3},
                 {"Table/Dish_Beef", 4},   {"Table/Dish_Tongue", 5}, {"Table/Dish_Beef", 1},
                 {"Table/Dish_Tongue", 2}, {"Table/Dish_Beef", 3},   {"Table/Dish_Beef", 4},
                 {"Table/Dish_Tongue", 5}, {"Table/Dish_Beef", 1},   {"Table/Dish_Tongue", 2}};
             std::vector<Meat*> pieces;
             for (const auto& [dish, type] : takes)
                 if (Meat* meat = driver.Take(dish, type, 10)) pieces.push_back(meat);
             // Laid out over the whole grate, a little askew, as a player lays them.
             for (size_t i = 0; i < pieces.size(); ++i) {
                 const bool inner = i < 4;
                 const float turn =
                     engine::Math::Deg2Rad * (inner ? 45.0f + 90.0f * static_cast<float>(i)
                                                    : 22.5f + 45.0f * static_cast<float>(i - 4));
                 const float radius = inner ? 0.052f : 0.128f;
                 engine::Transform& t = pieces[i]->GetTransform();
                 t.SetPosition({radius * std::sin(turn), Meat::PAN_Y, radius * std::cos(turn)});
                 t.SetRotation(
                     engine::Math::AngleAxis(static_cast<float>((i * 37) % 90) - 45.0f, engine::Math::Up) *
                     t.Rotation());
             }
             for (size_t i = 0; i < pieces.size(); ++i) {
                 const int level = static_cast<int>(i % 6);
                 for (int side = 0; side < 2; ++side)
                     pieces[i]->SetGrillSide(side, {static_cast<float>(level), std::min(level, 5),
                                                    static_cast<float>(level + 1)});
                 if (level == 5) pieces[i]->SetBurn(true);
             }
             c.player.MoveTo({1060, 470});  // the chopsticks wait by the sauce
             c.player.RunFor(0.5);
         }},
        {"mode-free-beer",
         [](Context& c) {
             c.player.Load("GameFree");
             c.player.RunFor(1.0);
             c.player.KeyDown(engine::input::Key::B);
             c.player.RunFor(3.0);
         }},
        {"mode-free-vertical",
         [](Context& c) {
             OpenUprightTable(c);
             c.player.RunFor(2.0);
         },
         {},
         LeaveUpright},
        {"mode-free-vertical-settings",
         [](Context& c) {
             OpenUprightTable(c).buttonPause->Click();
             c.player.Step(2);
             engine::World::FindAll<MenuPause>(true).at(0)->uiParam.buttonGameSettings->Click();
             c.player.Step(20);
         },
         {},
         LeaveUpright},
        {"mode-score", [](Context& c) { PlayOnePiece(c, "GameScore", EatWhenDone); }},
        {"mode-countdown",
         [](Context& c) {
             StartApplication(c);
             c.player.Load("GameTimeAttack");
             c.player.RunFor(1.2);
         }},
        {"mode-time-attack", [](Context& c) { PlayOnePiece(c, "GameTimeAttack", EatWhenDone); }},
        {"mode-combo",
         [](Context& c) {
             // The first order's cut, served: the order row moves on and the combo shows.
             StartApplication(c);
             c.player.Load("GameCombo");
             c.player.RunUntil(
                 [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
             auto* mode = dynamic_cast<GameController_Combo*>(GameManager::Instance()->gameController.Get());
             const int order = mode->CurrentOrder();
             play::MatchDriver driver(c.player);
             driver.Take(order == 2 || order == 5 ? "Table/Dish_Tongue" : "Table/Dish_Beef", order);
             for (int i = 0; i < 60 * 30 && driver.served.empty(); ++i) driver.Tend(EatWhenDone);
             c.player.RunFor(0.15);
         }},
        {"mode-grill-master", [](Context& c) { PlayOnePiece(c, "GameGrillMaster", EatWhenDone); }},
        {"mode-best-friend",
         [](Context& c) {
             // The first done piece goes to the middle guest, wanted or not.
             PlayOnePiece(c, "GameBestFriend", [](const Meat& meat) -> std::optional<int> {
                 return play::MatchDriver::BothDone(meat) ? std::optional<int>(2) : std::nullopt;
             });
         }},
        // The screens from the splash to the result, each on a first start of the application; after the
        // tables above, which run without one.
        {"splash",
         [](Context& c) {
             world.reset();
             world = std::make_unique<testing::ShellWorld>(true, LocaleOf(c.language));
             content::RegisterScenes();
             c.player.Load("Logo");
             c.player.Step(5);
         }},
        {"title", [](Context& c) { OpenTitle(c); }},
        {"title-challenge",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonChallenge->Click();
             c.player.Step(10);
         }},
        {"title-ranking",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonChallenge->Click();
             title.uiParam.buttonRanking->Click();
             ScoreBoard* board = title.uiParam.objRanking->GetComponent<ScoreBoard>();
             c.player.Step(2);
             Require(testing::RunFramesUntil([board] { return !board->isLoading; }, 30), "the boards");
             c.player.Step(30);
         }},
        {"title-settings",
         [](Context& c) {
             OpenTitle(c).uiParam.buttonGameSettings->Click();
             c.player.Step(20);
         }},
        {"title-signwall",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonSignWall->Click();
             Require(
                 testing::RunFramesUntil(
                     [&] { return title.uiParam.buttonExitSignWall->GetObject().ActiveInHierarchy(); }, 30),
                 "the supporters' wall");
             // This machine's service has no supporters: hang a few, as the wall hangs the boards' names.
             SignWall& wall = *title.uiParam.signWall;
             auto hang = [&](engine::Ref<engine::Object> SignWall::UIparam::* tier,
                             std::vector<std::string> names, int tries, int max) {
                 wall.CreateSigns(names, *(wall.uiParam.*tier), tries, max, -760, 760, -330, 330, -12, 12);
             };
             hang(&SignWall::UIparam::signTemplate_Vip, {"Hinata", "Grillmeister"}, 20, 5);
             hang(&SignWall::UIparam::signTemplate_Platinum, {"Akari", "Ren", "小笼包", "Mika"}, 40, 15);
             hang(&SignWall::UIparam::signTemplate_Gold,
                  {"Sora", "Kenji", "Yui", "Tomo", "焼肉大好き", "Lea", "Daichi", "Nao", "阿明", "Haru"}, 400,
                  150);
             c.player.RunFor(1.5);
         }},
        {"title-quit",
         [](Context& c) {
             OpenTitle(c).BackMenu();
             c.player.Step(10);
         }},
        {"title-lottery",
         [](Context& c) {
             Title& title = OpenTitle(c);
             GivePoints(title, 500);
             title.uiParam.buttonGacha->Click();
             c.player.Step(10);
         }},
        // A draw's reveal for each rarity, once played out: a common daruma, a rarer prawn and the golden
        // beef; a pumpkin drawn a second time; and the golden beef's capsule as it springs open.
        {"title-lottery-draw-common", [](Context& c) { DrawPrize(c, 6, 1, 3.0); }},
        {"title-lottery-draw-rare", [](Context& c) { DrawPrize(c, 16, 1, 3.0); }},
        {"title-lottery-draw-top", [](Context& c) { DrawPrize(c, 22, 1, 3.0); }},
        {"title-lottery-draw-again", [](Context& c) { DrawPrize(c, 17, 2, 3.0); }},
        {"title-lottery-draw-opening", [](Context& c) { DrawPrize(c, 22, 1, 1.45); }},
        {"title-lottery-rates",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonGacha->Click();
             title.uiParam.menuGacha.buttonGachaRate->Click();
             c.player.Step(10);
         }},
        {"title-collection",
         [](Context& c) {
             Title& title = OpenTitle(c);
             GivePoints(title, 500);
             title.uiParam.buttonGacha->Click();
             title.uiParam.menuGacha.buttonGacha->Click();
             c.player.Step(10);
             title.uiParam.menuGacha.gachaResult.buttonExit->Click();
             title.uiParam.menuGacha.buttonGachaCollection->Click();
             c.player.Step(20);
         }},
        {"title-shop",
         [](Context& c) {
             OpenTitle(c).uiParam.buttonShop->Click();
             c.player.Step(70);
         }},
        {"title-chopsticks",
         [](Context& c) {
             OpenTitle(c).uiParam.buttonCustom->Click();
             c.player.Step(10);
         }},
        {"title-online",
         [](Context& c) {
             OpenTitle(c).uiParam.buttonOnline->Click();
             c.player.Step(10);
         }},
        {"title-online-unavailable",
         [](Context& c) {
             // This tour runs no online service: a start says so over the menu.
             Title& title = OpenTitle(c);
             title.uiParam.buttonOnline->Click();
             c.player.Step(2);
             title.uiParam.objOnline->GetComponent<Online>()->uiParam.buttonQuickMatch->Click();
             c.player.Step(20);
         }},
        {"title-room-number",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonOnline->Click();
             c.player.Step(2);
             title.uiParam.objOnline->SetActive(false);
             Password& entry = *title.uiParam.objPassword->GetComponent<Password>();
             entry.TargetMode = OnlineMode::FreeMulti_Client;
             title.uiParam.objPassword->SetActive(true);
             c.player.Step(2);
             entry.uiParam.inputField->SetText("271");  // short of five: the prompt shows
             c.player.Step(10);
         }},
        {"title-avatar",
         [](Context& c) {
             Title& title = OpenTitle(c);
             title.uiParam.buttonOnline->Click();
             c.player.Step(2);
             title.uiParam.buttonAvatar->Click();
             auto* menu = title.uiParam.objAvatar->GetComponent<avatar::AvatarSelectMenu>();
             c.player.Step(2);
             Require(testing::RunFramesUntil(
                         [menu] { return menu->previewStage && !menu->previewStage->IsLoading(); }, 30),
                     "the avatar preview");
             c.player.Step(40);
         }},
        {"table-pause",
         [](Context& c) {
             OpenTable(c).buttonPause->Click();
             c.player.Step(20);
         }},
        {"table-pause-settings",
         [](Context& c) {
             OpenTable(c).buttonPause->Click();
             c.player.Step(2);
             engine::World::FindAll<MenuPause>(true).at(0)->uiParam.buttonGameSettings->Click();
             c.player.Step(20);
         }},
        // A score attack's end, with the mode's score and timer panels under the board.
        {"table-result", [](Context& c) { ShowResult(c, "GameScore", "highscores", 2480, false); }},
        // A slow time attack: the longest time the board shows beside the meat counts.
        {"table-result-time",
         [](Context& c) { ShowResult(c, "GameTimeAttack", "timeattack", 725086, true); }},
    };
    static const std::vector<Stop> all = [] {
        std::vector<Stop> joined = stops;
        for (Stop& stop : MenuStops()) joined.push_back(std::move(stop));
        for (Stop& stop : HeadsetStops()) joined.push_back(std::move(stop));
        for (Stop& stop : WallStops()) joined.push_back(std::move(stop));
        for (Stop& stop : DartsStops()) joined.push_back(std::move(stop));
        for (Stop& stop : PachinkoStops()) joined.push_back(std::move(stop));
        for (Stop& stop : HudStops()) joined.push_back(std::move(stop));
        for (Stop& stop : GuestStops()) joined.push_back(std::move(stop));
        for (Stop& stop : OnlineStops()) joined.push_back(std::move(stop));
        return joined;
    }();
    return all;
}

void EndShellApplication() {
    world.reset();
}

void Finish() {
    world.reset();
    FinishOnline();
}

}  // namespace qz::tour
