// A headset player joins a friend's table by its room number, typed on the headset title's keypad with
// the scripted controllers alone. The service is the real server program and the host is the real game in
// a process of its own; the headset player is the real game in this one.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "shell/app/SystemManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRTitle.h"

namespace qz::play {
namespace {

using namespace engine;
using xr::Hand;

class HeadsetJoinTest : public ::testing::Test {
protected:
    void TearDown() override { xr::XrSystem::SetDriver(nullptr); }

    void StartServer() {
        server = std::make_unique<ChildProcess>();
        port = StartServiceProgram(*server, folder.Path() / "service");
        ASSERT_NE(port, 0) << server->Seen();
    }

    // Frames at about the wall clock's pace, as the service answers in real time; false after `seconds`.
    static bool RunUntil(GamePlayer& player, const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            player.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        return true;
    }

    // Points the right controller from beside the head at the middle of `object` and pulls the trigger.
    void PressByRay(GamePlayer& player, const Object& object) {
        xr::XrRig* rig = xr::XrRig::Current();
        ASSERT_NE(rig, nullptr);
        const Transform& origin = rig->GetTransform();
        const Vec3 from = rig->head->Position() + origin.Rotation() * Vec3(0.15f, -0.25f, 0.1f);
        Vec3 at(0.0f);
        if (const RectTransform* rect = RectOf(object))
            for (const Vec3& corner : rect->WorldCorners()) at += corner * 0.25f;
        auto& hand = driver->hands[static_cast<size_t>(Hand::Right)];
        hand.pose.position = origin.InverseTransformPoint(from);
        hand.pose.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(at - from);
        player.Step(2);
        hand.trigger = 1;
        player.Step(2);
        hand.trigger = 0;
        player.Step(2);
    }

    server::testing::TempFolder folder;
    std::unique_ptr<ChildProcess> server;
    uint16_t port = 0;
    xr::ScriptedDriver* driver = nullptr;
};

TEST_F(HeadsetJoinTest, TheRoomNumberTypedOnTheKeypadSeatsTheHeadsetPlayerAtThatTable) {
    StartServer();
    // The host opens a free table of its own and says its room number.
    auto host = std::make_unique<ChildProcess>();
    OnlinePeerOptions hostOptions{port, folder.Path() / "eiko", "eiko"};
    host->Fork([hostOptions] {
        OnlinePeer peer(hostOptions);
        return peer.Serve();
    });
    ExpectLine(*host, "^started$");
    host->Send("play free_host");
    ExpectLine(*host, "^ready host$");
    const std::string line = ExpectLine(*host, "^room \\d{5}$");
    ASSERT_GT(line.size(), 5u);
    const std::string room = line.substr(5);

    // The headset player: the real game started in a headset, the scripted one.
    auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
    scripted->renderEyes = false;
    scripted->head.position = {0.0f, 1.2f, 0.0f};
    driver = scripted.get();
    xr::XrSystem::SetDriver(std::move(scripted));
    GamePlayer player;
    apps::GameOptions options;
    options.vr = true;
    options.dataDir = folder.Path() / "headset";
    options.server = fmt::format("127.0.0.1:{}", port);
    options.noAds = true;
    apps::GameServices services(options);
    apps::StartApplication(options, services, nullptr);
    apps::BeginStartup();
    SceneManager::Load("Logo");
    vr::VRTitle* title = nullptr;
    ASSERT_TRUE(RunUntil(
        player,
        [&] {
            title = World::FindFirst<vr::VRTitle>();
            return title && title->IsBuilt();
        },
        60));
    player.RunFor(0.5);

    // Online, then the free table's join: the keypad takes the host's five digits, and OK.
    PressByRay(player, title->OnlineButton()->GetObject());
    vr::VROnlineMenu* online = title->OnlineMenu();
    ASSERT_TRUE(online->GetObject().ActiveInHierarchy());
    PressByRay(player, online->ButtonOf(vr::VROnlineMenu::TextIdFreeMultiClient)->GetObject());
    vr::VRNumericKeypad* keypad = online->Keypad();
    ASSERT_TRUE(keypad->GetObject().ActiveInHierarchy());
    for (char digit : room) PressByRay(player, keypad->Key(std::string(1, digit))->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), room);
    PressByRay(player, keypad->OkButton()->GetObject());
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::FreeMulti_Client);

    // At the host's table, in the second seat; the host lists the headset player beside itself.
    ASSERT_TRUE(RunUntil(
        player,
        [] {
            GameManager* manager = GameManager::Instance();
            return SceneManager::ActiveName() == "GameFree" && manager && manager->IsInitialized() &&
                   GameManager::NetIsClient() && SystemManager::Current()->MySeatIndex() == 1;
        },
        60))
        << "seat " << SystemManager::Current()->MySeatIndex();
    const std::string me = SystemManager::Current()->GetNickName();
    ExpectLine(*host, "^players eiko;" + me + ";$", 30);
    host->Send("quit");
    apps::FinishApplication();
}

}  // namespace
}  // namespace qz::play
