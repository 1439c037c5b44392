// Players in processes of their own, against the service's own program: each peer is a forked copy of
// this test that starts the game's network objects, plays a script and reports what it sees, one line
// at a time. The test waits for those lines, never for a fixed time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "net/LobbyManager.h"
#include "net/NetworkManager.h"
#include "net/NetworkSetup.h"
#include "net/OnlinePlatform.h"
#include "net/QZLibAuthenticator.h"
#include "net/SessionManager.h"
#include "tests/server/ChildProcess.h"
#include "tests/server/TestClock.h"
#include "tests/server/TestService.h"

namespace qz::network {
namespace {

using Clock = std::chrono::steady_clock;
using server::testing::ChildProcess;
using server::testing::ExpectLine;
using server::testing::Say;
using server::testing::StartServiceProgram;
constexpr const char* Bucket = "Korvamel:v3";

// ---- What a peer process runs ----

struct PeerRun {
    uint16_t port = 0;
    std::string device;
    std::string knownServers;
};

void Frame() {
    static Clock::time_point last = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    engine::FrameLoop::RunFrame(std::min(seconds, 0.1));
}

template <typename T>
T Run(engine::Task<T> task, double seconds = 60) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!task.IsDone() && Clock::now() < until) Frame();
    if (!task.IsDone()) throw std::runtime_error("a task did not complete");
    return task.Result();
}

void RunWhile(const std::function<bool()>& going, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (going() && Clock::now() < until) Frame();
}

// Brings up the game's network objects and logs in.
bool StartPeer(const PeerRun& run) {
    engine::Log::SetConsole(false);
    engine::FrameLoop::Shutdown();
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::SceneManager::Register("GameFree", [](engine::Scene&) {});
    engine::SceneManager::Load("GameFree");
    engine::FrameLoop::RunFrames(1);
    services::BackendClient::Options service;
    service.port = run.port;
    service.knownServers = run.knownServers;
    OnlinePlatform::Configure({service, [device = run.device] { return device; }});
    CreateNetworkObjects();
    const bool in = Run(LoginWithDeviceAsync(run.device, Bucket));
    Say(in ? "login " + *NetworkManager::Instance()->ProductUserId() : "login failed");
    return in;
}

ConnectionToken Token(const std::optional<std::string>& room) {
    return ConnectionToken{"0", "3", room, std::nullopt, 0};
}

// Makes a table and hosts it until the process ends.
bool HostTable(std::optional<std::string> room, int seats) {
    LobbyCreateOptions options;
    options.BucketId = Bucket;
    options.MaxMembers = seats;
    options.Password = room;
    options.Attributes = {{"Q", room ? "false" : "true"}, {"S", "3"}, {"O", "true"}, {"M", "0"}};
    Run(LobbyManager::Instance()->CreateLobbyAsync(options));
    SessionManager& sessions = *SessionManager::Instance();
    if (!Run(sessions.StartHostAsync(Token(room), seats))) return false;
    sessions.SetRemoteAdmissionOpen(true);
    Say("hosting");
    return true;
}

int HostScript(const PeerRun& run, std::optional<std::string> room, int seats) {
    if (!StartPeer(run) || !HostTable(room, seats)) return 1;
    SessionManager& sessions = *SessionManager::Instance();
    auto admitted = sessions.Authenticator()->OnAuthenticationResult().Scoped(
        [](engine::net::ConnectionPtr c, bool passed) {
            if (passed && !c->IsHostClient()) Say(fmt::format("guest {}", c->ClientId()));
        });
    auto ended = sessions.OnSessionEnded().Scoped([](const SessionEndInfo&) { Say("ended"); });
    auto left = sessions.NetworkFrameworkManager()->Server().remoteConnectionState.Scoped(
        [](engine::net::ConnectionPtr c, engine::net::RemoteConnectionState state) {
            if (state == engine::net::RemoteConnectionState::Stopped)
                Say(fmt::format("left {}", c->ClientId()));
        });
    RunWhile([&] { return true; }, 120);
    return 0;
}

int GuestScript(const PeerRun& run, std::optional<std::string> room, bool hostAfterwards) {
    if (!StartPeer(run)) return 1;
    LobbyManager& lobbies = *LobbyManager::Instance();
    SessionManager& sessions = *SessionManager::Instance();
    LobbyInfoPtr lobby;
    try {
        if (room) {
            lobby = Run(lobbies.JoinByPasswordAsync(*room, Bucket, {{"S", "3"}, {"O", "true"}, {"M", "0"}}));
        } else {
            LobbySearchOptions search;
            search.BucketId = Bucket;
            search.AttributeFilters = {{"Q", "true"}, {"S", "3"}, {"O", "true"}, {"M", "0"}};
            lobby = Run(lobbies.JoinRandomLobbyAsync(search));
        }
    } catch (const NetworkException& e) {
        Say(fmt::format("nolobby {}", int(e.Code())));
        return 0;
    }
    std::optional<ConnectionRejectReason> reason;
    auto rejected = sessions.OnRejected().Scoped([&](ConnectionRejectReason r) { reason = r; });
    if (!Run(sessions.StartClientAsync(*lobby->OwnerPuid, Token(room)))) {
        Say(fmt::format("refused {}", reason ? ToString(*reason) : "none"));
        return 0;
    }
    Say(fmt::format("joined {}", sessions.NetworkFrameworkManager()->Client().Connection()->ClientId()));
    bool lost = false;
    auto disconnected = sessions.OnDisconnected().Scoped([&] { lost = true; });
    RunWhile([&] { return !lost; }, 90);
    if (!lost) return 1;
    Say("disconnected");
    if (!hostAfterwards) return 0;
    // The same process plays on once the service is back: it logs in again and hosts.
    NetworkManager& network = *NetworkManager::Instance();
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!network.IsLoggedIn() && Clock::now() < until) {
        if (!Run(LoginWithDeviceAsync(run.device, Bucket))) RunWhile([] { return true; }, 1);
    }
    if (!network.IsLoggedIn()) return 1;
    if (!HostTable(std::nullopt, 2)) return 1;
    Say("rehosted");
    return 0;
}

class ProcessTest : public ::testing::Test {
protected:
    void StartServer(uint16_t at = 0) {
        server::testing::WritePriceTable(folder.Path() / "assets");
        server = std::make_unique<ChildProcess>();
        port = StartServiceProgram(*server, folder.Path() / "service", at,
                                   {"--assets", (folder.Path() / "assets").string()});
        ASSERT_NE(port, 0) << server->Seen();
    }
    PeerRun Peer(const std::string& name) {
        return {port, name + "-device", (folder.Path() / (name + ".known")).string()};
    }
    std::unique_ptr<ChildProcess> Spawn(const std::function<int()>& script) {
        auto process = std::make_unique<ChildProcess>();
        process->Fork(script);
        return process;
    }
    server::testing::TempFolder folder;
    std::unique_ptr<ChildProcess> server;
    uint16_t port = 0;
};

TEST_F(ProcessTest, GuestsFindATableByItsNumberAndAreToldWhenItsHostIsKilled) {
    StartServer();
    auto host = Spawn([run = Peer("host")] { return HostScript(run, "24680", 4); });
    ExpectLine(*host, "^hosting$");
    std::vector<std::unique_ptr<ChildProcess>> guests;
    std::string lastId;
    for (int i = 0; i < 3; ++i) {
        guests.push_back(
            Spawn([run = Peer(fmt::format("guest{}", i))] { return GuestScript(run, "24680", false); }));
        const std::string joined = guests.back()->Expect("^joined \\d+$", 40);
        ASSERT_FALSE(joined.empty()) << guests.back()->Seen();
        lastId = joined.substr(7);
        ExpectLine(*host, "^guest " + lastId + "$");
    }
    // The table is full for a fifth player, and a wrong number finds no table.
    auto fifth = Spawn([run = Peer("fifth")] { return GuestScript(run, "24680", false); });
    ExpectLine(*fifth, "^nolobby 10$");
    auto wrong = Spawn([run = Peer("wrong")] { return GuestScript(run, "13579", false); });
    ExpectLine(*wrong, "^nolobby 10$");

    // A guest that is killed leaves the host's table; then the host is killed and its guests are told.
    guests.back()->Kill();
    guests.pop_back();
    ExpectLine(*host, "^left " + lastId + "$", 40);
    host->Kill();
    for (auto& guest : guests) ExpectLine(*guest, "^disconnected$", 40);
}

TEST_F(ProcessTest, AQuickMatchSurvivesARestartOfTheService) {
    StartServer();
    auto host = Spawn([run = Peer("quickhost")] { return HostScript(run, std::nullopt, 2); });
    ExpectLine(*host, "^hosting$");
    auto guest = Spawn([run = Peer("quickguest")] { return GuestScript(run, std::nullopt, true); });
    ExpectLine(*guest, "^joined \\d+$");
    ExpectLine(*host, "^guest \\d+$");

    const uint16_t was = port;
    server->Kill();
    StartServer(was);
    ExpectLine(*guest, "^disconnected$", 40);
    ExpectLine(*host, "^ended$", 40);
    ExpectLine(*guest, "^rehosted$", 60);
}

}  // namespace
}  // namespace qz::network
