/*
 * Builds the world that the backend tests run in and tears it down again. The constructor starts a
 * real service, points the client at it, loads an empty scene and adds the manager, while the test
 * account stands in for the application. Time moves only as a test runs frames, so answers are
 * awaited through RunFramesUntil.
 */
#include "tests/backend/BackendFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "backend/PlayfabManagerEx.h"
#include "backend/WorldMeatCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "services/protocol/CertificatePin.h"

namespace qz::testing {

// The condition is tested before the clock, so one that already holds returns true without running
// a frame, even with no time allowed.
bool RunFramesUntil(const std::function<bool()>& done, double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::FrameLoop::RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

// English also serves any language code not listed here.
std::string TestAccount::GetTextOrFallback(int, std::string_view jpn, std::string_view eng,
                                           std::string_view chs, std::string_view cht) const {
    if (language == "ja") return std::string(jpn);
    if (language == "zh-Hans") return std::string(chs);
    if (language == "zh-Hant") return std::string(cht);
    return std::string(eng);
}

engine::Task<> TestAccount::ResyncAfterFailureAsync(engine::CancellationToken) {
    ++resyncs;
    // Clearing the flag lets the next call go ahead, as a successful resync would.
    needsResync = false;
    co_return;
}

services::BackendClient::Options BackendWorld::ClientOptions(server::testing::TestService& service) {
    services::BackendClient::Options options;
    options.port = service.Port();
    options.pin = service.Pin();
    return options;
}

services::BackendClient::Options BackendWorld::Unreachable() {
    // A port that was free a moment ago: bound, then closed.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    services::BackendClient::Options options;
    options.port = ntohs(address.sin_port);
    // One second keeps a test of the failure path short.
    options.timeoutMs = 1000;
    return options;
}

BackendWorld::BackendWorld() {
    // Clears the frame loop and clock left by an earlier test before anything new is built.
    engine::FrameLoop::Shutdown();
    engine::Time::Reset();
    engine::Log::SetConsole(false);
    service = std::make_unique<server::testing::TestService>();
    PlayfabManager::Configure(ClientOptions(*service));
    engine::SceneManager::Register("BackendTest", [](engine::Scene&) {});
    engine::SceneManager::Load("BackendTest");
    engine::FrameLoop::RunFrame(1.0 / 60);
    engine::Object& holder = engine::Object::Create("Backend");
    holder.SetTag("GameController");
    manager = &holder.AddComponent<PlayfabManager>();
    IPlayerAccount::SetCurrent(&account);
    PlayfabManagerEx::ResetForTests();
    WorldMeatCounter::ResetForTests();
}

BackendWorld::~BackendWorld() {
    // The account and the service are members, destroyed after this body, so the global pointer is
    // dropped and the frame loop stopped while both still exist.
    IPlayerAccount::SetCurrent(nullptr);
    engine::FrameLoop::Shutdown();
    PlayfabManager::ClearInstance();
    engine::Log::SetConsole(true);
}

}  // namespace qz::testing
