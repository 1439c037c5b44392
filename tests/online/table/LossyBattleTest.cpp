// A battle's scores over a bad link: a fifth of the datagrams lost and some 200 ms there and back. Every
// eaten piece the host announces reaches the guest once, the game over arrives, and both peers build the
// same result from what they heard.
#include <gtest/gtest.h>

#include "match/GameTimer.h"
#include "online/table/OnlineResult.h"
#include "tests/match/modes/TimerNetwork.h"

namespace qz::engine::net::testing {
namespace {

class LossyBattleTest : public TimerNetworkFixture {
protected:
    // What a peer's battle controller keeps of the announcements: one score a seat.
    struct Board {
        std::array<int, 4> scores{};
        int pieces = 0, gameOvers = 0;
    };
    static void Listen(GameTimer& timer, Board& board) {
        timer.ScoreReceived.Subscribe([&board](int seat, int add, int) {
            board.scores[static_cast<size_t>(seat)] += add;
            ++board.pieces;
        });
        timer.GameOverPhaseEntered.Subscribe([&board] { ++board.gameOvers; });
    }
};

TEST_F(LossyBattleTest, ScoresAndTheGameOverAgreeOverALossySlowLink) {
    TestNetwork& network = Network({.loss = 0.2, .minDelay = 0.08, .maxDelay = 0.12, .seed = 7});
    Peer host = MakePeer(network, "Host"), guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    Object& object = NetworkTemplates::Instantiate(TimerAddress);
    ASSERT_TRUE(host->Server().Spawn(object));
    GameTimer& timer = *object.GetComponent<GameTimer>();
    ASSERT_TRUE(
        RunUntil([&] { return guest.Copy<GameTimer>(timer.GetNetworkObject()->ObjectId()) != nullptr; }));
    GameTimer& copy = *guest.Copy<GameTimer>(timer.GetNetworkObject()->ObjectId());
    Board onHost, onGuest;
    Listen(timer, onHost);
    Listen(copy, onGuest);

    // Two minutes of play: a piece every second and a half, for seat 0 or 1 in turn.
    int expectedPieces = 0;
    for (int frame = 0; frame < 121 * 60 && timer.RemainingTime() > 0; ++frame) {
        timer.UpdateTimer();
        if (frame % 90 == 45) {
            timer.ServerNotifyScore(expectedPieces % 2, 2 + expectedPieces % 5, 2);
            ++expectedPieces;
        }
        Run(1.0 / 60);
    }
    timer.ServerEnterGameOverPhase();
    ASSERT_TRUE(RunUntil([&] { return onGuest.gameOvers == 1 && onGuest.pieces == expectedPieces; }, 20))
        << onGuest.pieces << " of " << expectedPieces << " pieces, " << onGuest.gameOvers << " game overs";
    EXPECT_GT(network.datagramsLost, 0u);
    EXPECT_EQ(onGuest.scores, onHost.scores);
    EXPECT_EQ(onHost.gameOvers, 1);
    const std::vector<std::string> names{"Aki", "Ben"};
    EXPECT_EQ(OnlineResult::BuildRows(onHost.scores, 2, 0, names),
              OnlineResult::BuildRows(onGuest.scores, 2, 0, names));
}

}  // namespace
}  // namespace qz::engine::net::testing
