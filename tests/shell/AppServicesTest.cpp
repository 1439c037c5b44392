/*
 * Checks the application's supporting pieces one at a time: the governor that trades picture scale
 * for frame time, the poster ads, the inventory cache, the static data files, the folder rules and
 * the crash log. The governor and ad tests need a scene, so SceneTest loads one and steps the
 * frame loop by hand, and GovernorTest and AdsTest add their own set-up on top. Much of what they
 * touch is static (overrides, the environment, installed flags), so what a test changes there has
 * to be put back before the next one runs. The other tests work on plain objects and temporary
 * folders.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "shell/app/ADManager.h"
#include "shell/app/AppServices.h"
#include "shell/app/CrashReporter.h"
#include "shell/app/DataFolders.h"
#include "shell/app/NetDataCache.h"
#include "shell/app/PerformanceGovernor.h"
#include "shell/app/PlatformBootstrap.h"
#include "shell/data/SD_CommonData.h"
#include "shell/data/SD_GachaData.h"
#include "tests/shell/ShellFixture.h"

namespace qz {
namespace {

using mobile::ad::ADManager;
using mobile::ad::AdType;
using mobile::ad::PosterAdService;
using testing::RunFramesUntil;

// A scene of its own with the frame loop on a stepped clock.
class SceneTest : public ::testing::Test {
protected:
    // The frame loop and the clock belong to the whole process and may still hold an earlier
    // test's state, so both are cleared first. The frame at the end lets the loaded scene come in
    // before a test creates objects.
    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::Time::Reset();
        engine::Log::SetConsole(false);
        engine::SceneManager::Register("Services", [](engine::Scene&) {});
        engine::SceneManager::Load("Services");
        engine::FrameLoop::RunFrame(1.0 / 60);
    }
    void TearDown() override {
        // Pictures still loading in the background finish through the frame loop.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // The wait is measured in real time: the stepped clock runs as fast as the frames do and
        // says nothing about how long a background load has had.
        RunFramesUntil([until] { return std::chrono::steady_clock::now() > until; });
        engine::FrameLoop::Shutdown();
        engine::Time::Reset();
        // GovernorTest's output captures the fixture's `this`. Left in place, it would let a
        // governor of a later test write into a fixture that is gone.
        MobilePerformanceGovernor::outputOverride.reset();
        MobilePerformanceGovernor::lowTierOverride.reset();
        ADManager::ClearInstance();
        PosterAdService::SetEnabled(true);
        engine::Log::SetConsole(true);
    }
    // Moves game time on by n * seconds, however long that really takes: Frames(60 * 4) is four
    // seconds of the game.
    static void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine::FrameLoop::RunFrame(seconds);
    }
};

// ---- Governor ----

class GovernorTest : public SceneTest {
protected:
    // The output has to be in place before Make, because a governor sets the quality as soon as it
    // is created. The two fields below take the place of the real picture settings.
    void SetUp() override {
        SceneTest::SetUp();
        MobilePerformanceGovernor::outputOverride = MobilePerformanceGovernor::Output{
            [this](float scale) { this->scale = scale; }, [this](int level) { quality = level; },
            [this] { return quality; }};
    }
    MobilePerformanceGovernor& Make(bool lowTier) {
        // Set before AddComponent, since the tier decides the step the new governor starts at.
        MobilePerformanceGovernor::lowTierOverride = lowTier;
        return engine::Object::Create("Governor").AddComponent<MobilePerformanceGovernor>();
    }
    // One second of frames of `ms` each, without GPU timings.
    static void Window(MobilePerformanceGovernor& governor, double ms, bool gpu = false) {
        // Adding 0.5 rounds the count instead of cutting it, so a quotient just below a whole
        // number loses no frame: 16.67 ms gives 60 frames, 33.3 ms gives 30. A GPU time of 0 means
        // that none was measured.
        int frames = static_cast<int>(1000.0 / ms + 0.5);
        for (int i = 0; i < frames; ++i) governor.AddFrame(static_cast<float>(ms / 1000.0), gpu ? ms : 0);
    }
    // Both start at 0, which no test expects, so a right value shows that the governor wrote it.
    float scale = 0;
    int quality = 0;
};

// A measured time is over budget above 0.9 of it, 15 ms here, and quick below 10 ms. Two over
// windows in a row go one step down; five quick ones in a row go one step up.
TEST_F(GovernorTest, MeasuredWindowsOverBudgetScaleDownAndQuickOnesScaleBackUp) {
    MobilePerformanceGovernor& governor = Make(false);
    EXPECT_EQ(quality, 2);
    EXPECT_EQ(scale, 1.0f);
    // 60 frames a second: a budget of 16.67 ms.
    governor.Evaluate(15.5, true);
    // 14.0 is below 15 ms and ends the run that 15.5 began, so the next step down needs two new
    // over windows.
    governor.Evaluate(14.0, true);
    EXPECT_EQ(governor.Step(), 0) << "one over window followed by one within is no reason";
    governor.Evaluate(15.5, true);
    governor.Evaluate(15.5, true);
    EXPECT_EQ(governor.Step(), 1);
    EXPECT_EQ(scale, 0.85f);
    for (int i = 0; i < 4; ++i) governor.Evaluate(9, true);
    governor.Evaluate(12, true);  // between 10 and 15 ms: the count starts again
    for (int i = 0; i < 4; ++i) governor.Evaluate(9, true);
    // Eight quick windows so far, but only four since the 12 ms one. The fifth in a row, next,
    // brings step 0 back.
    EXPECT_EQ(governor.Step(), 1);
    governor.Evaluate(9, true);
    EXPECT_EQ(governor.Step(), 0);
    EXPECT_EQ(scale, 1.0f);

    // At the smallest scale the quality level drops, once.
    for (int i = 0; i < 10; ++i) governor.Evaluate(30, true);
    // Of the ten over windows the first eight pay for steps 1 to 4, two each. The last two find no
    // smaller scale and lower the quality from 2 to 1 instead.
    EXPECT_EQ(governor.Step(), 4);
    EXPECT_EQ(quality, 1);
    for (int i = 0; i < 4; ++i) governor.Evaluate(30, true);
    EXPECT_EQ(scale, 0.55f);
    EXPECT_EQ(quality, 1);
}

// Without GPU timings a window's time is its average frame time: a game that holds 60 frames a second
// exactly fills its budget, and must not sink.
TEST_F(GovernorTest, WithoutGpuTimingsAHeldFrameRateIsNotOverBudget) {
    MobilePerformanceGovernor& governor = Make(false);
    // If the 0.9 rule for measured times applied here, each of these windows would count as over
    // and the scale would sink to its smallest.
    for (int i = 0; i < 10; ++i) Window(governor, 1000.0 / 60);  // ten seconds of frames at 60 a second
    EXPECT_EQ(governor.Step(), 0);
    const double budget = 1000.0 / 60;
    // 17.5 ms still passes and 20 ms below does not, so the limit for an average frame time lies
    // between the two.
    for (int i = 0; i < 2; ++i) governor.Evaluate(1.05 * budget, false);  // still held
    EXPECT_EQ(governor.Step(), 0);
    for (int i = 0; i < 2; ++i) governor.Evaluate(1.2 * budget, false);  // over
    EXPECT_EQ(governor.Step(), 1);
    // A measured GPU time counts as over from 0.9 of the budget.
    for (int i = 0; i < 2; ++i) governor.Evaluate(0.95 * budget, true);
    // 15.83 ms of GPU time is over although 17.5 ms of frame time was not: the flag passed to
    // Evaluate chooses the limit.
    EXPECT_EQ(governor.Step(), 2);
}

TEST_F(GovernorTest, ALowTierDeviceStartsAndStaysAtThreeQuarterScale) {
    MobilePerformanceGovernor& governor = Make(true);
    EXPECT_EQ(quality, 1);
    EXPECT_EQ(governor.Step(), 2);
    EXPECT_EQ(scale, 0.75f);
    // Twenty quick windows would pay for four steps up, yet step 2 stays: for a low tier it is the
    // ceiling as well as the start. Downwards the usual rule holds, as the two slow windows show.
    for (int i = 0; i < 20; ++i) governor.Evaluate(2, true);
    EXPECT_EQ(governor.Step(), 2);
    // A window of 30 frames in a second reads as 33.3 ms, over a 60-frame budget.
    Window(governor, 1000.0 / 30);
    Window(governor, 1000.0 / 30);
    EXPECT_EQ(governor.Step(), 3);
}

TEST_F(GovernorTest, InstallingTwiceMakesOneOfEach) {
    MobilePerformanceGovernor::Install();
    // From now on a long frame counts as a tenth of a second of game time.
    engine::FrameLoop::RunFrame(0.5);
    // Half a second is cut to 0.1, so a single stall moves game time no further than that.
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.1f);
    MobilePerformanceGovernor::Install();
    AndroidBackReceiver::Install();
    AndroidBackReceiver::Install();
    EnvironmentLightingRefresher::Install();
    EnvironmentLightingRefresher::Install();
    EXPECT_EQ(engine::World::FindAll<MobilePerformanceGovernor>().size(), 1u);
    EXPECT_EQ(engine::World::FindAll<AndroidBackReceiver>().size(), 1u);
    EXPECT_EQ(EnvironmentLightingRefresher::RefreshCount(), 1);
    engine::SceneManager::Load("Services");
    // The refresh belongs to the scene load, so frames are run to let the load happen before the
    // count is read.
    Frames(2);
    EXPECT_EQ(EnvironmentLightingRefresher::RefreshCount(), 2) << "one refresh a scene load";
    EXPECT_EQ(engine::World::FindAll<MobilePerformanceGovernor>().size(), 1u) << "kept across loads";
    // The installed state is static and outlives the scene; a later test that installs the
    // refresher has to start without it.
    EnvironmentLightingRefresher::ResetInstalled();
}

// ---- Ads: the restaurant's posters ----

class AdsTest : public SceneTest {
protected:
    // SetEnabled comes before Initialize, so that a switched-off service is never started: with
    // false, IsInitialized is still false afterwards. The two frames let the first posters become
    // ready before a test asks for one.
    ADManager& StartAds(bool enabled = true) {
        PosterAdService::SetEnabled(enabled);
        engine::Object& holder = engine::Object::Create("Ads");
        holder.SetTag("GameController");
        ADManager& ads = holder.AddComponent<ADManager>();
        ads.Initialize(PlatformBootstrap::MakePlaceData(), "1f8a3c9e2", "7b2d6e0a4");
        Frames(2);
        return ads;
    }
};

// A refusal still answers through the callback, and does so inside the Show call. No frame is run
// here, so an answer put off to the next frame would fail the test.
TEST_F(AdsTest, BeforeTheStartEveryRequestIsRefusedAtOnce) {
    ADManager& ads = engine::Object::Create("Ads").AddComponent<ADManager>();
    bool closed = false;
    // Empty until the callback runs, so a call that never came cannot pass for an answer of false.
    std::optional<bool> reward;
    ads.ShowInterstitial("result", [&] { closed = true; });
    ads.ShowRewardedAd("", [&](bool r) { reward = r; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(reward, false);
    EXPECT_FALSE(ads.IsRewardedAdReady(""));
    ads.ShowAnchoredAdaptiveBannerAd("pause_top", mobile::ad::BannerPosition::Top);
    EXPECT_FALSE(ads.HasBanner());
}

TEST_F(AdsTest, SwitchedOffThereIsNothingToShow) {
    ADManager& ads = StartAds(false);
    EXPECT_FALSE(ads.IsInitialized());
    bool closed = false;
    // Even with ads off the caller gets its close callback, so code that waits for it goes on.
    ads.ShowInterstitial("result", [&] { closed = true; });
    EXPECT_TRUE(closed);
}

TEST_F(AdsTest, TheInterstitialPosterClosesOnAClickAndTheNextIsLoaded) {
    ADManager& ads = StartAds();
    ASSERT_TRUE(ads.IsInitialized());
    int closed = 0;
    ads.ShowInterstitial("result", [&] { ++closed; });
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(ads.Interstitial()->IsShowing());
    engine::Object* poster = engine::World::Find("InterstitialPoster");
    ASSERT_NE(poster, nullptr);
    engine::Button* button = poster->GetComponentInChildren<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_EQ(closed, 1);
    // No frame lies between the click and this check: closing one poster makes the next ready
    // within the same call.
    EXPECT_TRUE(ads.Interstitial()->IsAdReady());
}

// The player is shown how to close it: a cross in its corner, and the back key closes it as a click does.
TEST_F(AdsTest, TheInterstitialPosterShowsItsCloseMarkAndTheBackKeyClosesIt) {
    ADManager& ads = StartAds();
    ASSERT_TRUE(ads.IsInitialized());
    int closed = 0;
    ads.ShowInterstitial("result", [&] { ++closed; });
    ASSERT_NE(engine::World::Find("InterstitialPoster/Poster/Close"), nullptr);
    Frames(2);
    EXPECT_EQ(closed, 0) << "it waits for the player";
    auto& input = engine::input::InputSystem::Main();
    // The keyboard is connected before its keys are used. Each key change is followed by a frame,
    // so that at least one frame sees the key held; pressed and released between two frames it
    // could go unnoticed.
    input.DeviceConnected(engine::input::Device::Keyboard, true);
    input.KeyChanged(engine::input::Key::Escape, true);
    Frames(1);
    input.KeyChanged(engine::input::Key::Escape, false);
    Frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads.Interstitial()->IsShowing());
    // With the poster gone, a second press must not reach the old callback again.
    input.KeyChanged(engine::input::Key::Escape, true);
    Frames(1);
    input.KeyChanged(engine::input::Key::Escape, false);
    Frames(1);
    EXPECT_EQ(closed, 1) << "closed once";
}

TEST_F(AdsTest, TheRewardedPosterAlwaysEndsInItsRewardOnce) {
    ADManager& ads = StartAds();
    ASSERT_TRUE(ads.IsRewardedAdReady(""));
    // A list rather than a flag, so that a reward given twice would show as two entries.
    std::vector<bool> outcomes;
    ads.ShowRewardedAd("", [&](bool r) { outcomes.push_back(r); });
    // While a poster is up no other is ready. The second request gets its own false at once and
    // leaves the first one's callback waiting.
    EXPECT_FALSE(ads.IsRewardedAdReady(""));
    std::optional<bool> second;
    ads.ShowRewardedAd("", [&](bool r) { second = r; });
    EXPECT_EQ(second, false) << "a second show while one is on screen is refused";
    // Nothing after four seconds, the reward by the sixth: the poster ends on game time, between
    // frame 240 and frame 360, without a click.
    Frames(60 * 4);
    EXPECT_TRUE(outcomes.empty());
    Frames(60 * 2);
    EXPECT_EQ(outcomes, (std::vector<bool>{true}));
    EXPECT_TRUE(ads.IsRewardedAdReady("")) << "the next poster is ready";
}

TEST_F(AdsTest, BannersReplaceEachOtherAndGoWhenDestroyed) {
    ADManager& ads = StartAds();
    ads.ShowAnchoredAdaptiveBannerAd("pause_top", mobile::ad::BannerPosition::Top);
    ads.ShowAnchoredAdaptiveBannerAd("pause_bottom", mobile::ad::BannerPosition::Bottom);
    Frames(1);
    // One canvas means that the second banner took the first one's place, though key and position
    // differ. The frame before each count lets a removed canvas leave the world.
    EXPECT_EQ(engine::World::FindAll<engine::Canvas>().size(), 1u);
    EXPECT_EQ(ads.Banner()->GetPosition(), PosterAdService::Position::Bottom);
    ads.DestroyBannerAds();
    Frames(1);
    EXPECT_FALSE(ads.HasBanner());
    EXPECT_EQ(engine::World::FindAll<engine::Canvas>().size(), 0u);
}

// The pause menu asks for its banners wherever it opens; started in a headset, none is shown.
TEST_F(AdsTest, AGameStartedInAHeadsetShowsNoBanner) {
    ADManager& ads = StartAds();
    const AppEnvironment saved = SystemManager::Environment();
    MobileAdService service;
    // The headset comes first because nothing in the loop takes a banner down: one shown on the
    // flat screen would still be there in the other round.
    for (bool headset : {true, false}) {
        AppEnvironment environment = saved;
        environment.startedInVR = headset;
        SystemManager::Configure(environment);
        service.ShowBanner("pause_top", platform::BannerPosition::Top);
        Frames(1);
        EXPECT_EQ(ads.HasBanner(), !headset) << (headset ? "in a headset" : "on a flat screen");
    }
    SystemManager::Configure(saved);
}

TEST(AdPlacesTest, PlacementKeysGiveTheirPlacementNames) {
    mobile::ad::ADPlaceData data = PlatformBootstrap::MakePlaceData();
    EXPECT_EQ(data.GetAdID(AdType::Reward, ""), "DefaultRewardedVideo");
    EXPECT_EQ(data.GetAdID(AdType::Interstitial, "result_online"), "DefaultInterstitial");
    EXPECT_EQ(data.GetAdID(AdType::Banner, "collection_bottom"), "DefaultBanner");
    EXPECT_EQ(data.GetAdID(AdType::Reward, "result"), "");
    EXPECT_EQ(data.BannerAdUnit.ID().size(), 16u);
}

// ---- Small pieces ----

TEST(NetDataCacheTest, CountsOwnedItemsAndGrowsTheListToAnAddedId) {
    NetDataCache cache;
    EXPECT_EQ(cache.GetInventoryHasCount(), 0);
    EXPECT_EQ(cache.AddInventory(3), 1);
    // The id is the index, so adding 3 to an empty list makes four entries. AddInventory returns
    // the new number owned, hence 2 for the second call.
    EXPECT_EQ(*cache.inventoryData->inventory, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(cache.AddInventory(3), 2);
    // An id past the end of the list reads as 0 instead of failing.
    EXPECT_EQ(cache.GetInventory(10), 0);
    cache.inventoryData->inventory = std::vector<int32_t>{0, 2, 0, 1};
    // Counts the ids that are owned, not the items: {0, 2, 0, 1} is three items of two ids.
    EXPECT_EQ(cache.GetInventoryHasCount(), 2);
    EXPECT_FALSE(cache.inventoryData->collection_slots);
}

TEST(StaticDataTest, TheDataFilesLoadAndBadOnesSayWhy) {
    SD_CommonData common = SD_CommonData::Load(engine::Assets::Root() / "data" / "CommonData.json");
    EXPECT_EQ(common.GetInt(100), 2);
    EXPECT_EQ(common.GetData(114)->COMMON_DATA_VALUE, 2.0f);
    EXPECT_EQ(common.GetInt(1003), 30);
    EXPECT_EQ(common.GetData(9999), nullptr);
    // The added row stands behind the loaded one and the search takes the first match, so 100 from
    // the file stays in force.
    common.AddData(1002, 30.9f);
    EXPECT_EQ(common.GetInt(1002), 100) << "the first row of an id wins";

    server::testing::TempFolder folder;
    // Each call overwrites the same file. The stream is a temporary that closes at the end of its
    // statement, so the text is complete before Load opens the path.
    auto write = [&](const char* text) {
        std::ofstream(folder.Path() / "bad.json") << text;
        return folder.Path() / "bad.json";
    };
    // The bad inputs in turn: a key that is no number, a value that is no number, a row without
    // ICON, a negative rate, and a file that does not exist.
    EXPECT_THROW(SD_CommonData::Load(write(R"({"x1": 2})")), std::runtime_error);
    EXPECT_THROW(SD_CommonData::Load(write(R"({"1": "two"})")), std::runtime_error);
    EXPECT_THROW(SD_GachaData::Load(write(R"([{"ID": 0, "MODEL": "m", "RARE": 1, "GACHA_RATE": 1}])")),
                 std::runtime_error);
    EXPECT_THROW(
        SD_GachaData::Load(write(R"([{"ID": 0, "MODEL": "m", "ICON": "i", "RARE": 1, "GACHA_RATE": -1}])")),
        std::runtime_error);
    EXPECT_THROW(SD_GachaData::Load(folder.Path() / "missing.json"), std::runtime_error);
}

TEST(DataFoldersTest, FollowTheDesktopsRulesOrOneNamedFolder) {
    std::map<std::string, std::string> variables{
        {"HOME", "/home/chef"}, {"XDG_STATE_HOME", "/var/chef"}, {"XDG_DATA_HOME", "relative/is/ignored"}};
    // Reads the map by reference, so clearing it further down changes what Resolve sees, and the
    // process's own environment stays out of it.
    auto environment = [&](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    DataFolders folders = DataFolders::Resolve({}, environment);
    // The XDG rules ignore relative paths, so data falls back to its default under HOME. State
    // uses its absolute variable, and config, which has none, its default.
    EXPECT_EQ(folders.data, "/home/chef/.local/share/korvamel");
    EXPECT_EQ(folders.state, "/var/chef/korvamel");
    EXPECT_EQ(folders.config, "/home/chef/.config/korvamel");
    DataFolders one = DataFolders::Resolve("/tmp/table", environment);
    // A named folder is used as it is for both, with no subfolder for the application.
    EXPECT_EQ(one.data, "/tmp/table");
    EXPECT_EQ(one.state, "/tmp/table");
    variables.clear();
    // With neither a named folder nor HOME there is nothing to build a path on.
    EXPECT_THROW(DataFolders::Resolve({}, environment), std::runtime_error);
}

TEST(CrashReporterTest, ErrorsGoToAFileThatNeverOutgrowsItsLimit) {
    server::testing::TempFolder folder;
    engine::Log::SetConsole(false);
    CrashReporter::Start(folder.Path());
    engine::Log::Warning("a warning is not a report");
    engine::Log::Error("the grill went out");
    CrashReporter::Log("scene loaded: Title");
    // The reporter is still running here, so a report must be in the file by the time the call
    // that made it returns.
    std::ifstream in(CrashReporter::FilePath());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("the grill went out\n"), std::string::npos);
    EXPECT_NE(text.find("[scene="), std::string::npos);
    EXPECT_EQ(text.find("a warning"), std::string::npos);

    std::string line(4000, 'x');
    // 400 lines of 4000 characters come to about 1.6 MB.
    for (int i = 0; i < 400; ++i) engine::Log::Error("{}", line);
    CrashReporter::Stop();
    engine::Log::SetConsole(true);
    // The report that crosses the limit may go past it, and 8192 leaves room for one such line
    // with its prefix. file_size throws when a file is missing, so the next check also proves that
    // an older file was set aside.
    EXPECT_LE(std::filesystem::file_size(folder.Path() / "crash.log"), CrashReporter::SizeLimit + 8192);
    EXPECT_LE(std::filesystem::file_size(folder.Path() / "crash.log.1"), CrashReporter::SizeLimit + 8192);
}

}  // namespace
}  // namespace qz
