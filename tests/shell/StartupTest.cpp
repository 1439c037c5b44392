/*
 * Drives the whole shell start-up against a real service run by the test world, then the work that
 * rests on it: saving, resyncing, sending points and switching language. Most tests build a
 * ShellWorld, await SystemManager::CreateIfNeededAsync and then read the state through
 * SystemManager::Current. That state is static and shared, so the world has to exist before the
 * first call, and a log capture has to exist before the step whose lines it checks. The retry
 * delay and the parsing of a check-in answer are tested directly through static methods, without a
 * world.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Assets.h"
#include "engine/scene/Object.h"
#include "engine/text/FontAsset.h"
#include "engine/ui/Label.h"
#include "shell/app/AppServices.h"
#include "shell/app/CrashReporter.h"
#include "shell/app/PerformanceGovernor.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "tests/shell/ShellFixture.h"

namespace qz {
namespace {

using testing::Await;
using testing::LogLines;
using testing::RunFramesUntil;
using testing::ShellWorld;

// Two calls made before any frame has run must share one start-up. Both tasks finish, yet the
// world holds exactly one SystemManager, and a third call made after completion returns a task
// that is already done.
TEST(StartupTest, EveryCallerAwaitsOneStartUpOnARealService) {
    ShellWorld world(true, "ja_JP.UTF-8");
    engine::Task<> first = SystemManager::CreateIfNeededAsync();
    engine::Task<> second = SystemManager::CreateIfNeededAsync();
    EXPECT_FALSE(first.IsDone());
    // The flag is set as soon as the first call returns, while the task is still pending. It
    // therefore means that creation has begun; IsInitialized is the check for a finished start-up.
    EXPECT_TRUE(SystemManager::isCreated);
    Await(first);
    Await(second);
    ASSERT_TRUE(SystemManager::IsInitialized());
    engine::Task<> later = SystemManager::CreateIfNeededAsync();
    EXPECT_TRUE(later.IsDone());  // at once, touching nothing

    SystemManager* system = SystemManager::Current();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(SystemManager::Instance(), system);
    EXPECT_EQ(engine::World::FindAll<SystemManager>().size(), 1u);
    const save::SettingsSaveData& settings = *system->SaveData->settings;
    // The world was built with ja_JP.UTF-8, and that locale gives 22. Building it with another
    // locale would change this number and the Japanese texts expected further down.
    EXPECT_EQ(settings.language, 22);  // from the locale
    EXPECT_EQ(settings.targetFramerate, 60);
    EXPECT_EQ(world.frameRateApplied, 60);
    EXPECT_EQ(world.vsyncApplied, 1);
    EXPECT_EQ(SoundManager::Instance()->volume.SE, 1.0f);
    EXPECT_TRUE(save::SettingsSaveData::IsGeneratedDefaultName(*settings.playerName));
    // The login id is this installation's own, stored in the save data and on disk.
    EXPECT_EQ(settings.uuid, system->DeviceUniqueIdentifier());
    EXPECT_EQ(system->DeviceUniqueIdentifier().size(), 32u);
    // The save file may appear a few frames after the start-up task is done, so frames are run
    // until it exists, up to the limit of 5. The next line repeats the check so that a timeout
    // shows up as a failure.
    RunFramesUntil([&] { return std::filesystem::exists(world.DataFolder() / "User.sav"); }, 5);
    EXPECT_TRUE(std::filesystem::exists(world.DataFolder() / "User.sav"));
    // Masking with perms::all keeps the nine read, write and execute bits. What remains must be
    // read and write for the owner and nothing for group or others, so this fails if the id is
    // written with the process's usual file mode.
    EXPECT_EQ(
        std::filesystem::status(world.DataFolder() / "device-id").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The check-in filled the server data.
    EXPECT_EQ(system->netDataCache.meatPoint, 0);
    ASSERT_TRUE(system->netDataCache.inventoryData);
    EXPECT_EQ(*system->netDataCache.inventoryData->collection_slots,
              (std::vector<int32_t>{-1, -2, -2, -2, -2}));
    // A completed check-in leaves the cache in step and the saving icon hidden. The retry test
    // below sees the opposite icon state while the service cannot be reached.
    EXPECT_FALSE(system->netDataCache.NeedsResync);
    EXPECT_FALSE(system->objSaveing->ActiveSelf());

    // What the start-up installs, once.
    EXPECT_NE(MobilePerformanceGovernor::Installed(), nullptr);
    EXPECT_TRUE(EnvironmentLightingRefresher::IsInstalled());
    MobilePerformanceGovernor* governor = MobilePerformanceGovernor::Installed();
    // A second Install must keep the governor that is already there, which the unchanged pointer
    // proves.
    MobilePerformanceGovernor::Install();
    EXPECT_EQ(MobilePerformanceGovernor::Installed(), governor);
    EXPECT_NE(engine::World::Find("AndroidBackReceiver"), nullptr);
    EXPECT_TRUE(CrashReporter::IsStarted());
    EXPECT_EQ(CrashReporter::FilePath(), world.StateFolder() / "crash.log");
    ASSERT_NE(DebugManager::Instance(), nullptr);
    // The debug manager sits on the system's own object, so the two share one lifetime.
    EXPECT_EQ(&DebugManager::Instance()->GetObject(), &system->GetObject());

    // Texts answer in the player's language.
    EXPECT_EQ(TextUtils::GetText(100), "チャレンジ");
    // The second argument asks for English whatever the player's language is: text 100 gives the
    // Japanese word without it and "Challenge" with it.
    EXPECT_EQ(TextUtils::GetText(100, true), "Challenge");
    EXPECT_EQ(TextUtils::GetTextGacha(9), "にんにく");
    EXPECT_EQ(system->CommonData->GetInt(210), 100);
    EXPECT_EQ(system->GachaData->datas.size(), 24u);
}

// Identity and progress must both survive a restart. The player id and the nickname come back
// unchanged, and so does a record value that was changed and saved just before.
TEST(StartupTest, ARestartLogsInAsTheSamePlayerWithWhatWasSaved) {
    ShellWorld world;
    Await(SystemManager::CreateIfNeededAsync());
    SystemManager* system = SystemManager::Current();
    std::string player = PlayfabManager::Instance()->MyPlayfabId();
    std::string name = system->GetNickName();
    system->SaveData->record->start_count = 7;
    // The new count lives in memory until this save completes. Restarting without awaiting it
    // could bring back the earlier value.
    Await(system->SaveAsync());

    world.Restart();
    Await(SystemManager::CreateIfNeededAsync());
    // The pointer from before the restart belongs to the previous world, so it is fetched again
    // before use.
    system = SystemManager::Current();
    EXPECT_EQ(PlayfabManager::Instance()->MyPlayfabId(), player);
    EXPECT_EQ(system->GetNickName(), name);
    EXPECT_EQ(system->SaveData->record->start_count, 7);
}

TEST(StartupTest, AnUnreadableSaveFileIsMovedAsideAndTheGameGoesOnWithDefaults) {
    ShellWorld world;
    std::filesystem::create_directories(world.DataFolder());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the start-up reads them. The folder has to be created first, because an ofstream does
    // not create directories.
    std::ofstream(world.DataFolder() / "User.sav") << "these bytes are not a save file at all";
    LogLines log;
    Await(SystemManager::CreateIfNeededAsync());
    SystemManager* system = SystemManager::Current();
    // Both parts must be present before they are dereferenced below. The 60 that follows is the
    // default frame rate, which shows that defaults took the place of the unreadable content.
    ASSERT_TRUE(system->SaveData && system->SaveData->settings && system->SaveData->record);
    EXPECT_EQ(system->SaveData->settings->targetFramerate, 60);
    // Files are counted by prefix because the new name may carry more after it. Exactly one must
    // match: zero would mean the player's file was lost, two that it was set aside twice.
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.DataFolder()))
        if (entry.path().filename().string().starts_with("User-unreadable")) ++kept;
    EXPECT_EQ(kept, 1u) << "the unreadable file is kept under a new name";
    EXPECT_TRUE(log.Contains("User")) << "an error names the file";
}

// Without the service the start-up waits with its loading icon, trying again after 3, 6, 9 ... seconds,
// and says where it tried and why; once the service is up the start-up completes.
TEST(StartupTest, TheCheckInRetriesUntilTheServiceAnswers) {
    // The argument false builds the world with no service running, so the first check-ins have
    // nothing to reach. The same world starts the service later with StartService.
    ShellWorld world(false);
    LogLines log;
    engine::Task<> startup = SystemManager::CreateIfNeededAsync();
    // Waiting for the second attempt proves that a failure leads to another try. The first wait is
    // 3 seconds, so the limit of 30 leaves ample room.
    RunFramesUntil([&] { return log.Contains("(attempt 2)"); }, 30);
    EXPECT_FALSE(startup.IsDone());
    EXPECT_TRUE(log.Contains("[CheckIn] failed (attempt 1): CloudScriptFailedException"));
    EXPECT_TRUE(log.Contains("check_in failed (attempt 1)") ||
                std::filesystem::exists(world.StateFolder() / "crash.log"));
    EXPECT_TRUE(log.Contains(fmt::format("127.0.0.1:{}", world.Port()))) << "the terminal names the address";
    SystemManager* system = SystemManager::Current();
    // The manager exists although its start-up is unfinished. Code that finds Current non-null
    // must still ask IsInitialized before relying on server data.
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->objSaveing->ActiveSelf());
    EXPECT_FALSE(SystemManager::IsInitialized());

    world.StartService();
    // The task created before the service was up is the one that completes; no second call is
    // needed. A retry may still be waiting out its delay at this point, hence the longer limit.
    Await(startup, 60);
    EXPECT_TRUE(SystemManager::IsInitialized());
    EXPECT_FALSE(system->objSaveing->ActiveSelf());
    // The file is read after the start-up has succeeded, which shows that a recovered failure
    // stays on record together with its attempt number and exception name.
    std::ifstream crash(world.StateFolder() / "crash.log");
    std::string text((std::istreambuf_iterator<char>(crash)), {});
    EXPECT_NE(text.find("check_in failed (attempt 1): CloudScriptFailedException"), std::string::npos)
        << text;
}

// The service goes away in the middle of play: a resync fails quietly and leaves the cache marked out of
// step; once the service is back, the next check-in logs in again and puts it right.
TEST(StartupTest, TheGameOutlivesAServiceThatGoesAndComesBack) {
    ShellWorld world;
    Await(SystemManager::CreateIfNeededAsync());
    SystemManager* system = SystemManager::Current();
    // Puts a known balance of 20 on the service, so that the later checks can tell a kept balance
    // from one that was reset to 0.
    ASSERT_EQ(Await(system->SendEarnedMeatPointsAsync(20)), 20);

    world.StopService();
    LogLines log;
    // A failed resync must not throw out of the await. It ends normally, and the flag and the log
    // line are the signs that it failed.
    Await(system->ResyncAfterFailureAsync({}), 20);
    EXPECT_TRUE(system->netDataCache.NeedsResync);
    EXPECT_TRUE(log.Contains("[CheckIn] resync failed: CloudScriptFailedException"));
    // A send that cannot reach the service answers nullopt and leaves the cached balance at 20.
    // The 5 points are not added locally in advance.
    EXPECT_EQ(Await(system->SendEarnedMeatPointsAsync(5), 20), std::nullopt);
    EXPECT_EQ(system->netDataCache.meatPoint, 20);

    // The restarted service has forgotten the session: the first answer drops the login, and the next
    // request logs in again by itself.
    world.StartService();
    Await(system->ResyncAfterFailureAsync({}), 20);
    // The first resync after the restart may be spent on finding out that the old login is no
    // longer valid. The second runs just when the flag is still set, so either path must end in
    // step.
    if (system->netDataCache.NeedsResync) Await(system->ResyncAfterFailureAsync({}), 20);
    EXPECT_FALSE(system->netDataCache.NeedsResync);
    EXPECT_EQ(system->netDataCache.meatPoint, 20);
    // 20 held by the service plus these 5 gives 25. A result of 30 would mean that the 5 sent
    // during the outage had been counted after all.
    EXPECT_EQ(Await(system->SendEarnedMeatPointsAsync(5)), 25);
}

// The delay is 3 seconds times the attempt number with a ceiling of 30. Attempt 4 waits 12,
// attempt 10 reaches 30 exactly, and attempt 11 would be 33 but stays at 30. Attempts are numbered
// from 1.
TEST(StartupTest, TheCheckInWaitsGrowBy3SecondsUpTo30) {
    std::vector<float> waits;
    for (int attempt = 1; attempt <= 12; ++attempt)
        waits.push_back(SystemManager::CheckInRetryDelay(attempt));
    EXPECT_EQ(waits, (std::vector<float>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 30, 30}));
}

// A check-in answer fills the cache only when it is whole; any other leaves the cache as it was and says
// what was wrong.
TEST(StartupTest, ACheckInAnswerFillsTheCacheOnlyWhenItIsWhole) {
    auto integer = [](int64_t value) {
        CheckInItem item;
        item.kind = CheckInItem::Kind::Integer;
        item.integer = value;
        return item;
    };
    auto text = [](std::string value) {
        CheckInItem item;
        item.kind = CheckInItem::Kind::Text;
        item.text = std::move(value);
        return item;
    };
    const std::string whole = R"({"inventory":[0,2,1],"collection_slots":[4,-1,-2,-2,-2]})";
    // Each row is one answer with the message its failure must begin with; a null message marks
    // the answer that is taken. Prefixes are compared, so the row with the balance of 2^40 pins no
    // more than the "check_in: " at the front.
    const struct {
        const char* what;
        std::vector<CheckInItem> answer;
        const char* failure;  // none for an answer that is taken
    } cases[] = {
        {"whole", {integer(350), integer(5), text(whole)}, nullptr},
        {"two items", {integer(350), integer(5)}, "check_in: unexpected shape"},
        {"a number as third", {integer(350), integer(5), integer(7)}, "check_in: unexpected shape"},
        {"no display slots",
         {integer(350), integer(5), text(R"({"inventory":[1]})")},
         "check_in: inventory is incomplete"},
        {"not JSON", {integer(350), integer(5), text("{inventory")}, "check_in: inventory is incomplete"},
        {"a balance past 32 bits", {integer(int64_t{1} << 40), integer(5), text(whole)}, "check_in: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh cache seeded with values that differ from those in the
        // whole answer: 12 against 350, {3} against {0, 2, 1}. Any partial write by a refused
        // answer would therefore be seen.
        NetDataCache cache;
        cache.meatPoint = 12;
        cache.unlockFlags = UnlockFlags::Combo;
        cache.inventoryData = InventoryData::FromJson(R"({"inventory":[3],"collection_slots":[-1]})");
        cache.NeedsResync = true;
        // Remembers the address of the slots before the call. The answer must be written into the
        // existing inventory record, because code that holds a pointer to it would be left
        // dangling if the record were replaced.
        const std::vector<int32_t>* slots = &*cache.inventoryData->collection_slots;
        if (!c.failure) {
            SystemManager::ApplyCheckIn(c.answer, cache);
            EXPECT_EQ(cache.meatPoint, 350);
            EXPECT_EQ(cache.unlockFlags, static_cast<UnlockFlags>(5));
            EXPECT_EQ(*cache.inventoryData->inventory, (std::vector<int32_t>{0, 2, 1}));
            EXPECT_EQ(*cache.inventoryData->collection_slots, (std::vector<int32_t>{4, -1, -2, -2, -2}));
            EXPECT_EQ(&*cache.inventoryData->collection_slots, slots) << "the same record, refilled";
            EXPECT_FALSE(cache.NeedsResync);
            continue;
        }
        try {
            SystemManager::ApplyCheckIn(c.answer, cache);
            // Reached when a bad answer was accepted without an exception. ADD_FAILURE does not
            // stop the test, so the cache is still compared below.
            ADD_FAILURE() << "taken";
        } catch (const CloudScriptFailedException& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.failure)) << error.what();
        }
        // All the seeded values must survive a refusal, including the fields whose own items were
        // valid. In the "not JSON" row the balance 350 is fine, yet 12 has to stay, so nothing may
        // be stored until the whole answer has been checked.
        EXPECT_EQ(cache.meatPoint, 12);
        EXPECT_EQ(cache.unlockFlags, UnlockFlags::Combo);
        EXPECT_EQ(*cache.inventoryData->inventory, (std::vector<int32_t>{3}));
        EXPECT_TRUE(cache.NeedsResync);
    }
}

// Points earned in a match reach the service at once, on the manager's lifetime, whatever screen follows.
TEST(StartupTest, EarnedMeatPointsAreSentAtOnceAndTheCacheFollows) {
    ShellWorld world;
    Await(SystemManager::CreateIfNeededAsync());
    SystemManager* system = SystemManager::Current();
    int changed = 0;
    // The event is counted across both sends and must fire once for each, which gives 2. The count
    // is compared before the empty send and the check-in, so neither of those is covered by it.
    system->OnServerDataChanged.Subscribe([&changed] { ++changed; });
    EXPECT_EQ(Await(system->SendEarnedMeatPointsAsync(25)), 25);
    EXPECT_EQ(Await(system->SendEarnedMeatPointsAsync(5)), 30);
    EXPECT_EQ(system->netDataCache.meatPoint, 30);
    EXPECT_EQ(changed, 2);
    // Sending zero points yields nullopt, the same answer as a send that failed. A caller cannot
    // tell the two apart by the result alone.
    EXPECT_EQ(Await(system->SendEarnedMeatPointsAsync(0)), std::nullopt);
    // The check-in refills the cache from the service, so the 30 read next is the stored balance
    // and not a sum kept on this side.
    Await(system->CheckInAsync({}));
    EXPECT_EQ(system->netDataCache.meatPoint, 30) << "the service kept them";
}

TEST(StartupTest, TheFreeTablesNeverHonourTheNoBurnSetting) {
    ShellWorld world;
    Await(SystemManager::CreateIfNeededAsync());
    SystemManager* system = SystemManager::Current();
    system->SaveData->settings->isEnableFreeModeNotBurn = true;
    // The stored setting is honoured in the mode the system starts with. In each of the three
    // FreeMulti modes the effective value turns false while the setting itself stays true, and it
    // counts again as soon as the mode is Quick.
    EXPECT_TRUE(system->GetEffectiveFreeModeNotBurn());
    for (OnlineMode mode :
         {OnlineMode::FreeMulti_Quick, OnlineMode::FreeMulti_Host, OnlineMode::FreeMulti_Client}) {
        system->onlineMode = mode;
        EXPECT_FALSE(system->GetEffectiveFreeModeNotBurn());
    }
    system->onlineMode = OnlineMode::Quick;
    EXPECT_TRUE(system->GetEffectiveFreeModeNotBurn());

    int raised = 0;
    system->OnLanguageChanged.Subscribe([&raised] { ++raised; });
    system->SaveData->settings->language = 41;
    // Writing the language into the settings raises no event by itself; whoever changes it must
    // call this so that subscribers hear of it, once per call.
    system->InvokeLanguageChanged();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(TextUtils::GetText(102), "設定");
    system->SaveData->settings->language = 40;
    // No event is raised for this second change, yet the text is already the simplified one. A
    // lookup reads the current setting each time, and the event matters to those who hold on to a
    // text.
    EXPECT_EQ(TextUtils::GetText(102), "设置");
}

// A label bound to a text follows a change of language: its language's body font, then its text again; an
// alphameric label keeps its font.
TEST(StartupTest, LabelsFollowAChangeOfLanguage) {
    ShellWorld world(true, "ja_JP.UTF-8");
    engine::Object& holder = engine::Object::Create("Caption");
    engine::Label& label = holder.AddComponent<engine::Label>();
    // This label has both a text id and a TextSetting, so text and font follow the language. The
    // sign below has a TextSetting but no id, and its font decides how it is treated.
    holder.AddComponent<UICommonText>().id = 102;
    holder.AddComponent<TextSetting>();
    engine::Object& sign = engine::Object::Create("Sign");
    engine::Label& alphameric = sign.AddComponent<engine::Label>();
    sign.AddComponent<TextSetting>();
    Await(SystemManager::CreateIfNeededAsync());
    engine::AssetHandle signFont = engine::Assets::LoadNow(TextSetting::ALPHAMERIC_FONT_NAME_SDF);
    alphameric.SetFont(signFont.Result<engine::text::FontAsset>()->font);

    // Font and text arrive over several frames, so both are awaited before they are checked. The
    // null test on the font comes first because the label may have none yet.
    RunFramesUntil([&] { return label.GetFont() && label.Text() == "設定"; }, 10);
    ASSERT_TRUE(label.GetFont());
    EXPECT_EQ(label.GetFont()->Name(), TextSetting::DEFAULT_FONT_NAME_SDF);
    EXPECT_EQ(label.Text(), "設定");

    SystemManager* system = SystemManager::Current();
    system->SaveData->settings->language = 40;
    system->InvokeLanguageChanged();
    // Waits for the font change to end as well as for the new text, since the lines below read the
    // font's name and a half-finished change could still show the old one.
    RunFramesUntil([&] { return !TextSetting::IsFontChangeing && label.Text() == "设置"; }, 10);
    EXPECT_EQ(label.GetFont()->Name(), TextSetting::CHINESE_SIMP_FONT_NAME_SDF);
    EXPECT_EQ(label.Text(), "设置");
    EXPECT_EQ(alphameric.GetFont()->Name(), TextSetting::ALPHAMERIC_FONT_NAME_SDF);
    EXPECT_EQ(TextSetting::CurrentBodyFontSdfName(), TextSetting::CHINESE_SIMP_FONT_NAME_SDF);
    // The source string holds a backslash and an n, not a line break. Decoding turns the pair into
    // a real newline and drops the space after it.
    EXPECT_EQ(UICommonText::Decode("one\\n two"), "one\ntwo");
}

}  // namespace
}  // namespace qz
