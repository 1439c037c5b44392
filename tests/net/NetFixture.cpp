#include "tests/net/NetFixture.h"

#include <thread>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace qz::network::testing {

using Clock = std::chrono::steady_clock;

void NetTest::SetUp() {
    engine::FrameLoop::Shutdown();
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::SceneManager::Register("Lobby", [](engine::Scene&) {});
    engine::SceneManager::Register("Battle", [](engine::Scene&) {});
    engine::SceneManager::Load("Lobby");
    engine::FrameLoop::RunFrames(2);
    logId = engine::Log::AddListener(
        [this](engine::LogLevel, std::string_view text) { logs.emplace_back(text); });
}

void NetTest::TearDown() {
    engine::Log::RemoveListener(logId);
    engine::FrameLoop::Shutdown();
    engine::SceneManager::Reset();
}

services::BackendClient::Options NetTest::ServiceOptions() const {
    services::BackendClient::Options options;
    options.port = service->Port();
    options.pin = service->Pin();
    return options;
}

Peer NetTest::MakePeer(const std::string& name, const std::string& deviceId) {
    Peer peer;
    engine::Object& o = engine::Object::Create(name);
    o.KeepAcrossLoads();
    peer.object = &o;
    peer.platform = &o.AddComponent<OnlinePlatformManager>();
    peer.platform->Start({ServiceOptions(), [deviceId] { return deviceId; }});
    peer.transport = &o.AddComponent<Kolvaris>();
    peer.authenticator = &o.AddComponent<QZLibAuthenticator>();
    peer.framework = &o.AddComponent<engine::net::NetworkManager>();
    peer.network = &o.AddComponent<NetworkManager>();
    peer.lobbies = &o.AddComponent<LobbyManager>();
    peer.sessions = &o.AddComponent<SessionManager>();
    return peer;
}

Peer NetTest::LoggedInPeer(const std::string& name) {
    Peer peer = MakePeer(name, fmt::format("{}-device-{:04}", name, nextDevice++));
    EXPECT_TRUE(Await(peer.network->InitializeAsync({name, false, "Korvamel:v3"},
                                                    std::make_shared<AuthProvider_DeviceId>(name))));
    peer.sessions->Initialize(peer.framework);
    Frame();  // the lobby manager registers for notices as it starts
    return peer;
}

void NetTest::Frame() {
    static Clock::time_point last = Clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const Clock::time_point now = Clock::now();
    double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    engine::FrameLoop::RunFrame(std::min(seconds, 0.1));
}

bool NetTest::RunUntil(const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        Frame();
    }
    return true;
}

std::optional<NetworkErrorCode> NetTest::CodeOf(const std::exception_ptr& error, std::string* message) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException& e) {
        if (message) *message = e.what();
        return e.Code();
    } catch (const std::exception& e) {
        if (message) *message = e.what();
    }
    return std::nullopt;
}

bool NetTest::Logged(std::string_view part) const {
    for (const auto& line : logs)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace qz::network::testing
