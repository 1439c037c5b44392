/*
 * Checks what servers, hosts and clients see of spawned objects: start values, changes, ownership,
 * calls, references, large messages and shutdown. The usual course is to connect the peers, spawn
 * a piece on the server, run some frames so that it travels, and compare it with the copy that a
 * client finds under the same object id. Original and copies share one process, so mind which one
 * a variable refers to: writes belong on the original. Where the normal calls would refuse to send
 * something, raw bytes are injected as if a client had sent them.
 */
#include "NetworkFixture.h"

namespace qz::engine::net::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(NetworkTest, ASpawnCarriesItsStartValuesToEveryClientAndLateJoinersGetTheCurrentOnes) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A"), b = MakePeer(network, "B");
    Connect(server, {&a});
    // Must be set before the spawn, since OnStartServer reads it then. SetUp puts it back to 0 for
    // the next test.
    Piece::startLevel = 2;
    Piece& piece = Spawn(server, a.Id());
    piece.label.Set("lit");  // after the start: travels as a change
    const int id = piece.GetNetworkObject()->ObjectId();
    Run(0.2);

    Piece* copy = a.Copy(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &piece);
    EXPECT_EQ(copy->level.Get(), 2);
    EXPECT_EQ(copy->label.Get(), "lit");
    EXPECT_EQ(copy->clientStarts, 1);
    EXPECT_TRUE(copy->IsOwner());
    EXPECT_FALSE(copy->IsServer());
    // The handler is subscribed only in OnStartClient, yet it hears the start value: the copy
    // begins at 0 and reports 2 as a change afterwards.
    EXPECT_EQ(copy->journal, Strings{"level 0->2 client"});

    piece.level.Set(3);
    piece.sides.Add(7);
    Run(0.2);
    // The sides entry reads operation, index, value: the operation's enum value 0 for Add, index
    // 0, item 7.
    EXPECT_EQ(copy->journal, (Strings{"level 0->2 client", "level 2->3 client", "sides 0 0 7"}));

    Connect(server, {&b});
    Piece* late = b.Copy(id);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->level.Get(), 3);
    EXPECT_EQ(late->sides.Items(), std::vector<int32_t>{7});
    EXPECT_FALSE(late->IsOwner());

    // The owner leaves: what it owned goes everywhere.
    Ref<Piece> original(piece);
    // Do not touch `piece` after this: the server destroys it along with its owner's connection.
    // The Ref turns false instead of dangling, and the stop is counted in a static because the
    // piece itself is gone.
    a->Client().StopConnection();
    Run(0.2);
    EXPECT_EQ(server->FindObject(id), nullptr);
    EXPECT_EQ(b.Copy(id), nullptr);
    EXPECT_FALSE(original);
    EXPECT_EQ(Piece::serverStops, 1);
}

TEST_F(NetworkTest, TheHostHearsBothSidesOfAChangeAndAnEqualValueNotifiesNobody) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Connect(host, {}, true);
    Piece& piece = Spawn(host, HostClientId);
    Run(0.2);
    EXPECT_TRUE(piece.IsHost());
    EXPECT_TRUE(piece.IsOwner());
    EXPECT_EQ(piece.clientStarts, 1);

    piece.level.Set(4);
    // The server side is notified inside Set, before any frame has run. The client side of the
    // same object follows once frames run.
    EXPECT_EQ(piece.journal, Strings{"level 0->4 server"});
    Run(0.2);
    EXPECT_EQ(piece.journal, (Strings{"level 0->4 server", "level 0->4 client"}));
    piece.level.Set(4);
    Run(0.2);
    EXPECT_EQ(piece.journal.size(), 2u);

    // A call to observers reaches the host's own client too.
    piece.announce.Send(std::string("ready"));
    Run(0.2);
    EXPECT_EQ(piece.announcements, Strings{"ready"});
}

TEST_F(NetworkTest, AChangeIsNeverMergedWithTheNextAndAWholeUpdateIsInBeforeItsHandlersRun) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Piece& piece = Spawn(server);
    Run(0.2);
    Piece* copy = a.Copy(piece.GetNetworkObject()->ObjectId());
    ASSERT_NE(copy, nullptr);

    // Picked up and put down within one tick.
    piece.level.Set(1);
    piece.label.Set("held");
    piece.level.Set(2);
    piece.label.Set("down");
    Run(0.2);
    EXPECT_EQ(copy->journal, (Strings{"level 0->1 client", "level 1->2 client"}));
    // The label is written after the level each time, yet the handler for level 1 already reads
    // "held", and not "down". The four writes take effect as two groups, {1, "held"} and {2,
    // "down"}, each applied in full before its handlers run.
    EXPECT_EQ(copy->labelAtLevelChange, (Strings{"held", "down"}));
    EXPECT_EQ(copy->level.Get(), 2);

    // A value that asks for only its latest state gets just that.
    copy->journal.clear();
    // `clock` is declared with latestOnly, so 1 and 2 are skipped, whereas `level` above reported
    // both of its steps.
    piece.clock.Set(1);
    piece.clock.Set(2);
    piece.clock.Set(3);
    Run(0.2);
    EXPECT_EQ(copy->journal, Strings{"clock 3"});
}

TEST_F(NetworkTest, OnlyTheServerWritesAndOnlyTheOwnerCalls) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A"), b = MakePeer(network, "B");
    Connect(server, {&a, &b});
    Piece& piece = Spawn(server, a.Id());
    const int id = piece.GetNetworkObject()->ObjectId();
    Run(0.2);
    Piece *mine = a.Copy(id), *theirs = b.Copy(id);
    ASSERT_TRUE(mine && theirs);

    // On a client's copy Set returns false and leaves the value alone; it does not throw.
    EXPECT_FALSE(mine->level.Set(9));
    EXPECT_EQ(mine->level.Get(), 0);
    mine->poke.Send(2);
    theirs->poke.Send(5);  // not the owner: not even sent
    EXPECT_TRUE(Warned("does not own"));
    Run(0.2);
    EXPECT_EQ(piece.pokes, 2);
    // The client passes only the number. The sender argument is filled in on the server from the
    // connection that the call came in on.
    EXPECT_EQ(piece.lastSender, a.Id());

    // A forged call from the other client reaches the server and is dropped there.
    warnings.clear();
    // The warnings were cleared just above, so the one expected below must come from the server.
    // The argument is 100: had the call run, `pokes` would be 102 instead of 2.
    Writer call;
    call.WriteByte(10);  // a call
    call.WriteInt32(id);
    call.WriteByte(0);
    call.WriteByte(0);
    call.WriteInt32(100);
    Writer segment;
    segment.WriteByte(1);
    segment.WritePacked(call.Length());
    segment.WriteRaw(call.Data());
    network.InjectToServer(b.Id(), Channel::Reliable, segment.Take());
    Run(0.2);
    EXPECT_EQ(piece.pokes, 2);
    EXPECT_TRUE(Warned("does not own"));
    // A call without ownership is dropped but costs the sender nothing more, unlike the malformed
    // packets of the next test.
    EXPECT_TRUE(b->Client().Started());

    piece.whisper.Send(8);
    piece.announce.Send(std::string("all"));
    Run(0.2);
    EXPECT_EQ(mine->whispers, std::vector<int32_t>{8});
    EXPECT_TRUE(theirs->whispers.empty());
    EXPECT_EQ(mine->announcements, Strings{"all"});
    EXPECT_EQ(theirs->announcements, Strings{"all"});
}

TEST_F(NetworkTest, AMalformedPacketDisconnectsThatPeerAndNobodyElse) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A"), b = MakePeer(network, "B");
    Connect(server, {&a, &b});
    Piece& piece = Spawn(server);
    const int id = piece.GetNetworkObject()->ObjectId();
    Run(0.2);
    const int bad = b.Id();

    // The first byte is the segment kind. In the second entry, kind 1 announces 5 bytes and only
    // one follows. In the last, the announced length of 3 is right, so the segment itself is sound
    // and reading fails inside the call.
    const std::vector<std::vector<uint8_t>> garbage = {
        {0x07},                                // no such segment
        {0x01, 0x05, 0x03},                    // a message longer than the segment
        {0x01, 0x02, 0x03, 0x01},              // a broadcast without its key
        {0x02, 0xFF, 0xFF, 0x7F, 0x00, 0x01},  // a split message far above the limit
        {0x01, 0x03, 0x0A, 0xFE, 0xFF},        // a call cut short
    };
    for (const auto& bytes : garbage) {
        // Each packet needs a new client, because the server drops the one it came from. The
        // server and the first two clients stay up throughout.
        Peer victim = MakePeer(network, "Victim");
        Connect(server, {&victim});
        const int vid = victim.Id();
        network.InjectToServer(vid, Channel::Reliable, bytes);
        Run(0.2);
        EXPECT_EQ(server->Server().FindClient(vid), nullptr) << int(bytes[0]);
        EXPECT_FALSE(victim->Client().Started());
    }
    network.InjectToServer(bad, Channel::Unreliable, {0x02, 0x04, 0x00, 1, 2, 3, 4});  // split, unreliable
    Run(0.2);
    EXPECT_EQ(server->Server().FindClient(bad), nullptr);
    ASSERT_NE(server->Server().FindClient(a.Id()), nullptr);
    // After six dropped peers the server must still replicate to the one that behaved.
    piece.level.Set(5);
    Run(0.2);
    ASSERT_NE(a.Copy(id), nullptr);
    EXPECT_EQ(a.Copy(id)->level.Get(), 5);
}

TEST_F(NetworkTest, AReferenceResolvesToEachPeersCopyAndReadsAbsentOnceItsObjectHasGone) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Piece& holder = Spawn(server);
    Run(0.2);
    Piece& meat = Spawn(server);
    // Set in the same step as the spawn, so the client gets the reference together with a new
    // object and must still resolve it.
    holder.held.Set(NetworkObjectRef(meat.GetNetworkObject()));
    Run(0.2);
    Piece* copy = a.Copy(holder.GetNetworkObject()->ObjectId());
    Piece* meatCopy = a.Copy(meat.GetNetworkObject()->ObjectId());
    ASSERT_TRUE(copy && meatCopy);
    // The server's own object is in this process too, so the comparison makes sure that the
    // reference leads to the client's copy.
    EXPECT_EQ(copy->held.Get().Get(), meatCopy->GetNetworkObject());

    meat.GetNetworkObject()->Despawn();
    Run(0.2);
    // Nobody wrote to `held`: the reference reads as absent on both sides because its object has
    // gone.
    EXPECT_FALSE(copy->held.Get());
    EXPECT_FALSE(holder.held.Get());
}

TEST_F(NetworkTest, LargeMessagesAreSplitAndJoinedUpToTheirLimit) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Piece& piece = Spawn(server);
    Run(0.2);
    std::string big(20000, 'x');
    // One odd character in the middle shows whether the parts were joined in the right order; with
    // 'x' alone, swapped parts would look the same.
    big[12345] = 'y';
    piece.announce.Send(big);
    // A short message sent right behind the large one must not overtake it.
    piece.announce.Send(std::string("after"));
    Run(0.3);
    Piece* copy = a.Copy(piece.GetNetworkObject()->ObjectId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->announcements, (Strings{big, "after"}));
    // Above the size limit Send throws to its caller.
    EXPECT_THROW(piece.announce.Send(std::string(70000, 'z')), std::length_error);
}

TEST_F(NetworkTest, WhenTheServerStopsEveryClientLosesItsCopiesButKeepsItsConnectionReadable) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), a = MakePeer(network, "A");
    Connect(host, {&a}, true);
    // Held through a Ref because stopping the server destroys the piece, and the test asks about
    // it afterwards.
    Ref<Piece> piece(Spawn(host, a.Id()));
    Run(0.2);
    ASSERT_EQ(a->Client().Objects().size(), 1u);
    ConnectionPtr own = a->Client().Connection();
    std::vector<LocalConnectionState> states;
    // Subscribed only now, so the states from starting up are not in the list. No frame runs
    // between the stop and the check, so both states are raised within StopConnection.
    host->Server().connectionState.Subscribe([&](LocalConnectionState s) { states.push_back(s); });

    ASSERT_TRUE(host->Server().StopConnection());
    EXPECT_EQ(states, (std::vector<LocalConnectionState>{LocalConnectionState::Stopping,
                                                         LocalConnectionState::Stopped}));
    // The remote client learns of the stop over the network, which takes frames; the host's own
    // client is checked after that.
    ASSERT_TRUE(RunUntil([&] { return !a->Client().Started(); }));
    EXPECT_TRUE(a->Client().Objects().empty());
    EXPECT_FALSE(host->Client().Started());
    EXPECT_FALSE(piece);
    EXPECT_FALSE(own->IsActive());
    EXPECT_GE(own->ClientId(), 1);  // still readable after the end
}

TEST_F(NetworkTest, TheTickRateStaysWithinItsRange) {
    TimeManager time;
    EXPECT_EQ(time.TickRate(), 30);
    // The range is 1 to 240 with both ends allowed: 0 and 241 throw, while 240 and 1 are accepted
    // below.
    EXPECT_THROW(time.SetTickRate(0), std::out_of_range);
    EXPECT_THROW(time.SetTickRate(241), std::out_of_range);
    time.SetTickRate(240);
    time.SetTickRate(1);
    EXPECT_EQ(time.TickRate(), 1);
}

}  // namespace
}  // namespace qz::engine::net::testing
