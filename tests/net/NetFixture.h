// Peers of the online library for tests: each is one persistent object with its own platform, login,
// lobby and session managers, networked-object framework and transport, all talking to one real service
// on a loopback port. Frames follow the wall clock, so that the library's real-time limits mean what
// they say; waits end on a condition or on their limit, never after a fixed pause.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/replication/NetworkManager.h"
#include "net/Kolvaris.h"
#include "net/LobbyManager.h"
#include "net/NetworkManager.h"
#include "net/OnlinePlatform.h"
#include "net/QZLibAuthenticator.h"
#include "net/SessionManager.h"
#include "tests/server/TestService.h"

namespace qz::network::testing {

struct Peer {
    engine::Object* object = nullptr;
    OnlinePlatformManager* platform = nullptr;
    NetworkManager* network = nullptr;
    LobbyManager* lobbies = nullptr;
    SessionManager* sessions = nullptr;
    engine::net::NetworkManager* framework = nullptr;
    Kolvaris* transport = nullptr;
    QZLibAuthenticator* authenticator = nullptr;

    std::string UserId() const { return network->ProductUserId().value_or(""); }
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A peer whose platform logs in with `deviceId` (not yet logged in).
    Peer MakePeer(const std::string& name, const std::string& deviceId);
    // A peer logged in and with its session manager bound.
    Peer LoggedInPeer(const std::string& name);
    services::BackendClient::Options ServiceOptions() const;

    static void Frame();
    static bool RunUntil(const std::function<bool()>& done, double seconds = 15);
    template <typename T>
    static T Await(engine::Task<T> task, double seconds = 30) {
        RunUntil([&] { return task.IsDone(); }, seconds);
        EXPECT_TRUE(task.IsDone()) << "the task never completed";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }
    // The exception a task ended with, or none.
    template <typename T>
    static std::exception_ptr Failure(engine::Task<T> task, double seconds = 30) {
        RunUntil([&] { return task.IsDone(); }, seconds);
        EXPECT_TRUE(task.IsDone()) << "the task never completed";
        try {
            task.Result();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    static std::optional<NetworkErrorCode> CodeOf(const std::exception_ptr& error,
                                                  std::string* message = nullptr);
    bool Logged(std::string_view part) const;

    server::testing::TempFolder folder;
    server::testing::TestClock clock;
    std::unique_ptr<server::testing::TestService> service =
        std::make_unique<server::testing::TestService>(folder.Path() / "data", clock);
    std::vector<std::string> logs;
    int logId = 0;
    int nextDevice = 1;
};

}  // namespace qz::network::testing
