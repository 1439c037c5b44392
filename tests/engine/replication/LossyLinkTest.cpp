/*
 * Repeats replication over a link that loses and reorders datagrams. One test streams reliable
 * calls both ways alongside changing values, the other lets a client join when the objects already
 * exist. Arrival times vary here, so the tests wait for a condition instead of a fixed number of
 * frames.
 */
#include "NetworkFixture.h"

namespace qz::engine::net::testing {
namespace {

// 20% of datagrams lost each way, 80 to 120 ms each way (about 200 ms round trip), so that datagrams
// overtake each other. With this seed the last unreliable datagram of the first test is lost.
constexpr LinkSettings Lossy{.loss = 0.2, .minDelay = 0.08, .maxDelay = 0.12, .seed = 2};

TEST_F(NetworkTest, OverALossyLinkReliableMessagesArriveInOrderAndUnreliableValuesSettleOnTheLast) {
    TestNetwork& network = Network(Lossy);
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    // Owned by the client, because only an owner's `poke` is sent.
    Piece& piece = Spawn(server, a.Id());
    const int id = piece.GetNetworkObject()->ObjectId();
    ASSERT_TRUE(RunUntil([&] { return a.Copy(id) != nullptr; }));
    Piece& copy = *a.Copy(id);

    std::vector<std::string> sent;
    std::vector<int32_t> poked;
    Vec3 last(0);
    // 180 frames are 3 s. Every second frame sends one call each way, which makes 90 per
    // direction.
    for (int frame = 0; frame < 180; ++frame) {
        if (frame % 2 == 0) {
            sent.push_back(std::to_string(frame));
            piece.announce.Send(sent.back());
            poked.push_back(frame);
            copy.poke.Send(frame);
        }
        last = Vec3(frame * 0.01f, 1.0f - frame * 0.005f, 0);
        piece.pointer.Set(last);
        // Integer division: the level steps up every 30 frames and ends at 179 / 30 = 5, the value
        // expected below.
        piece.level.Set(frame / 30);
        FrameLoop::RunFrame(1.0 / 60);
    }
    // Waits on the counts alone; the comparisons that follow check order and content.
    ASSERT_TRUE(RunUntil(
        [&] { return copy.announcements.size() == sent.size() && piece.pokeLog.size() == poked.size(); },
        20));
    EXPECT_EQ(copy.announcements, sent);
    EXPECT_EQ(piece.pokeLog, poked);
    // Nothing sets the pointer any more, so when its last datagram is lost the copy can only get
    // there if the value is sent again.
    EXPECT_TRUE(RunUntil([&] { return copy.pointer.Get() == last; }, 5));
    EXPECT_EQ(copy.level.Get(), 5);
    // The link really was lossy.
    EXPECT_GT(network.datagramsLost, network.datagramsSent / 8);
    EXPECT_TRUE(a->Client().Started());
}

TEST_F(NetworkTest, OverALossyLinkALateJoinerStillGetsEveryObjectWithItsValues) {
    TestNetwork& network = Network(Lossy);
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    ASSERT_TRUE(server->Server().StartConnection());
    std::vector<Piece*> pieces;
    for (int i = 0; i < 12; ++i) {
        pieces.push_back(&Spawn(server));
        // Each object gets its own numbers, such as level 7 and sides {70} for i = 7, so values
        // that land on the wrong object are noticed.
        pieces.back()->level.Set(i);
        pieces.back()->sides.Add(i * 10);
    }
    Connect(server, {&a});
    for (Piece* p : pieces) {
        int id = p->GetNetworkObject()->ObjectId();
        ASSERT_TRUE(RunUntil([&] { return a.Copy(id) != nullptr; }));
        // Checked as soon as the copy can be found, with no further wait: the values must come
        // with the object.
        EXPECT_EQ(a.Copy(id)->level.Get(), p->level.Get());
        EXPECT_EQ(a.Copy(id)->sides.Items(), p->sides.Items());
    }
}

}  // namespace
}  // namespace qz::engine::net::testing
