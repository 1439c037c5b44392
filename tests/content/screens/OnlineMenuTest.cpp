/*
 * Drives the title's online menu, room number page and avatar page with simulated clicks and keys,
 * then checks what they leave behind: the active scene, the online mode, the room number and the
 * saved avatar id. The fixture configures the online platform, installs a login function, waits
 * for SystemManager to start and loads the title, so a test begins with the title up.
 * SystemManager holds the state the pages share, and the helpers look the pages up again at each
 * call because a scene load replaces the title. A derived fixture repeats the same setup with an
 * unreachable online service. The last test needs no fixture, as it checks a plain text function.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "net/NetworkSetup.h"
#include "net/OnlinePlatform.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/menu/AvatarSelectMenu.h"
#include "shell/app/SystemManager.h"
#include "shell/online/Online.h"
#include "shell/online/Password.h"
#include "shell/title/Title.h"
#include "tests/backend/BackendFixture.h"
#include "tests/content/screens/ScreensFixture.h"

namespace qz {
namespace {

using engine::Button;
using engine::SceneManager;
using testing::Frames;
using testing::PressKey;
using testing::RunFramesUntil;

// The title's online menu, driven as a player drives it: the mouse over the real title.
class OnlineMenuTest : public testing::ScreensTest {
protected:
    // The order matters: the platform options and the login function must be in place before
    // SystemManager starts, and the title is loaded only once start-up has finished.
    void SetUp() override {
        ScreensTest::SetUp();
        engine::Canvas::SetScreenSize({1280, 720});
        // The same online login the program installs, against the test service.
        network::OnlinePlatform::Configure({OnlineServiceReachable()
                                                ? testing::BackendWorld::ClientOptions(*world.Service())
                                                : testing::BackendWorld::Unreachable(),
                                            [] { return std::string("online-menu-device-00000001"); }});
        // This may run several times in one test, since a login can be tried again, so networkMade
        // lets only the first call create the network objects. The lambda captures this and is
        // stored in a static, which ties it to the life of the fixture.
        SystemManager::networkLogin = [this](std::string name, std::string bucket) -> engine::Task<bool> {
            if (!networkMade) network::CreateNetworkObjects();
            networkMade = true;
            return network::LoginWithDeviceAsync(std::move(name), std::move(bucket));
        };
        // The condition itself asks for the start on every pass and drops the returned task; only
        // IsInitialized decides when the wait ends.
        ASSERT_TRUE(RunFramesUntil([] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }));
        OpenTitle();
    }
    // The static function would otherwise outlive the fixture it points into and be called with a
    // dangling this.
    void TearDown() override { SystemManager::networkLogin = nullptr; }
    // From now on `logins` counts the online logins made.
    void CountLogins() {
        // Copies the installed function before replacing it, so the wrapper calls the real login
        // rather than itself. Logins made before this call, such as any during SetUp, are not
        // counted.
        auto inner = SystemManager::networkLogin;
        SystemManager::networkLogin = [inner, this](std::string name, std::string bucket) {
            ++logins;
            return inner(std::move(name), std::move(bucket));
        };
    }
    int logins = 0;
    // The lobbies and relay; the accounts stay reachable, since the start-up waits for them.
    virtual bool OnlineServiceReachable() const { return true; }

    // Also usable in the middle of a test to get back to a fresh title. The assertion is fatal
    // only inside this helper: a failure returns from here and the caller goes on.
    void OpenTitle() {
        SceneManager::Load("Title");
        Frames(3);
        ASSERT_NE(Title::Instance(), nullptr);
    }
    // Reads Title::Instance() at each call, so after another OpenTitle it gives the new title's
    // objects. A reference kept from before that load must not be used.
    Title::UIParam& Ui() { return Title::Instance()->uiParam; }
    Online& Menu() { return *Ui().objOnline->GetComponent<Online>(); }
    Password& Entry() { return *Ui().objPassword->GetComponent<Password>(); }
    SystemManager& System() { return *SystemManager::Current(); }

    void ClickAt(engine::Object& target) { testing::ClickAt(target); }
    void ClickAt(const engine::Ref<Button>& button) { testing::ClickAt(button->GetObject()); }
    // Hands over the whole text as one input event, as a paste would arrive, then runs a frame so
    // the field can take it.
    void Type(std::string_view text) {
        engine::input::InputSystem::Main().TextEntered(text);
        Frames(1);
    }
    // False for an unset reference, and also for an object that is active itself but lies under an
    // inactive parent.
    bool Shown(const engine::Ref<engine::Object>& object) { return object && object->ActiveInHierarchy(); }
    std::string Validation() { return Entry().uiParam.textValidation->Text(); }

    bool networkMade = false;
};

TEST_F(OnlineMenuTest, EachWayInRecordsItsModeAndLoadsTheTableOrAsksForTheRoom) {
    // The button is a pointer to member, not a button: every case reloads the title, so the real
    // button can be looked up only once that case's menu exists.
    struct Case {
        engine::Ref<Button> Online::UIParam::* button;
        OnlineMode mode;
        bool asksForRoom;
        const char* heading;
    };
    const std::vector<Case> cases{
        {&Online::UIParam::buttonQuickMatch, OnlineMode::Quick, false, ""},
        {&Online::UIParam::buttonFriendMatch_Host, OnlineMode::Friend_Host, false, ""},
        {&Online::UIParam::buttonFriendMatch_Client, OnlineMode::Friend_Client, true, "F RIEND  MATCH"},
        {&Online::UIParam::buttonFreeMulti_Quick, OnlineMode::FreeMulti_Quick, false, ""},
        {&Online::UIParam::buttonFreeMulti_Host, OnlineMode::FreeMulti_Host, false, ""},
        {&Online::UIParam::buttonFreeMulti_Client, OnlineMode::FreeMulti_Client, true, "B RASOLIN  PARTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        OpenTitle();
        // Clears what the previous case recorded; otherwise a way in that recorded nothing could
        // pass on a leftover mode.
        System().onlineMode = OnlineMode::None;
        ASSERT_TRUE(Ui().buttonOnline->IsInteractable());
        ClickAt(Ui().buttonOnline);
        ASSERT_TRUE(Shown(Ui().objOnline));
        EXPECT_FALSE(Title::Instance()->GetObject().ActiveSelf());
        ClickAt(Menu().uiParam.*c.button);
        // The hosts and the quick modes go straight to the table with no room number. Only the two
        // guest modes continue to the checks of the room number page, where the scene is still the
        // title.
        if (!c.asksForRoom) {
            ASSERT_TRUE(RunFramesUntil([] { return SceneManager::ActiveName() == "GameFree"; }));
            EXPECT_EQ(System().onlineMode, c.mode);
            EXPECT_TRUE(System().OnlinePassword.empty());
            continue;
        }
        ASSERT_TRUE(RunFramesUntil([&] { return Shown(Ui().objPassword); }));
        EXPECT_FALSE(Shown(Ui().objOnline));
        EXPECT_EQ(System().onlineMode, c.mode);
        EXPECT_EQ(Entry().TargetMode, c.mode);
        EXPECT_EQ(Entry().uiParam.textTitle->Text(), c.heading);
        EXPECT_EQ(SceneManager::ActiveName(), "Title");
    }
}

TEST_F(OnlineMenuTest, TheRoomNumberKeepsFiveDigitsAndOnlyFiveDigitsLetTheGuestIn) {
    ClickAt(Ui().buttonOnline);
    ClickAt(Menu().uiParam.buttonFriendMatch_Client);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Ui().objPassword); }));
    Password& entry = Entry();
    engine::TextField& field = *entry.uiParam.inputField;
    Button& enter = *entry.uiParam.buttonEnter;
    EXPECT_FALSE(enter.IsInteractable());
    EXPECT_EQ(Validation(), "");  // an empty field asks nothing yet

    ClickAt(field.GetObject());
    ASSERT_TRUE(field.IsFocused());
    Type("123");
    EXPECT_EQ(field.Text(), "123");
    EXPECT_FALSE(enter.IsInteractable());
    EXPECT_EQ(Validation(), "Enter the 5-digit room number");
    // Enter on the field with three digits: the prompt again, and the field keeps the keys.
    PressKey(engine::input::Key::Enter);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
    EXPECT_TRUE(field.IsFocused());
    EXPECT_EQ(Validation(), "Enter the 5-digit room number");

    // Emptying the field withdraws the prompt, as at the start: the prompt belongs to one to four
    // digits, not to none.
    field.SetText("");
    EXPECT_EQ(Validation(), "");
    // The filter drops the letter first and cuts afterwards: 12x34567 becomes 1234567, then 12345.
    // Cutting to five characters first would have left only 12x34, that is 1234.
    Type("12x34567");  // pasted with a stray letter and too many digits
    EXPECT_EQ(field.Text(), "12345");
    EXPECT_TRUE(enter.IsInteractable());
    EXPECT_EQ(Validation(), "");
    // A sixth digit is dropped; it does not push out an earlier one.
    Type("9");
    EXPECT_EQ(field.Text(), "12345");

    // Leaving forgets the number but keeps the guest mode until the online menu closes.
    System().OnlinePassword = "99999";
    // The number was set by hand just above because nothing has been submitted yet; without it the
    // check for an empty password would hold even if leaving cleared nothing.
    ClickAt(entry.uiParam.buttonExit);
    EXPECT_FALSE(Shown(Ui().objPassword));
    EXPECT_TRUE(Shown(Ui().objOnline));
    EXPECT_TRUE(System().OnlinePassword.empty());
    EXPECT_EQ(System().onlineMode, OnlineMode::Friend_Client);
    ClickAt(Ui().buttonExitOnline);
    EXPECT_EQ(System().onlineMode, OnlineMode::None);
    EXPECT_TRUE(Title::Instance()->GetObject().ActiveSelf());

    // In again, as the free table's guest: the typed number comes back with it, and Enter goes in.
    ClickAt(Ui().buttonOnline);
    // The title has not been reloaded since the first visit, so entry, field and enter still refer
    // to live objects, and the field still holds 12345. That is why enter is usable without
    // typing.
    ClickAt(Menu().uiParam.buttonFreeMulti_Client);
    ASSERT_TRUE(RunFramesUntil([&] { return Shown(Ui().objPassword); }));
    EXPECT_EQ(entry.uiParam.textTitle->Text(), "B RASOLIN  PARTY");
    EXPECT_TRUE(enter.IsInteractable());
    ClickAt(enter.GetObject());
    EXPECT_EQ(SceneManager::ActiveName(), "GameFree");
    EXPECT_EQ(System().OnlinePassword, "12345");
    EXPECT_EQ(System().onlineMode, OnlineMode::FreeMulti_Client);
}

class OfflineMenuTest : public OnlineMenuTest {
protected:
    // The base SetUp asks this while configuring the platform. The override takes effect there
    // because SetUp runs after construction; called from the base constructor, it would still
    // answer true.
    bool OnlineServiceReachable() const override { return false; }
};

TEST_F(OnlineMenuTest, ALoggedInPlayerIsNotLoggedInAgain) {
    CountLogins();
    engine::Task<bool> again = System().EnsureNetworkLoggedInAsync();
    // No frame runs between the call and this check, so the task has to finish at once, without
    // waiting on the service.
    ASSERT_TRUE(again.IsDone());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(logins, 0);
}

TEST_F(OfflineMenuTest, ReloginsRunOneAtATimeAndTheLaterCallerTakesTheFirstOnesOutcome) {
    CountLogins();
    engine::Task<bool> first = System().EnsureNetworkLoggedInAsync();
    // Started before any frame runs, while the first login is still under way. It has to join that
    // one: two separate attempts would also both fail, but would leave the count at 2.
    engine::Task<bool> second = System().EnsureNetworkLoggedInAsync();
    ASSERT_TRUE(RunFramesUntil([&] { return first.IsDone() && second.IsDone(); }, 30));
    EXPECT_FALSE(first.Result());
    EXPECT_FALSE(second.Result());
    EXPECT_EQ(logins, 1);
}

TEST_F(OfflineMenuTest, WithoutTheOnlineServiceTheMenuSaysSoAndStaysUsable) {
    testing::LogLines log;
    ClickAt(Ui().buttonOnline);
    Online& menu = Menu();
    ClickAt(menu.uiParam.buttonQuickMatch);
    EXPECT_FALSE(menu.uiParam.buttonFriendMatch_Host->IsInteractable());  // one start at a time
    // The failure is reported only after the login has been tried, so the text is awaited rather
    // than expected right after the click.
    ASSERT_TRUE(RunFramesUntil(
        [&] { return menu.networkUnavailableText && Shown(menu.networkUnavailableText->GetObject()); }, 20));
    EXPECT_TRUE(log.Contains("[Online] EOSへログインできないためオンラインを開始できません。"));
    EXPECT_EQ(menu.networkUnavailableText->Text(),
              "Cannot connect to the online service.\nCheck your connection and try again.");
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
    EXPECT_EQ(System().onlineMode, OnlineMode::None);
    for (auto* button : {&menu.uiParam.buttonQuickMatch, &menu.uiParam.buttonFreeMulti_Client})
        EXPECT_TRUE((*button)->IsInteractable());

    // A second failure two seconds later keeps the message up until three seconds after it.
    Frames(120);
    ClickAt(menu.uiParam.buttonFreeMulti_Host);
    // The first message is still showing, so its visibility cannot tell that the second failure
    // has arrived. The generation count can, and the button becoming usable shows that this start
    // has ended.
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            return menu.networkMessageGeneration == 2 && menu.uiParam.buttonFreeMulti_Host->IsInteractable();
        },
        20));
    // At 60 frames a second this is about 3.5 seconds after the first failure but only 1.5 after
    // the second, so a hide timer left from the first would show here. The next 120 frames bring
    // it to about 3.5 seconds after the second, when the message must be gone.
    Frames(90);  // past the first message's three seconds
    EXPECT_TRUE(Shown(menu.networkUnavailableText->GetObject()));
    Frames(120);
    EXPECT_FALSE(Shown(menu.networkUnavailableText->GetObject()));
    EXPECT_EQ(System().onlineMode, OnlineMode::None);
}

TEST_F(OnlineMenuTest, TheAvatarChoiceTakesTheFirstPressUntilItsPreviewIsUpAndIsSaved) {
    ClickAt(Ui().buttonOnline);
    ClickAt(Ui().buttonAvatar);
    ASSERT_TRUE(Shown(Ui().objAvatar));
    EXPECT_FALSE(Shown(Ui().objOnline));
    auto& menu = *Ui().objAvatar->GetComponent<avatar::AvatarSelectMenu>();
    ASSERT_TRUE(menu.adapter && menu.previewStage);
    avatar::AvatarSelectGridAdapter& grid = *menu.adapter;
    ASSERT_EQ(grid.Data.size(), 7u);
    // No folder for avatar files here: only the camera line, and no reload button.
    ASSERT_TRUE(menu.helpText);
    EXPECT_EQ(menu.helpText->Text(), "Drag to turn the camera");
    EXPECT_FALSE(menu.reloadButton);
    avatar::AvatarPreviewStage& stage = *menu.previewStage;
    ASSERT_TRUE(RunFramesUntil([&] { return !stage.IsLoading(); }));
    ASSERT_TRUE(stage.instance);  // nothing saved yet: the avatar the empty id falls back on
    EXPECT_FALSE(Shown(menu.loadingText->GetObject()));

    // Asks the grid for the cell at each use instead of keeping cell references across frames.
    auto cell = [&](int index) -> avatar::AvatarSelectCell& {
        engine::Object* root = grid.grid->CellFor(index);
        EXPECT_NE(root, nullptr);
        return *avatar::AvatarSelectGridAdapter::CellOf(*root);
    };
    EXPECT_EQ(cell(3).textName->Text(), "Cap");
    EXPECT_FALSE(cell(3).imageThumbnail->Enabled());  // no picture: the image is off
    ClickAt(cell(3).button->GetObject());
    EXPECT_EQ(System().SaveData->settings->avatarId, "builtin/03");
    // Checks all seven marks, so a mark left on an earlier choice fails as well as a missing one.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cell(i).objSelectedMark->ActiveSelf(), i == 3) << i;
    ASSERT_TRUE(stage.instance && stage.instance->Root());
    EXPECT_EQ(stage.instance->Root()->Layer(), avatar::AvatarPreviewStage::PreviewLayer);
    // Kept only to compare identity later: after the failed load the stage must still hold this
    // very instance, not an equal one made again.
    avatar::AvatarInstance* shown = stage.instance.get();

    // A file avatar that another player shared loads from disk, which takes frames. This one is damaged.
    const std::string broken = "mod/Broken.vrm#00000000";
    network::avatarshare::AvatarShareCache::SetDataFolder(world.DataFolder());
    const auto cache = network::avatarshare::AvatarShareCache::CacheDirectory();
    const auto file = cache / (std::string(64, 'a') + ".vrm");
    std::filesystem::create_directories(cache);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is registered and loaded.
    std::ofstream(file) << "not a model";
    ASSERT_TRUE(avatar::AvatarRegistry::RegisterReceived(broken, file));
    // Goes to the stage directly, past the menu, so the saved choice stays builtin/03 while the
    // load runs.
    stage.Show(broken);
    ASSERT_TRUE(stage.IsLoading());
    EXPECT_TRUE(Shown(menu.loadingText->GetObject()));
    EXPECT_EQ(menu.loadingText->Text(), "Loading...");
    // A press while it loads (the grid's own call, in the same frame) changes neither choice nor preview.
    grid.onSelect("builtin/05");
    EXPECT_EQ(System().SaveData->settings->avatarId, "builtin/03");
    EXPECT_FALSE(cell(5).objSelectedMark->ActiveSelf());
    // Nothing came of it: the avatar shown so far stays, and the caption goes.
    ASSERT_TRUE(RunFramesUntil([&] { return !stage.IsLoading(); }));
    EXPECT_EQ(stage.instance.get(), shown);
    EXPECT_FALSE(Shown(menu.loadingText->GetObject()));

    // Closing while a preview loads: the caption goes at once, and so does the avatar.
    ClickAt(cell(1).button->GetObject());
    EXPECT_EQ(System().SaveData->settings->avatarId, "builtin/01");
    stage.Show(broken);
    ASSERT_TRUE(stage.IsLoading());
    ClickAt(Ui().buttonExitAvatar);
    EXPECT_FALSE(Shown(Ui().objAvatar));
    EXPECT_TRUE(Shown(Ui().objOnline));
    EXPECT_FALSE(stage.IsLoading());
    EXPECT_FALSE(Shown(menu.loadingText->GetObject()));
    // Gives the abandoned load time to end; a late result must not put an avatar back on the
    // closed stage.
    Frames(30);
    EXPECT_FALSE(stage.instance);
    EXPECT_FALSE(stage.IsLoading());
    std::filesystem::remove(file);

    // The choice outlives the application.
    world.Restart();
    // Start-up has to run again after the restart, and only then does Current() hold the save data
    // read back from storage. Everything taken from the old menu is left alone from here on.
    ASSERT_TRUE(RunFramesUntil([] {
        (void)SystemManager::CreateIfNeededAsync();
        return SystemManager::IsInitialized();
    }));
    EXPECT_EQ(SystemManager::Current()->SaveData->settings->avatarId, "builtin/01");
}

TEST(AvatarHelpTest, ABackslashNAndASpaceBreakTheLine) {
    // In the source, the doubled backslash gives the two characters backslash and n, not a line
    // break. Together with the space after them they become one break, so /x starts its line
    // without a leading space; the two entries are joined by a break as well, which makes three
    // lines.
    EXPECT_EQ(avatar::AvatarSelectMenu::JoinHelp({"Adding avatars", "Put files here:\\n /x"}),
              "Adding avatars\nPut files here:\n/x");
}

}  // namespace
}  // namespace qz
