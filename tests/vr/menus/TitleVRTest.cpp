// The headset's title and its menus, played from the splash with the scripted headset alone: its
// controllers point at the buttons and pull the trigger. The application starts for real against a
// test service, and a restart reads back what the player chose.
#include <gtest/gtest.h>

#include "backend/WorldMeatCounter.h"
#include "content/Models.h"
#include "content/Scenes.h"
#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/SimulatorDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "tests/shell/ShellFixture.h"
#include "tests/vr/hud/HudFixture.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/rig/VRHandTools.h"
#include "vr/menus/VRAvatarMenu.h"
#include "vr/menus/VRChallengeMenu.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRRankingMenu.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultButtonStand.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/menus/VRResultTexts.h"
#include "vr/menus/VRSettingsExtras.h"
#include "vr/menus/VRTableHeightStick.h"
#include "vr/menus/VRTitle.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

constexpr double Frame = 1.0 / 60;

void Frames(int count) {
    for (int i = 0; i < count; ++i) FrameLoop::RunFrame(Frame);
}

bool FramesUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        FrameLoop::RunFrame(Frame);
    }
    return done();
}

Vec3 CentreOf(const Object& object) {
    const RectTransform* rect = RectOf(object);
    if (!rect) return object.GetTransform().Position();
    Vec3 sum(0.0f);
    for (const Vec3& corner : rect->WorldCorners()) sum += corner;
    return sum * 0.25f;
}

save::SettingsSaveData& Saved() {
    return *SystemManager::Current()->SaveData->settings;
}

}  // namespace

class TitleVR : public ::testing::Test {
protected:
    void SetUp() override {
        // As the game's start-up hooks do: no pause of an earlier game lasts into this one.
        WorldMeatCounter::ResetForTests();
        GameDeltaTime::ResetPause();
        RegisterRenderAssetLoaders();
        auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
        scripted->renderEyes = false;
        scripted->head.position = {0.2f, 1.2f, 0.1f};
        scripted->head.rotation = Math::Euler(10, 40, 0);
        driver = scripted.get();
        xr::XrSystem::SetDriver(std::move(scripted));
        content::RegisterScenes();
        content::UseHeadsetTables();
        StartedInHeadset();
    }
    void TearDown() override {
        world.Stop();
        xr::XrSystem::SetDriver(nullptr);
        content::SetTableAddOn(nullptr);
    }

    void StartedInHeadset() {
        world.Environment().startedInVR = true;
        SystemManager::Configure(world.Environment());
    }

    // From the splash to the headset's title, with its menus built.
    vr::VRTitle& OpenTitle() {
        SceneManager::Load("Logo");
        EXPECT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "TitleVR"; }, 60));
        vr::VRTitle* title = nullptr;
        EXPECT_TRUE(FramesUntil([&] {
            title = World::FindFirst<vr::VRTitle>();
            return title && title->IsBuilt();
        }));
        Frames(30);  // the seat recentred and the canvas before the eyes
        return *title;
    }

    // Points the right controller from beside the head at the middle of `object` and pulls the trigger.
    void PressByRay(const Object& object) {
        xr::XrRig* rig = xr::XrRig::Current();
        ASSERT_NE(rig, nullptr);
        const Transform& origin = rig->GetTransform();
        const Vec3 head = rig->head->Position();
        const Vec3 from = head + origin.Rotation() * Vec3(0.15f, -0.25f, 0.1f);
        const Vec3 at = CentreOf(object);
        auto& hand = driver->hands[static_cast<size_t>(Hand::Right)];
        hand.pose.position = origin.InverseTransformPoint(from);
        hand.pose.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(at - from);
        Frames(2);
        hand.trigger = 1;
        Frames(2);
        hand.trigger = 0;
        Frames(2);
    }

    // Puts the right tool's tip at `tip`, the tool pointing down and ahead, wherever the rig stands.
    void PlaceTip(Vec3 tip) {
        xr::XrRig* rig = xr::XrRig::Current();
        ASSERT_NE(rig, nullptr);
        const Transform& origin = rig->GetTransform();
        const Quat down = Math::LookRotation(origin.Rotation() * Vec3(0, -0.8f, 0.6f));
        auto& hand = driver->hands[static_cast<size_t>(Hand::Right)];
        hand.pose.rotation = Math::Inverse(origin.Rotation()) * down;
        hand.pose.position = origin.InverseTransformPoint(tip - down * vr::VRHandRig::ToolTip);
    }

    // Steps through a match left alone until its result is on the LED board with the rankings in.
    vr::VRResultPresenter& PlayToTheBoard(const char* scene) {
        vr::VRResultPresenter* presenter = nullptr;
        EXPECT_TRUE(FramesUntil(
            [&] {
                presenter = World::FindFirst<vr::VRResultPresenter>();
                return SceneManager::ActiveName() == scene && presenter && presenter->Board() &&
                       presenter->Board()->Landed();
            },
            60 * 150));
        EXPECT_TRUE(FramesUntil(
            [] {
                Result* flat = World::FindFirst<Result>(true);
                return flat && flat->Data().Phase == Result::BoardData::State::Ready;
            },
            60 * 20))
            << "the rankings arrive";
        Frames(30);  // past the power-on flicker
        return *presenter;
    }

    // Free play from the title, until the table has started and the seat has settled.
    bool SitAtTheFreeTable(vr::VRTitle& title) {
        PressByRay(title.buttonStart->GetObject());
        const bool seated = FramesUntil(
            [] {
                return SceneManager::ActiveName() == "GameFree" && GameManager::Instance() &&
                       GameManager::Instance()->IsInitialized();
            },
            600);
        Frames(60);
        return seated;
    }

    // Pokes a button of the stand with the right tool: from above, so that poking arms, then down on it.
    void Poke(vr::VRResultButtonStand& stand, vr::VRResultButtonStand::Kind kind) {
        ASSERT_TRUE(FramesUntil([&] { return stand.Armed(); }, 240));
        const Vec3 top = stand.ButtonTop(kind);
        PlaceTip(top + Vec3(0, 0.15f, 0));
        Frames(3);
        for (int i = 1; i <= 12; ++i) {
            PlaceTip(top + Vec3(0, 0.15f * (1 - static_cast<float>(i) / 12), 0));
            Frames(1);
        }
        Frames(2);
    }

    Button* Named(const std::string& name) const {
        for (Button* button : World::FindAll<Button>())
            if (button->GetObject().Name() == name) return button;
        return nullptr;
    }

    ShellWorld world{true};
    xr::ScriptedDriver* driver = nullptr;
};

TEST_F(TitleVR, FromTheSplashTheHeadsetTitleLaysItsButtonsOutInTwoColumnsAndThreeRows) {
    vr::VRTitle& title = OpenTitle();
    EXPECT_EQ(SceneManager::ActiveName(), "TitleVR");
    // The scene places free play at (0, -300) and quit below it at (0, -430).
    const std::pair<Button*, Vec2> expected[] = {
        {title.buttonStart.Get(), {-175, -300}}, {title.OnlineButton(), {-175, -430}},
        {title.SettingsButton(), {-175, -560}},  {title.RankingButton(), {175, -430}},
        {title.buttonExit.Get(), {175, -560}},
    };
    for (auto [button, position] : expected) {
        ASSERT_NE(button, nullptr);
        const RectTransform* rect = RectOf(button->GetObject());
        EXPECT_EQ(rect->AnchoredPosition(), position) << button->GetObject().Name();
        EXPECT_EQ(rect->SizeDelta(), Vec2(330, 100));
    }
    EXPECT_TRUE(title.buttonStart->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(title.OnlineButton()->GetObject().ActiveInHierarchy());

    // Free play by ray: every main button goes dead at once and the table loads behind the fade.
    PressByRay(title.buttonStart->GetObject());
    EXPECT_FALSE(title.OnlineButton()->interactable());
    EXPECT_FALSE(title.buttonStart->interactable());
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::None);
    EXPECT_TRUE(FramesUntil([] { return SceneManager::ActiveName() == "GameFree"; }, 120));
}

TEST_F(TitleVR, TheChallengeGridStartsOneSoloChallenge) {
    vr::VRTitle& title = OpenTitle();
    EXPECT_EQ(vr::VRChallengeMenu::ModeCount(), 6);
    EXPECT_TRUE(vr::VRChallengeMenu::HasMode("GameMeatDarts"));
    EXPECT_FALSE(vr::VRChallengeMenu::HasMode("GameMeatPachinko"));
    PressByRay(title.ChallengeButton()->GetObject());
    auto* grid = World::FindFirst<vr::VRChallengeMenu>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->GetObject().ActiveInHierarchy());
    EXPECT_EQ(RectOf(grid->BackButton()->GetObject())->AnchoredPosition(), Vec2(-175, -650));
    EXPECT_EQ(RectOf(grid->ButtonFor("GameMeatDarts")->GetObject())->AnchoredPosition(), Vec2(175, -520));
    PressByRay(grid->BackButton()->GetObject());
    EXPECT_TRUE(title.ChallengeButton()->GetObject().ActiveInHierarchy());
    PressByRay(title.ChallengeButton()->GetObject());

    // Two quick presses start one load.
    int loads = 0;
    SceneManager::Loaded().Subscribe([&loads](Scene&) { ++loads; });
    SystemManager::Current()->onlineMode = OnlineMode::Quick;
    grid->ButtonFor("GameScore")->Click();
    grid->ButtonFor("GameCombo")->Click();
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::None);
    ASSERT_TRUE(FramesUntil([] { return SceneManager::ActiveName() == "GameScore"; }, 120));
    Frames(30);
    EXPECT_EQ(loads, 1);
}

TEST_F(TitleVR, TheLeaderboardsLoadOneAtATimeAndAFailureShowsAsSuch) {
    vr::VRTitle& title = OpenTitle();
    PressByRay(title.RankingButton()->GetObject());
    auto* boards = World::FindFirst<vr::VRRankingMenu>();
    ASSERT_NE(boards, nullptr);
    ASSERT_TRUE(boards->GetObject().ActiveInHierarchy());
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 900));
    EXPECT_FALSE(boards->Status()->GetObject().ActiveSelf());
    // Around the player, who is alone on the board: the own row in gold, the rest empty.
    EXPECT_EQ(boards->RowAt(0, 0).Name->Text(),
              SystemManager::Current()->SaveData->settings->playerName.value_or(""));
    EXPECT_EQ(boards->RowAt(0, 0).Rank->Text(), "1");
    EXPECT_EQ(boards->RowAt(0, 0).Score->color, vr::VRRankingMenu::MineColor);
    EXPECT_EQ(boards->RowAt(0, 1).Name->Text(), "");
    EXPECT_EQ(boards->HighScoreLine()->Text(), "High Score  ---");

    // Back from the first mode is the last, the darts board; its high score reads as a score.
    boards->ChangeMode(-1);
    EXPECT_EQ(boards->ModeIndex(), vr::VRRankingMenu::ModeCount() - 1);
    EXPECT_EQ(boards->ModeLabel()->Text(), "MEAT DARTS");
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 900));
    boards->ChangeMode(2);
    EXPECT_EQ(boards->HighScoreLine()->Text(), "Best Time  ---");
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 900));

    // Without the service the load waits and then ends in the failure, not in a wait that never ends;
    // what is pressed while it waits starts nothing else.
    world.StopService();
    boards->ChangeView(false);
    ASSERT_TRUE(boards->IsLoading());
    EXPECT_EQ(boards->Status()->Text(), "Loading ranking");
    boards->ChangeMode(1);
    boards->ChangeView(true);
    EXPECT_EQ(boards->ModeIndex(), 1) << "nothing else starts while a load runs";
    EXPECT_FALSE(boards->IsAround());
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 3600));
    EXPECT_TRUE(boards->Status()->GetObject().ActiveSelf());
    EXPECT_EQ(boards->Status()->Text(), vr::VRResultTexts::ConnectionFailed());
    EXPECT_EQ(boards->Status()->color, vr::VRRankingMenu::DimColor);

    // A load that breaks with an exception shows the failure too, and the next one may start.
    world.StartService();
    auto client = boards->ranking;
    boards->ranking = nullptr;
    boards->ChangeView(true);
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 60));
    EXPECT_EQ(boards->Status()->Text(), vr::VRResultTexts::ConnectionFailed());
    boards->ranking = client;
    boards->ChangeView(false);
    EXPECT_TRUE(boards->IsLoading());
    ASSERT_TRUE(FramesUntil([&] { return !boards->IsLoading(); }, 900));
    EXPECT_FALSE(boards->Status()->GetObject().ActiveSelf());

    PressByRay(boards->BackButton()->GetObject());
    EXPECT_TRUE(title.RankingButton()->GetObject().ActiveInHierarchy());
}

TEST_F(TitleVR, AChallengeEndsOnTheLedBoardAndTheStandsButtonsReplayAndLeave) {
    vr::VRTitle& title = OpenTitle();
    PressByRay(title.ChallengeButton()->GetObject());
    auto* grid = World::FindFirst<vr::VRChallengeMenu>();
    ASSERT_NE(grid, nullptr);
    PressByRay(grid->ButtonFor("GameScore")->GetObject());
    PlaceTip({0.3f, 0.2f, -0.5f});

    // Two minutes of score attack with nothing eaten; then the board comes down with the three boards.
    vr::VRResultPresenter& presenter = PlayToTheBoard("GameScore");
    vr::VRResultBoard& board = *presenter.Board();
    EXPECT_FALSE(board.IsNet());
    EXPECT_EQ(board.ColumnTitleText(0), "Total");
    EXPECT_EQ(board.ColumnTitleText(1), "Daily");
    const std::string me = Saved().playerName.value_or("");
    bool listed = false;
    for (int row = 0; row < vr::VRResultBoard::RankingRows; ++row)
        if (board.RowIsMine(0, row)) {
            listed = true;
            EXPECT_EQ(board.RowText(0, row), "1 " + me + " 0");
        }
    EXPECT_TRUE(listed) << "the player's own row, highlighted, on the all-time board";
    EXPECT_NE(board.HeaderText().find("Score 0"), std::string::npos) << board.HeaderText();
    Result* flat = World::FindFirst<Result>(true);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(flat->GetObject().GetComponent<CanvasGroup>(), nullptr);
    EXPECT_EQ(flat->GetObject().GetComponent<CanvasGroup>()->alpha, 0) << "the flat screen is hidden";
    EXPECT_TRUE(board.IsPowered());
    EXPECT_NE(board.TickerText().find("A: RETRY"), std::string::npos) << board.TickerText();
    EXPECT_TRUE(board.TickerScrolls()) << "longer than the strip";
    board.SetTicker("Loading…");
    EXPECT_FALSE(board.TickerScrolls());

    // The stand is the grill's lid: it falls onto the grate and rises to be pressed by hand.
    vr::VRResultButtonStand* stand = presenter.Stand();
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->IsOnGrill());
    Poke(*stand, vr::VRResultButtonStand::Kind::Replay);
    EXPECT_TRUE(presenter.IsChoosing());
    EXPECT_EQ(board.TickerText(), "Loading…");
    // The old scene's presenter goes with it (a new one may take its place in memory, so not by address).
    const Ref<vr::VRResultPresenter> first(presenter);
    ASSERT_TRUE(FramesUntil([&] { return !first && World::FindFirst<vr::VRResultPresenter>(); }, 120))
        << "Replay loads the challenge again";
    EXPECT_EQ(SceneManager::ActiveName(), "GameScore");

    // The second result leaves for the title by reaching to Title and gripping.
    vr::VRResultPresenter& again = PlayToTheBoard("GameScore");
    vr::VRResultButtonStand* second = again.Stand();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return second->Armed(); }, 240));
    PlaceTip(second->ButtonTop(vr::VRResultButtonStand::Kind::Title) + Vec3(0, 0.045f, 0));
    Frames(2);
    EXPECT_EQ(second->HoveredButton(), vr::VRResultButtonStand::Kind::Title);
    driver->hands[static_cast<size_t>(Hand::Right)].grip = 1;
    Frames(2);
    driver->hands[static_cast<size_t>(Hand::Right)].grip = 0;
    EXPECT_TRUE(FramesUntil([] { return SceneManager::ActiveName() == "TitleVR"; }, 240));
}

TEST(ResultBoardNames, AreMadeSafeForTheBoard) {
    EXPECT_EQ(vr::VRResultBoard::SanitizeName("", nullptr), "---");
    EXPECT_EQ(vr::VRResultBoard::SanitizeName("   ", nullptr), "---");
    EXPECT_EQ(vr::VRResultBoard::SanitizeName("\u3000\u3000", nullptr), "---") << "ideographic spaces";
    EXPECT_EQ(vr::VRResultBoard::SanitizeName("\u3000ケン\u00A0", nullptr), "ケン");
    EXPECT_EQ(vr::VRResultBoard::SanitizeName(" Ken\t\x01ji ", nullptr), "Kenji");
    EXPECT_EQ(vr::VRResultBoard::SanitizeName("焼肉\U0001F969", nullptr), "焼肉?")
        << "outside the basic plane";
    EXPECT_EQ(vr::VRResultTexts::Caption(0, "総合：", "Total: "), "Total");
}

TEST_F(TitleVR, TheKeypadTakesFiveDigitsAndJoinsThatRoom) {
    vr::VRTitle& title = OpenTitle();
    PressByRay(title.OnlineButton()->GetObject());
    vr::VROnlineMenu* online = title.OnlineMenu();
    ASSERT_NE(online, nullptr);
    ASSERT_TRUE(online->GetObject().ActiveInHierarchy());
    EXPECT_FALSE(title.buttonStart->GetObject().ActiveInHierarchy());

    // The versus row's join asks for the room's number; back, and the free table's join asks again.
    PressByRay(online->ButtonOf(vr::VROnlineMenu::TextIdFriendClient)->GetObject());
    vr::VRNumericKeypad* keypad = online->Keypad();
    ASSERT_TRUE(keypad->GetObject().ActiveInHierarchy());
    EXPECT_FALSE(online->Body()->ActiveSelf());
    PressByRay(keypad->Key("3")->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), "3____");
    PressByRay(keypad->BackButton()->GetObject());
    EXPECT_TRUE(online->Body()->ActiveSelf());
    PressByRay(online->ButtonOf(vr::VROnlineMenu::TextIdFreeMultiClient)->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), "_____") << "the keypad opens empty";

    // "←" on nothing does nothing; OK waits for the fifth digit; a sixth is ignored.
    PressByRay(keypad->Key("←")->GetObject());
    for (const char* digit : {"0", "4", "2", "0"}) PressByRay(keypad->Key(digit)->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), "0420_");
    EXPECT_FALSE(keypad->OkButton()->interactable());
    PressByRay(keypad->OkButton()->GetObject());
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::None);
    PressByRay(keypad->Key("8")->GetObject());
    PressByRay(keypad->Key("←")->GetObject());
    PressByRay(keypad->Key("7")->GetObject());
    PressByRay(keypad->Key("9")->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), "04207");
    ASSERT_TRUE(keypad->OkButton()->interactable());

    PressByRay(keypad->OkButton()->GetObject());
    EXPECT_EQ(SystemManager::Current()->OnlinePassword, "04207") << "leading zeros kept";
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::FreeMulti_Client);
    EXPECT_FALSE(keypad->Key("5")->interactable()) << "nothing more is pressed on the way out";
    EXPECT_FALSE(keypad->BackButton()->interactable());
}

// The title in the window's headset: the mouse points, Space is the trigger.
class TitleInTheSimulator : public TitleVR {
protected:
    void SetUp() override {
        TitleVR::SetUp();
        screenBefore = RenderTarget::ScreenSize();
        RenderTarget::SetScreen(0, Screen);
        auto simulator = std::make_unique<xr::SimulatorDriver>();
        simulator->toolReach = vr::VRHandRig::ToolTip.z;
        simulator->eyeHeight = 1.2f;  // a head at the tracking origin would count as not yet tracked
        sim = simulator.get();
        driver = nullptr;
        xr::XrSystem::SetDriver(std::move(simulator));
        devices.DeviceConnected(engine::input::Device::Mouse, true);
        devices.DeviceConnected(engine::input::Device::Keyboard, true);
    }
    void TearDown() override {
        devices.KeyChanged(engine::input::Key::Space, false);
        Frames(2);
        TitleVR::TearDown();
        RenderTarget::SetScreen(0, screenBefore);
    }

    // Moves the pointer over the middle of `object` in small steps, as a hand on a mouse does, and taps
    // Space.
    void PointAndPress(const Object& object) {
        const Vec2 to = PointerAt(CentreOf(object));
        for (int i = 1; i <= 6; ++i) {
            const Vec2 next = glm::mix(pointer, to, static_cast<float>(i) / 6);
            devices.MouseMoved(next, next - pointer);
            pointer = next;
            Frames(1);
        }
        Frames(2);
        devices.KeyChanged(engine::input::Key::Space, true);
        Frames(3);
        devices.KeyChanged(engine::input::Key::Space, false);
        Frames(3);
    }

    // Where the pointer goes for the eyes to look along it at `world`.
    Vec2 PointerAt(Vec3 world) const {
        const xr::Pose& head = xr::XrSystem::Frame().head.pose;
        const Vec3 tracked = xr::XrRig::Current()->GetTransform().InverseTransformPoint(world);
        const Vec3 local = Math::Inverse(head.rotation) * (tracked - head.position);
        const Vec2 size(Screen);
        const float tanHalf = std::tan(sim->fieldOfView * 0.5f * Math::Deg2Rad);
        const Vec2 ndc(local.x / local.z / (tanHalf * size.x / size.y), local.y / local.z / tanHalf);
        return (ndc + 1.0f) * 0.5f * size;
    }

    static constexpr IVec2 Screen{1280, 720};
    engine::input::InputSystem& devices = engine::input::InputSystem::Main();
    xr::SimulatorDriver* sim = nullptr;
    Vec2 pointer{640, 360};
    IVec2 screenBefore{0, 0};
};

TEST_F(TitleInTheSimulator, EveryKeyOfTheKeypadTypesItsOwnDigitOnce) {
    vr::VRTitle& title = OpenTitle();
    PointAndPress(title.OnlineButton()->GetObject());
    vr::VROnlineMenu* online = title.OnlineMenu();
    ASSERT_TRUE(online && online->GetObject().ActiveInHierarchy());
    PointAndPress(online->ButtonOf(vr::VROnlineMenu::TextIdFriendClient)->GetObject());
    vr::VRNumericKeypad* keypad = online->Keypad();
    ASSERT_TRUE(keypad->GetObject().ActiveInHierarchy());

    auto type = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys) PointAndPress(keypad->Key(key)->GetObject());
        return keypad->Display()->Text();
    };
    // Each key right after another one, as the pointer moves on, and one key over and over.
    EXPECT_EQ(type({"2", "0", "7", "9", "0"}), "20790");
    EXPECT_EQ(type({"←", "←", "←", "←", "←"}), "_____");
    EXPECT_EQ(type({"1", "3", "4", "5", "6"}), "13456");
    EXPECT_EQ(type({"←", "8"}), "13458");
    PointAndPress(keypad->OkButton()->GetObject());
    EXPECT_EQ(SystemManager::Current()->OnlinePassword, "13458");
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::Friend_Client);
}

TEST_F(TitleVR, LanguageHandAvatarAndTableHeightAreKeptAfterARestart) {
    LogLines log;
    vr::VRTitle& title = OpenTitle();
    ASSERT_EQ(Saved().language, 10) << "the test machine speaks English";

    // The settings panel, with the headset's three rows under the flat ones.
    PressByRay(title.SettingsButton()->GetObject());
    ASSERT_NE(title.SettingsPanel(), nullptr);
    auto* extras = title.GetObject().GetComponent<vr::VRSettingsExtras>();
    ASSERT_NE(extras, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return extras->IsBuilt(); }, 60));
    Object* language = title.SettingsPanel()->Find("Menu_Root/VRSettings_Language");
    Object* hand = title.SettingsPanel()->Find("Menu_Root/VRSettings_Handedness");
    ASSERT_NE(language, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(extras->LabelPlateCount(), 8);
    // The copied rows speak of their own settings, not of the row they were copied from.
    Object* noBurn = title.SettingsPanel()->Find("Menu_Root/VRSettings_FreeModeNotBurn");
    ASSERT_NE(noBurn, nullptr);
    EXPECT_EQ(noBurn->Find("Text")->GetComponent<Label>()->Text(), TextUtils::GetText(303));
    EXPECT_EQ(language->Find("Text")->GetComponent<Label>()->Text(), TextUtils::GetText(300));
    EXPECT_EQ(language->Find("On_Text")->GetComponent<Label>()->Text(), "English");
    Frames(2);
    ASSERT_NE(extras->FreeModeHelp(), nullptr) << "the help line under the free play feedback row";

    // The volume gauge moved quickly plays one sizzle 0.2 s after the last change. A later preview stops
    // the one still sizzling, never a sound that the pool has given the same source since.
    Settings::SoundVolumeChanged.Raise(0.4f);
    Frames(5);
    Settings::SoundVolumeChanged.Raise(0.5f);
    Frames(6);
    EXPECT_EQ(extras->VolumePreview(), nullptr) << "not before 0.2 s after the last change";
    Frames(9);
    AudioSource* preview = extras->VolumePreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->IsPlaying());
    const std::shared_ptr<const AudioClip> sizzle = preview->clip;
    auto sizzling = [&] {
        int n = 0;
        for (AudioSource* source : World::FindAll<AudioSource>())
            if (source->clip == sizzle && source->IsPlaying()) ++n;
        return n;
    };
    Settings::SoundVolumeChanged.Raise(0.6f);
    Frames(15);
    EXPECT_EQ(sizzling(), 1);
    AudioSource* reused = extras->VolumePreview();
    ASSERT_NE(reused, nullptr);
    reused->Stop();  // the sizzle ends, and the pool plays something else on the free source
    const auto hum = std::make_shared<AudioClip>("hum", 8000, 1, std::vector<int16_t>(800, 100));
    reused->clip = hum;
    reused->loop = true;
    reused->Play();
    Settings::SoundVolumeChanged.Raise(0.7f);
    Frames(15);
    EXPECT_TRUE(reused->IsPlaying() && reused->clip == hum) << "the source given another sound plays on";
    EXPECT_EQ(sizzling(), 1);
    reused->Stop();

    PressByRay(*language->Find("Up_Button"));
    EXPECT_EQ(Saved().language, 40);
    FramesUntil([] { return !TextSetting::IsFontChangeing; }, 300);
    // Labels copied from the flat menus keep following the language: the copied rows take the new
    // script's font.
    auto fontOf = [](const Object* object) {
        const Label* label = object ? object->GetComponent<Label>() : nullptr;
        return label && label->GetFont() ? label->GetFont()->Name() : std::string("(none)");
    };
    FramesUntil([&] { return fontOf(language->Find("On_Text")) == TextSetting::CHINESE_SIMP_FONT_NAME_SDF; },
                300);
    EXPECT_EQ(fontOf(language->Find("On_Text")), TextSetting::CHINESE_SIMP_FONT_NAME_SDF);
    EXPECT_EQ(fontOf(hand->Find("Text")), TextSetting::CHINESE_SIMP_FONT_NAME_SDF);
    EXPECT_FALSE(log.Contains("cannot be cloned")) << "a copied label loses none of its parts";
    PressByRay(*language->Find("Down_Button"));
    PressByRay(*language->Find("Down_Button"));
    EXPECT_EQ(Saved().language, 22);
    Frames(2);
    FramesUntil([] { return !TextSetting::IsFontChangeing; }, 300);
    Frames(2);
    EXPECT_EQ(hand->Find("Text")->GetComponent<Label>()->Text(), "箸を持つ手");
    PressByRay(*hand->Find("Up_Button"));
    EXPECT_TRUE(Saved().isVRLeftHanded);
    EXPECT_TRUE(hand->Find("Off_Text")->ActiveSelf());
    EXPECT_EQ(hand->Find("Off_Text")->GetComponent<Label>()->Text(), "左手");

    // Back to the main menu; the avatar menu through the online menu.
    auto* settings = title.SettingsPanel()->GetComponent<Settings>();
    PressByRay(settings->ButtonExit()->GetObject());
    ASSERT_TRUE(title.OnlineButton()->GetObject().ActiveInHierarchy());
    EXPECT_EQ(title.OnlineButton()->GetObject().GetComponentInChildren<Label>()->Text(),
              TextUtils::GetText(104))
        << "the main menu speaks the new language when it shows again";
    EXPECT_NE(TextUtils::GetText(104), "Online");
    PressByRay(title.OnlineButton()->GetObject());
    PressByRay(title.OnlineMenu()->ButtonOf(vr::VROnlineMenu::TextIdAvatarSelect)->GetObject());
    vr::VRAvatarMenu* avatars = title.AvatarMenu();
    ASSERT_TRUE(avatars->GetObject().ActiveInHierarchy());
    ASSERT_TRUE(FramesUntil([&] { return !avatars->IsLoading(); }, 600));
    ASSERT_NE(avatars->PreviewRoot(), nullptr) << "the chosen avatar stands beside the menu";
    Button* third = avatars->ItemButtons()[2].Get();
    ASSERT_TRUE(third->GetObject().ActiveSelf());
    PressByRay(third->GetObject());
    const std::string chosen = Saved().avatarId.value_or("");
    EXPECT_EQ(chosen, "builtin/02");
    ASSERT_TRUE(FramesUntil([&] { return !avatars->IsLoading(); }, 600));
    ASSERT_NE(avatars->PreviewRoot(), nullptr);
    const float feet = avatars->PreviewAnchor()->GetTransform().Position().y;
    EXPECT_NEAR(feet, vr::VRAvatarMenu::PreviewFloorY, 1e-4f);
    PressByRay(avatars->BackButton()->GetObject());
    EXPECT_TRUE(title.OnlineMenu()->GetObject().ActiveInHierarchy()) << "back to the online menu";
    EXPECT_EQ(avatars->PreviewRoot(), nullptr);
    PressByRay(title.OnlineMenu()->ButtonOf(vr::VROnlineMenu::TextIdBack)->GetObject());

    // At the table the right stick raises it: a press steps 2 cm, and the save follows the release.
    ASSERT_TRUE(SitAtTheFreeTable(title));
    auto* stick = World::FindFirst<vr::VRTableHeightStick>();
    ASSERT_NE(stick, nullptr);
    auto& right = driver->hands[static_cast<size_t>(Hand::Right)];
    right.stick = {0, 1};
    Frames(3);
    right.stick = {0, 0};
    Frames(1);
    EXPECT_NEAR(Saved().vrTableHeightOffset, 0.02f, 1e-6f);
    ASSERT_NE(stick->Toast(), nullptr);
    EXPECT_EQ(stick->Toast()->TextLabel()->Text(), "卓の高さ  +2cm");
    EXPECT_TRUE(stick->SavePending());
    Frames(70);
    EXPECT_FALSE(stick->SavePending());

    world.Restart();
    StartedInHeadset();
    ASSERT_TRUE(RunFramesUntil([] {
        (void)SystemManager::CreateIfNeededAsync();
        return SystemManager::IsInitialized();
    }));
    EXPECT_EQ(Saved().language, 22);
    EXPECT_TRUE(Saved().isVRLeftHanded);
    EXPECT_EQ(Saved().avatarId.value_or(""), chosen);
    EXPECT_NEAR(Saved().vrTableHeightOffset, 0.02f, 1e-6f);
}

// At the table the pause menu's settings page carries the headset's rows too, and choosing the other
// hand for the chopsticks swaps the tools in the hands at once.
TEST_F(TitleVR, InPlayThePausedSettingsSwapTheToolsBetweenTheHandsAtOnce) {
    vr::VRTitle& title = OpenTitle();
    ASSERT_TRUE(SitAtTheFreeTable(title));
    xr::XrRig* rig = xr::XrRig::Current();
    ASSERT_NE(rig, nullptr);
    auto toolIn = [](Transform* controller) {
        auto* hand = controller ? controller->GetObject().GetComponent<vr::VRHandController>() : nullptr;
        return hand && hand->model ? hand->model->Name() : std::string("(none)");
    };
    ASSERT_EQ(toolIn(rig->rightController.Get()), "Chopsticks");
    ASSERT_EQ(toolIn(rig->leftController.Get()), "Tongs");

    auto& left = driver->hands[static_cast<size_t>(Hand::Left)];
    left.menu = true;
    Frames(1);
    left.menu = false;
    Frames(2);
    MenuPause* pause = World::FindFirst<MenuPause>(true);
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->IsActive());
    PressByRay(pause->uiParam.buttonGameSettings->GetObject());
    Object* page = pause->SettingsObject();
    ASSERT_TRUE(page && page->ActiveInHierarchy());
    auto* extras = World::FindFirst<vr::VRSettingsExtras>();
    ASSERT_NE(extras, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return extras->IsBuilt(); }, 60));
    Object* hand = page->Find("Menu_Root/VRSettings_Handedness");
    ASSERT_NE(hand, nullptr);
    PressByRay(*hand->Find("Up_Button"));
    EXPECT_TRUE(Saved().isVRLeftHanded);
    EXPECT_TRUE(FramesUntil([&] { return toolIn(rig->leftController.Get()) == "Chopsticks"; }, 30));
    EXPECT_EQ(toolIn(rig->rightController.Get()), "Tongs");
}

// A language chosen in the settings panel brings its own font to the menus built in code, the ones shown
// again and the ones opened for the first time alike.
TEST_F(TitleVR, TheCodeBuiltMenusTakeTheFontOfANewLanguage) {
    vr::VRTitle& title = OpenTitle();
    PressByRay(title.SettingsButton()->GetObject());
    auto* extras = title.GetObject().GetComponent<vr::VRSettingsExtras>();
    ASSERT_TRUE(FramesUntil([&] { return extras && extras->IsBuilt(); }, 60));
    Object* language = title.SettingsPanel()->Find("Menu_Root/VRSettings_Language");
    ASSERT_NE(language, nullptr);
    PressByRay(*language->Find("Up_Button"));
    ASSERT_EQ(Saved().language, 40);
    ASSERT_TRUE(FramesUntil([] { return !TextSetting::IsFontChangeing; }, 300));
    PressByRay(title.SettingsPanel()->GetComponent<Settings>()->ButtonExit()->GetObject());
    auto fontOf = [](Button* button) {
        Label* label = button->GetObject().GetComponentInChildren<Label>();
        return label && label->GetFont() ? label->GetFont()->Name() : std::string();
    };
    const std::string chinese = TextSetting::CHINESE_SIMP_FONT_NAME_SDF;
    EXPECT_TRUE(FramesUntil([&] { return fontOf(title.OnlineButton()) == chinese; }, 120))
        << fontOf(title.OnlineButton());
    PressByRay(title.OnlineButton()->GetObject());
    Button* quick = title.OnlineMenu()->ButtonOf(vr::VROnlineMenu::TextIdQuickMatch);
    EXPECT_TRUE(FramesUntil([&] { return fontOf(quick) == chinese; }, 120)) << fontOf(quick);
    EXPECT_EQ(quick->GetObject().GetComponentInChildren<Label>()->Text(), TextUtils::GetText(156));
}

// At the table a held stick steps at once, again after 0.45 s and then every 0.18 s, up to the limit; the
// rig moves with each step, and the save waits for the stick to come back.
TEST_F(TitleVR, AHeldStickNudgesTheTableInStepsUpToItsLimit) {
    vr::VRTitle& title = OpenTitle();
    ASSERT_TRUE(SitAtTheFreeTable(title));
    auto* stick = World::FindFirst<vr::VRTableHeightStick>();
    ASSERT_NE(stick, nullptr);
    xr::XrRig* rig = xr::XrRig::Current();
    ASSERT_NE(rig, nullptr);
    const Vec3 start = rig->GetTransform().Position();
    auto& right = driver->hands[static_cast<size_t>(Hand::Right)];
    auto offset = [] { return Saved().vrTableHeightOffset; };

    right.stick = {0, 0.9f};
    Frames(1);
    EXPECT_NEAR(offset(), 0.02f, 1e-5f) << "a press steps at once";
    Frames(25);  // 0.43 s
    EXPECT_NEAR(offset(), 0.02f, 1e-5f);
    Frames(3);  // 0.48 s
    EXPECT_NEAR(offset(), 0.04f, 1e-5f) << "the first repeat after 0.45 s";
    right.stick = {0, 0.5f};  // eased off, but not below 0.4: still held
    Frames(11);               // 0.67 s
    EXPECT_NEAR(offset(), 0.06f, 1e-5f) << "then every 0.18 s";
    right.stick = {0, 1};
    Frames(180);
    EXPECT_NEAR(offset(), 0.3f, 1e-5f) << "no higher than 30 cm";
    EXPECT_EQ(stick->Toast()->TextLabel()->Text(), "Table Height  +30cm");
    EXPECT_NEAR(rig->GetTransform().Position().y, start.y - 0.3f, 1e-4f) << "the player sits lower";
    EXPECT_TRUE(stick->SavePending());
    Frames(90);
    EXPECT_TRUE(stick->SavePending()) << "not while the stick is held";
    right.stick = {0, 0};
    Frames(70);
    EXPECT_FALSE(stick->SavePending());

    // The left stick pushed up moves the player back from the table by a step.
    const Vec3 before = rig->GetTransform().Position();
    auto& left = driver->hands[static_cast<size_t>(Hand::Left)];
    left.stick = {0, 1};
    Frames(1);
    left.stick = {0, 0};
    Frames(1);
    EXPECT_NEAR(Saved().vrTableDepthOffset, -0.02f, 1e-5f);
    EXPECT_EQ(stick->Toast()->TextLabel()->Text(), "Table Distance  -2cm");
    const Vec3 forward = World::FindFirst<vr::VRSceneBootstrap>()->SeatForward();
    EXPECT_NEAR(glm::dot(rig->GetTransform().Position() - before, forward), -0.02f, 1e-4f);
}

// The avatar beside the menu stands on the floor, and one far from a person's height is shown at 1.7 m.
class AvatarPreview : public HudTest {};

TEST_F(AvatarPreview, AModelFarFromAPersonsHeightIsShownAt170AndStandsOnTheFloor) {
    struct Case {
        float height, scale;
    } cases[] = {{3.4f, 0.5f}, {1.5f, 1.0f}, {2.2f, 1.0f}, {1.0f, 1.7f}};
    for (const Case& c : cases) {
        Object& anchor = Object::Create("VRAvatarPreviewAnchor");
        anchor.GetTransform().SetPosition({0, vr::VRAvatarMenu::PreviewFloorY, 0});
        Object& root = Object::Create("Avatar", &anchor);
        Object& body = Object::Create("Body", &root);
        body.GetTransform().SetLocalPosition({0, c.height / 2 + 0.3f, 0});  // its feet 0.3 above its root
        auto& renderer = body.AddComponent<MeshRenderer>();
        renderer.mesh = content::FlatQuad({0.4f, c.height});
        vr::VRAvatarMenu::NormalizeStanding(root);
        EXPECT_NEAR(root.GetTransform().LocalScale().y, c.scale, 1e-4f) << c.height;
        EXPECT_NEAR(renderer.WorldBounds().min.y, vr::VRAvatarMenu::PreviewFloorY, 1e-4f) << c.height;
    }
    Object& bare = Object::Create("Avatar");
    bare.GetTransform().SetLocalPosition({0, 0.4f, 0});
    vr::VRAvatarMenu::NormalizeStanding(bare);
    EXPECT_EQ(bare.GetTransform().LocalPosition(), Vec3(0, 0.4f, 0)) << "nothing to measure, nothing moves";
    EXPECT_EQ(bare.GetTransform().LocalScale(), Vec3(1.0f));
}

TEST(TableHeightStick, PressRepeatAndRelease) {
    // A press past 0.7 steps; a stick resting between 0.4 and 0.7 keeps the hold; below 0.4 lets go.
    struct Case {
        float y;
        int held, direction;
    } cases[] = {{0.8f, 0, 1}, {0.6f, 0, 0}, {0.6f, 1, 1}, {0.3f, 1, 0}, {-0.8f, 1, -1}, {-0.5f, -1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(vr::VRTableHeightStick::ResolveDirection(c.y, c.held), c.direction) << c.y << " " << c.held;
    EXPECT_EQ(vr::VRSettingsExtras::FormatTableHeightOffset(0.025f), "+2cm");
    EXPECT_EQ(vr::VRSettingsExtras::FormatTableHeightOffset(0.035f), "+4cm");
    EXPECT_EQ(vr::VRSettingsExtras::FormatTableHeightOffset(0.0f), "0cm");
    EXPECT_EQ(vr::VRSettingsExtras::FormatTableHeightOffset(-0.05f), "-5cm");
    // Languages wrap both ways; one the game does not offer counts as English.
    EXPECT_EQ(vr::VRSettingsExtras::StepLanguage(41, 1), 22);
    EXPECT_EQ(vr::VRSettingsExtras::StepLanguage(22, -1), 41);
    EXPECT_EQ(vr::VRSettingsExtras::StepLanguage(7, 1), 40);
    EXPECT_EQ(vr::VRSettingsExtras::StepLanguage(7, -1), 22);
}

}  // namespace qz::testing
