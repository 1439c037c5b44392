// A shared free table of a headset player and a flat player, either hosting: the service program and both
// players are real processes. Each diner eats at the cup of its own seat, the headset player at the mouth
// as well, and neither draws its own chair, in which it sits.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/play/PeerProcesses.h"

namespace qz::play {
namespace {

using HeadsetFreeTableTest = PeerProcesses;

// A piece taken from a dish is in the tool from the first frame that the taking peer shows it on, not
// where the dish stands, which may be far from where it is served: the distance the peer reports.
constexpr float HeldNearTheTip = 0.05f;  // m

float ShownFromTheTip(const std::string& took) {
    const auto at = took.find("shown at most ");
    return at == std::string::npos ? INFINITY : std::stof(took.substr(at + 14));
}

// The other peer, watching since before the take, saw the piece in the headset player's hand from the
// take to the grate, once the hand's pose had come: where the drag holds it, along the shared view a few
// cm off the tool's tip, and not at the dish that the hand is shown reaching for before the take.
void ExpectHeldInTheHand(ChildProcess& other) {
    other.Send("held");
    const std::string held = ExpectLine(other, "^held ");
    float farthest = INFINITY;
    int still = 0;
    ASSERT_EQ(std::sscanf(held.c_str(), "held %f still=%d", &farthest, &still), 2) << held;
    EXPECT_GT(still, 0) << held;
    EXPECT_LE(farthest, 0.10f) << held;
}

}  // namespace

TEST_F(HeadsetFreeTableTest, TheHeadsetHostEatsAtItsMouthAndSitsInAChairItDoesNotSee) {
    auto host = Player("vera", true, 3.0f);
    host->Send("play free_host");
    ExpectLine(*host, "^ready host$");
    const std::string room = Room(*host);
    auto guest = Player("ines", false, 3.0f);
    guest->Send("play free_client " + room);
    ExpectLine(*guest, "^ready guest$");
    ExpectLine(*host, "^status 2/4");
    host->Send("seat");
    ExpectLine(*host, "^seat ");
    // The overview peek is the flat guest's alone: Tab, which switches hands in the simulator, opens
    // nothing on the headset, and the hands go on driving the player's cursor.
    host->Send("peekable");
    EXPECT_EQ(ExpectLine(*host, "^peekable"), "peekable controllers=0 fixed=0 open=0 driven=1");

    // The headset player brings a grilled piece to its mouth: it is eaten at seat 0's own area, and the
    // flat guest sees that player's hand come up to the face.
    guest->Send("watch");
    ExpectLine(*guest, "^watching$");
    host->Send("eat");
    const std::string took = ExpectLine(*host, "^took from the ");
    EXPECT_LE(ShownFromTheTip(took), HeldNearTheTip) << took;
    ExpectLine(*host, "^laid at ");
    ExpectHeldInTheHand(*guest);
    ExpectLine(*host, "^eaten area=1 ");
    ExpectLine(*host, "^ate$");
    ExpectLine(*guest, "^reaction seat=0 eats$");
    // The flat guest eats at its own seat's cup too.
    guest->Send("eat");
    ExpectLine(*guest, "^eaten area=2 ");
    ExpectLine(*guest, "^ate$");

    // Each hides only its own chair, where it sits; the other diner's stays in view (no one sits in the
    // empty ones, which are not drawn).
    host->Send("chairs");
    EXPECT_EQ(ExpectLine(*host, "^chairs"), "chairs 0=0 1=1 2=0 3=0");
    guest->Send("chairs");
    EXPECT_EQ(ExpectLine(*guest, "^chairs"), "chairs 0=1 1=0 2=0 3=0");
}

// A headset guest at the free table, where the host's dishes stand far from its seat, takes a piece from
// a dish served within its reach and clear of its own cup, which came up only as it sat down; grills it,
// turns it over by the wrist and eats it at its mouth: both peers see it eaten at that seat's own area.
// The flat host eats at its own cup.
TEST_F(HeadsetFreeTableTest, TheHeadsetGuestTakesFromAServedDishGrillsTurnsAndEatsAtItsMouth) {
    auto host = Player("milo", false, 3.0f);
    host->Send("play free_host");
    ExpectLine(*host, "^ready host$");
    const std::string room = Room(*host);
    auto guest = Player("vera", true, 3.0f);
    guest->Send("play free_client " + room);
    ExpectLine(*guest, "^ready guest$");
    ExpectLine(*host, "^status 2/4");
    guest->Send("seat");
    const std::string seat = ExpectLine(*guest, "^seat ");
    EXPECT_EQ(seat.rfind("seat 1 ", 0), 0u) << seat;
    // The dishes are served beside the seat's own cup, not on it.
    guest->Send("served");
    EXPECT_EQ(ExpectLine(*guest, "^served"), "served clear");

    host->Send("watch");
    ExpectLine(*host, "^watching$");
    guest->Send("eat turned");
    const std::string took = ExpectLine(*guest, "^took from the served dish", 60);
    ASSERT_FALSE(took.empty());
    EXPECT_LE(ShownFromTheTip(took), HeldNearTheTip) << took;
    ASSERT_FALSE(ExpectLine(*guest, "^laid at ", 30).empty());
    ExpectHeldInTheHand(*host);
    ASSERT_FALSE(ExpectLine(*guest, "^turned side=1$", 60).empty());
    ExpectLine(*guest, "^eaten area=2 ", 30);
    ExpectLine(*guest, "^ate$");
    ExpectLine(*host, "^reaction seat=1 eats$");
    ExpectLine(*host, "^eaten area=2 ");

    host->Send("eat");
    ExpectLine(*host, "^eaten area=1 ");
    ExpectLine(*host, "^ate$");

    for (auto* peer : {guest.get(), host.get()}) {
        peer->Send("quit");
        EXPECT_EQ(peer->Wait(30), 0) << peer->Seen();
    }
}

}  // namespace qz::play
