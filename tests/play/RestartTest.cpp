// Two games one after the other in one process, each started as the program starts it: the second runs
// a start-up of its own, on its own folder, and does not take the first one's for done.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "apps/game/GameSetup.h"
#include "shell/app/SystemManager.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/save/SettingsSaveData.h"
#include "tests/play/GamePlayer.h"
#include "tests/server/TestClock.h"

namespace qz::play {
namespace {

// A game on `folder` to the end of its start-up; the player's name in the save it loaded.
std::string StartAndName(const std::filesystem::path& folder, const std::string& rename) {
    auto player = std::make_unique<GamePlayer>();
    apps::GameOptions options;
    options.dataDir = folder;
    apps::GameServices services(options);
    apps::StartApplication(options, services, nullptr);
    engine::SceneManager::Load(apps::FirstScene());
    EXPECT_FALSE(apps::StartupDone()) << "the start-up counts as done before it has run";
    apps::BeginStartup();
    // The built-in service answers in real time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!apps::StartupDone() && std::chrono::steady_clock::now() < until) {
        player->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(apps::StartupDone()) << "the start-up did not finish";
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) {
        ADD_FAILURE() << "the start-up finished without a manager or a save";
        return {};
    }
    std::string name = system->SaveData->settings->playerName.value_or("");
    system->SaveData->settings->playerName = rename;
    system->StartSave();
    apps::FinishApplication();
    player.reset();  // the game ends before its service does, as in the program
    return name;
}

TEST(RestartTest, EachGameInOneProcessRunsItsOwnStartUpOnItsOwnFolder) {
    server::testing::TempFolder first, second;
    EXPECT_NE(StartAndName(first.Path(), "Ann"), "");
    EXPECT_NE(StartAndName(second.Path(), "Bo"), "");
    // Each folder's save, with the name the game before gave it.
    EXPECT_EQ(StartAndName(first.Path(), "Cy"), "Ann");
    EXPECT_EQ(StartAndName(second.Path(), "Dee"), "Bo");
}

}  // namespace
}  // namespace qz::play
