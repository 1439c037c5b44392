// A joiner's two searches against the real service: each tries again at its own pace while no table is
// found, and gives up with "no lobby" after its last attempt.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "online/table/OnlineJoiner.h"
#include "tests/net/NetFixture.h"

namespace qz {
namespace {

using namespace std::chrono;
using network::NetworkErrorCode;

class JoinSearchTest : public network::testing::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        listener = engine::Log::AddListener([this](engine::LogLevel, std::string_view line) {
            if (line.find("lobby not found; retry") != std::string_view::npos)
                retries.push_back({std::string(line), steady_clock::now()});
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener);
        NetTest::TearDown();
    }
    // The retry lines in order, and whether each came at least `gap` seconds after the one before.
    void ExpectRetries(const std::string& tag, int attempts, double gap) {
        ASSERT_EQ(retries.size(), static_cast<size_t>(attempts - 1));
        for (int i = 0; i + 1 < attempts; ++i) {
            EXPECT_NE(
                retries[i].first.find(fmt::format("[{}] lobby not found; retry {}/{}", tag, i + 2, attempts)),
                std::string::npos)
                << retries[i].first;
            if (i > 0)
                EXPECT_GE(duration<double>(retries[i].second - retries[i - 1].second).count(), gap * 0.9)
                    << i;
        }
        retries.clear();
    }
    std::vector<std::pair<std::string, steady_clock::time_point>> retries;
    int listener = 0;
};

TEST_F(JoinSearchTest, EachSearchTriesAgainAtItsPaceAndThenFindsNoTable) {
    LoggedInPeer("Guest");
    auto& joiner = engine::Object::Create("Joiner").AddComponent<OnlineJoiner>();
    network::ConnectionToken token;
    token.GameMode = "0";

    const auto byNumber = steady_clock::now();
    EXPECT_EQ(CodeOf(Failure(joiner.JoinPasswordLobbyWithRetryAsync("54321", token, {}), 60)),
              NetworkErrorCode::NoLobbyFound);
    ExpectRetries("PasswordMatch", OnlineJoiner::MaxPasswordLobbySearchAttempts, 1.0);
    EXPECT_GE(duration<double>(steady_clock::now() - byNumber).count(), 4 * 0.9);

    EXPECT_EQ(CodeOf(Failure(joiner.JoinQuickLobbyWithRetryAsync(token, {}), 60)),
              NetworkErrorCode::NoLobbyFound);
    ExpectRetries("QuickMatch", OnlineJoiner::MaxQuickLobbySearchAttempts, 0.5);
}

}  // namespace
}  // namespace qz
