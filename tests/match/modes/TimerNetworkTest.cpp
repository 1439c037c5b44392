// The match timer between a host and a guest: the host counts, the guest's gauge follows, each eaten
// piece reaches every peer once, a seat outside the table's four is never sent, and the game over is
// told to every client.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "match/GameTimer.h"
#include "tests/match/modes/TimerNetwork.h"

namespace qz::engine::net::testing {
namespace {

class TimerNetworkTest : public TimerNetworkFixture {
protected:
    struct Heard {
        std::vector<std::array<int, 3>> scores;
        int gameOvers = 0;
    };
    static void Listen(GameTimer& timer, Heard& heard) {
        timer.ScoreReceived.Subscribe(
            [&heard](int id, int add, int grade) { heard.scores.push_back({id, add, grade}); });
        timer.GameOverPhaseEntered.Subscribe([&heard] { ++heard.gameOvers; });
    }
};

TEST_F(TimerNetworkTest, TheHostCountsScoresReachEveryPeerAndTheGameOverIsToldOnce) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    Object& object = NetworkTemplates::Instantiate(TimerAddress);
    ASSERT_TRUE(host->Server().Spawn(object));
    GameTimer& timer = *object.GetComponent<GameTimer>();
    const int id = timer.GetNetworkObject()->ObjectId();
    Run(0.2);
    GameTimer* copy = guest.Copy<GameTimer>(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->RemainingTime(), 120.0f);
    EXPECT_EQ(copy->GetObject().Parent()->Tag(), "game_timer");

    // Half a minute of the host's counting shows on the guest's gauge.
    for (int i = 0; i < 30 * 60; ++i) {
        timer.UpdateTimer();
        Run(1.0 / 60);
    }
    Run(0.2);
    EXPECT_NEAR(copy->RemainingTime(), 90.0f, 0.1f);
    Image* gauge = copy->GetObject().Child(0).GetComponent<Image>();
    EXPECT_NEAR(gauge->fillAmount, 0.75f, 0.01f);

    Heard onHost, onGuest;
    Listen(timer, onHost);
    Listen(*copy, onGuest);
    timer.ServerNotifyScore(1, 100, 3);
    timer.ServerNotifyScore(-1, 50, 2);  // no seat: never sent
    timer.ServerNotifyScore(4, 50, 2);
    Run(0.2);
    const std::vector<std::array<int, 3>> expected{{1, 100, 3}};
    EXPECT_EQ(onHost.scores, expected);
    EXPECT_EQ(onGuest.scores, expected);

    timer.ServerEnterGameOverPhase();
    timer.ServerEnterGameOverPhase();
    Run(0.2);
    EXPECT_TRUE(copy->IsGameOverPhase());
    EXPECT_EQ(onHost.gameOvers, 1);
    EXPECT_EQ(onGuest.gameOvers, 1);
}

}  // namespace
}  // namespace qz::engine::net::testing
