/*
 * Drives engine-side online clients against a real service over loopback: device logins over
 * HTTPS, then lobbies and relayed sockets over ENet. A login yields a ticket, the ticket admits
 * one client, and from then on requests are tasks while news from others arrives as notices.
 * Nothing moves unless frames run, so a test never blocks on a task but pumps frames until it is
 * done or a real-time limit passes. Raw ENet peers stand in where a proper client would be too
 * well behaved.
 */
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "services/BackendClient.h"
#include "services/OnlineClient.h"
#include "tests/server/TestService.h"

namespace qz::server {
namespace {

using services::BackendClient;
using services::LobbyDetails;
using services::MemberStatus;
using services::OnlineClient;
using services::OnlineResult;
using testing::TestService;

// Engine time moves by a fixed step whatever the real time was, then the tasks that wait for a
// frame are resumed. The short sleep leaves the processor to other threads between frames.
void Frame() {
    engine::Time::AdvanceFrame(0.001);
    engine::TaskScheduler::RunFrameWaits();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

template <typename T>
T Await(const engine::Task<T>& task) {
    // The limit is taken from the steady clock, not engine time, which advances by its own fixed
    // step per frame.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!task.IsDone() && std::chrono::steady_clock::now() < deadline) Frame();
    EXPECT_TRUE(task.IsDone()) << "the request never completed";
    return task.Result();
}

bool RunUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    // With the default limit this gives up after three seconds; tests that sit out a service
    // time-out pass a longer one.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) Frame();
    // Asks once more after the loop, so a condition met by the very last frame still counts. The
    // condition is therefore called at least twice and must bear repeating.
    return done();
}

class OnlineTest : public ::testing::Test {
protected:
    // Declared before the HTTPS client, whose initializer reads its port and pin; the reverse
    // order would read an object not yet built. It is also destroyed after that client.
    TestService service;
    BackendClient https{[&] {
        BackendClient::Options options;
        options.port = service.Port();
        options.pin = service.Pin();
        return options;
    }()};

    // The whole road of a first login, which ends in a ticket.
    std::string Ticket(const std::string& device) {
        // A new device takes three logins: NotFound leads to registering the device, InvalidUser
        // to making the user, and the third returns the ticket. A known device skips both branches
        // and logs in once.
        auto login = Await(https.OnlineLogin(device));
        if (login && login.value->result == int(OnlineResult::NotFound)) {
            Await(https.CreateOnlineDevice(device));
            login = Await(https.OnlineLogin(device));
        }
        // The token that makes the user comes only with this answer, so the device must be
        // registered and logged in again first.
        if (login && login.value->result == int(OnlineResult::InvalidUser)) {
            Await(https.CreateOnlineUser(login.value->continuanceToken));
            login = Await(https.OnlineLogin(device));
        }
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(login && login.value->result == 0);
        return login ? login.value->ticket : "";
    }

    // Returns a client already admitted by the service. Each call fetches its own ticket, since a
    // ticket cannot be used twice; the same device string would give the same user again.
    std::unique_ptr<OnlineClient> Connected(const std::string& device) {
        auto client =
            std::make_unique<OnlineClient>(OnlineClient::Options{"127.0.0.1", service.Port(), 5000});
        EXPECT_EQ(Await(client->Connect(Ticket(device))), OnlineResult::Success);
        return client;
    }
};

// Walks the steps that Ticket hides, one by one, to check the result of each and what happens when
// a step is repeated or made up.
TEST_F(OnlineTest, AFirstLoginRegistersTheDeviceThenMakesTheUser) {
    const std::string device = "online-device-0001";
    auto first = Await(https.OnlineLogin(device));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value->result, int(OnlineResult::NotFound));
    EXPECT_EQ(*Await(https.CreateOnlineDevice(device)).value, int(OnlineResult::Success));
    EXPECT_EQ(*Await(https.CreateOnlineDevice(device)).value, int(OnlineResult::DuplicateNotAllowed));
    auto second = Await(https.OnlineLogin(device));
    EXPECT_EQ(second.value->result, int(OnlineResult::InvalidUser));
    // A made-up token is refused without spoiling the real one, which still works on the next
    // line.
    EXPECT_EQ(*Await(https.CreateOnlineUser("forged-token")).value, int(OnlineResult::InvalidUser));
    EXPECT_EQ(*Await(https.CreateOnlineUser(second.value->continuanceToken)).value,
              int(OnlineResult::Success));
    // The token is spent by its first use, so the same call that just succeeded now gets
    // InvalidUser.
    EXPECT_EQ(*Await(https.CreateOnlineUser(second.value->continuanceToken)).value,
              int(OnlineResult::InvalidUser));
    auto third = Await(https.OnlineLogin(device));
    EXPECT_EQ(third.value->result, int(OnlineResult::Success));
    EXPECT_EQ(third.value->userId.size(), 16u);
    EXPECT_FALSE(third.value->ticket.empty());

    // A ticket admits once; a used or made-up one is refused and the service goes on.
    OnlineClient client({"127.0.0.1", service.Port(), 5000});
    EXPECT_EQ(Await(client.Connect(third.value->ticket)), OnlineResult::Success);
    EXPECT_EQ(client.UserId(), third.value->userId);
    OnlineClient again({"127.0.0.1", service.Port(), 5000});
    EXPECT_EQ(Await(again.Connect(third.value->ticket)), OnlineResult::InvalidUser);
    EXPECT_FALSE(again.IsConnected());
    OnlineClient forged({"127.0.0.1", service.Port(), 5000});
    EXPECT_EQ(Await(forged.Connect(std::string(64, '0'))), OnlineResult::InvalidUser);
    // The first client still gets answers after two refusals, so a bad ticket harms only the
    // connection that brought it.
    EXPECT_TRUE(Await(client.Search("Korvamel:v3", {}, 20)));
}

// Follows one lobby from creation through search, join, refused and allowed writes, kick and
// close, with a host, a guest and a third player who comes too late.
TEST_F(OnlineTest, LobbiesAreFoundJoinedAndWrittenOnlyByTheirOwner) {
    auto host = Connected("host-device-00001");
    auto guest = Connected("guest-device-0001");
    auto late = Connected("late-device-00001");
    std::vector<std::tuple<std::string, std::string, MemberStatus>> hostSaw, guestSaw;
    int guestUpdates = 0;
    host->notices.memberStatus = [&](auto lobby, auto user, auto status) {
        hostSaw.emplace_back(lobby, user, status);
    };
    guest->notices.memberStatus = [&](auto lobby, auto user, auto status) {
        guestSaw.emplace_back(lobby, user, status);
    };
    // Counts updates only; the attributes themselves are read from the answers to requests.
    guest->notices.lobbyUpdated = [&](auto) { ++guestUpdates; };

    const std::string hash(64, 'A');
    // The limit of 2 includes the owner, so the guest fills the lobby and the third player is
    // turned away with LobbyTooManyPlayers.
    auto created = Await(host->CreateLobby(
        "Korvamel:v3", 2, true, {{"Q", "false"}, {"S", "3"}, {"O", "true"}, {"M", "0"}, {"PASSWORD", hash}}));
    ASSERT_TRUE(created) << created.message;
    const LobbyDetails& lobby = created.value;
    EXPECT_EQ(lobby.owner, host->UserId());
    EXPECT_EQ(lobby.members, std::vector<std::string>{host->UserId()});
    // The password hash is never handed back in the attributes, yet the search below can still
    // filter by it: the service compares it without showing it.
    EXPECT_FALSE(lobby.attributes.contains("PASSWORD"));

    auto byRoom =
        Await(guest->Search("Korvamel:v3", {{"S", "3"}, {"O", "true"}, {"M", "0"}, {"PASSWORD", hash}}, 20));
    ASSERT_TRUE(byRoom);
    ASSERT_EQ(byRoom.value.size(), 1u);
    EXPECT_EQ(byRoom.value[0].lobbyId, lobby.lobbyId);
    // A filter that matches nothing is a successful search with an empty list, not an error.
    auto wrongRoom = Await(guest->Search("Korvamel:v3", {{"PASSWORD", std::string(64, 'B')}}, 20));
    EXPECT_TRUE(wrongRoom);
    EXPECT_TRUE(wrongRoom.value.empty());
    EXPECT_TRUE(Await(guest->Search("another-bucket", {}, 20)).value.empty());

    auto joined = Await(guest->Join(lobby.lobbyId));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined.value.members, (std::vector<std::string>{host->UserId(), guest->UserId()}));
    EXPECT_EQ(Await(late->Join(lobby.lobbyId)).result, OnlineResult::LobbyTooManyPlayers);
    EXPECT_EQ(Await(late->Join("no-such-lobby")).result, OnlineResult::NotFound);
    // A notice is separate from the answer to the guest's own join, so it may still be on its way
    // and has to be waited for.
    ASSERT_TRUE(RunUntil([&] { return !hostSaw.empty(); }));
    EXPECT_EQ(hostSaw[0], std::make_tuple(lobby.lobbyId, guest->UserId(), MemberStatus::Joined));

    // Only the owner writes or kicks; a refused write changes nothing.
    EXPECT_EQ(Await(guest->SetAttributes(lobby.lobbyId, {{"O", "false"}})).result, OnlineResult::InvalidUser);
    EXPECT_EQ(Await(guest->Kick(lobby.lobbyId, host->UserId())).result, OnlineResult::InvalidUser);
    EXPECT_EQ(Await(guest->Details(lobby.lobbyId)).value.attributes.at("O"), "true");
    auto written = Await(host->SetAttributes(lobby.lobbyId, {{"O", "false"}, {"N", R"(["Host","Guest"])"}}));
    ASSERT_TRUE(written);
    EXPECT_EQ(written.value.attributes.at("O"), "false");  // current when the write completes
    EXPECT_EQ(written.value.attributes.at("N"), R"(["Host","Guest"])");
    // The one update expected is for the owner's write, although the guest's refused write came
    // before it.
    ASSERT_TRUE(RunUntil([&] { return guestUpdates == 1; }));

    EXPECT_TRUE(Await(host->Kick(lobby.lobbyId, guest->UserId())));
    ASSERT_TRUE(RunUntil([&] { return !guestSaw.empty(); }));
    EXPECT_EQ(guestSaw.back(), std::make_tuple(lobby.lobbyId, guest->UserId(), MemberStatus::Kicked));
    // A kick is no ban: the same player may join again at once.
    ASSERT_TRUE(Await(guest->Join(lobby.lobbyId)));
    EXPECT_TRUE(Await(host->Leave(lobby.lobbyId)));
    // Looks at the last status instead of waiting for a first entry, because the Kicked entry is
    // already there. That entry also makes back() valid on the first check.
    ASSERT_TRUE(RunUntil([&] { return std::get<2>(guestSaw.back()) == MemberStatus::Closed; }));
    EXPECT_TRUE(Await(guest->Search("Korvamel:v3", {}, 20)).value.empty());
    EXPECT_EQ(Await(guest->Details(lobby.lobbyId)).result, OnlineResult::NotFound);

    // A lobby whose owner goes away closes too.
    auto second = Await(host->CreateLobby("Korvamel:v3", 4, true, {}));
    ASSERT_TRUE(Await(guest->Join(second.value.lobbyId)));
    // Forgets the Closed of the first lobby, which would otherwise end the wait below at once and
    // prove nothing about the second.
    guestSaw.clear();
    host->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return !guestSaw.empty(); }));
    EXPECT_EQ(std::get<2>(guestSaw.back()), MemberStatus::Closed);
}

// A connection opens only when both sides have accepted it. The first accept reaches the other
// side as a request, the second establishes the pair, and a close by either is told to both.
TEST_F(OnlineTest, SocketsRelayWithTheTrueSenderAndCloseOnBothSidesAfterTheData) {
    auto a = Connected("socket-device-aaaa");
    auto b = Connected("socket-device-bbbb");
    auto c = Connected("socket-device-cccc");
    std::vector<std::string> bRequests, closedOnA, closedOnB;
    size_t queuedWhenClosed = 0;
    b->notices.connectionRequest = [&](auto socket, auto peer) { bRequests.push_back(socket + "/" + peer); };
    a->notices.closed = [&](auto socket, auto peer) { closedOnA.push_back(socket + "/" + peer); };
    b->notices.closed = [&](auto socket, auto peer) {
        closedOnB.push_back(socket + "/" + peer);
        // Taken inside the notice itself, so packets that came after the close could not be
        // mistaken for ones that came before it.
        queuedWhenClosed = b->QueuedPackets();
    };

    ASSERT_TRUE(Await(a->AcceptConnection("Kolvaris", b->UserId())));
    ASSERT_TRUE(RunUntil([&] { return !bRequests.empty(); }));
    EXPECT_EQ(bRequests[0], "Kolvaris/" + a->UserId());
    EXPECT_FALSE(a->IsEstablished("Kolvaris", b->UserId()));
    std::vector<uint8_t> early = {9};
    // A send before the other side accepts is refused, not held back for later; the 50 packets
    // counted below do not include it.
    EXPECT_EQ(a->Send("Kolvaris", b->UserId(), 0, early), OnlineResult::NoConnection);

    ASSERT_TRUE(Await(b->AcceptConnection("Kolvaris", a->UserId())));
    // Each client learns of the connection by its own message, so one may know before the other
    // and both are asked.
    ASSERT_TRUE(RunUntil([&] {
        return a->IsEstablished("Kolvaris", b->UserId()) && b->IsEstablished("Kolvaris", a->UserId());
    }));

    // Every payload is filled with its own number, so reading the first byte of each later shows
    // that none is lost, doubled or out of order. The 50 packets make 58,500 bytes, enough to be
    // still under way when the close is asked for.
    for (uint8_t i = 0; i < 50; ++i) {
        std::vector<uint8_t> payload(1170, i);
        ASSERT_EQ(a->Send("Kolvaris", b->UserId(), 0, payload), OnlineResult::Success);
    }
    // One byte over the largest payload: 1170 was accepted above, 1171 is refused.
    std::vector<uint8_t> tooBig(1171, 1);
    EXPECT_EQ(a->Send("Kolvaris", b->UserId(), 0, tooBig), OnlineResult::InvalidParameters);
    // Someone without a socket to b cannot reach it.
    EXPECT_EQ(c->Send("Kolvaris", b->UserId(), 0, early), OnlineResult::NoConnection);
    ASSERT_TRUE(Await(a->CloseConnection("Kolvaris", b->UserId())));
    ASSERT_TRUE(RunUntil([&] { return !closedOnA.empty() && !closedOnB.empty(); }));
    EXPECT_EQ(closedOnB[0], "Kolvaris/" + a->UserId());
    EXPECT_EQ(queuedWhenClosed, 50u);  // the reliable data arrived before the close

    // Packets queued before the close stay readable after it.
    for (uint8_t i = 0; i < 50; ++i) {
        auto packet = b->Receive();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->sender, a->UserId());
        EXPECT_EQ(packet->socket, "Kolvaris");
        EXPECT_EQ(packet->channel, 0);
        ASSERT_EQ(packet->bytes.size(), 1170u);
        EXPECT_EQ(packet->bytes[0], i);
    }
    EXPECT_FALSE(b->Receive());
    EXPECT_EQ(a->Send("Kolvaris", b->UserId(), 0, early), OnlineResult::NoConnection);

    // Closing the whole socket ends the established connections and the ones only asked for.
    ASSERT_TRUE(Await(a->AcceptConnection("Kolvaris", b->UserId())));
    ASSERT_TRUE(Await(b->AcceptConnection("Kolvaris", a->UserId())));
    ASSERT_TRUE(Await(a->AcceptConnection("Kolvaris", c->UserId())));
    ASSERT_TRUE(RunUntil([&] { return b->IsEstablished("Kolvaris", a->UserId()); }));
    // Drops the entry left by the earlier close; with it, the count of 2 could be reached after
    // only one new notice.
    closedOnA.clear();
    ASSERT_TRUE(Await(a->CloseAllConnections("Kolvaris")));
    // Two notices: one for b, whose connection was established, and one for c, who was asked but
    // never accepted.
    ASSERT_TRUE(RunUntil([&] { return closedOnA.size() == 2; }));
    EXPECT_FALSE(a->IsEstablished("Kolvaris", b->UserId()));
    ASSERT_TRUE(Await(c->AcceptConnection("Kolvaris", a->UserId())));  // asks anew; nothing is left open
    // Whatever the service told c about that request arrives before the answer to c's next request.
    ASSERT_TRUE(Await(c->Search("Korvamel:v3", {}, 20)));
    EXPECT_FALSE(c->IsEstablished("Kolvaris", a->UserId()));
}

// A raw ENet peer that speaks outside the protocol, or not at all.
struct RawPeer {
    // No address means a host that only connects out, with room for one peer and two channels. It
    // is made before the constructor body, which needs it.
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = nullptr;
    bool connected = false, dropped = false;

    explicit RawPeer(uint16_t port) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        // Only starts the handshake; connected turns true once Service or Next has handled the
        // event.
        peer = enet_host_connect(host, &address, 2, 0);
    }
    // Destroying the host sends no disconnect, so the other end is not told that this peer is
    // gone.
    ~RawPeer() { enet_host_destroy(host); }
    void Service() {
        ENetEvent event;
        // A zero wait never blocks, and the loop empties the queue of events. Messages are thrown
        // away here, so an answer meant for Next is lost if Service runs after the request was
        // sent.
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    // The next message the service sends, read as the control JSON it should be.
    nlohmann::json Next(std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
        auto until = std::chrono::steady_clock::now() + limit;
        ENetEvent event;
        while (std::chrono::steady_clock::now() < until) {
            // Waits at most 10 ms at a time so that the limit is checked often. No frames run
            // meanwhile, so engine time stands still.
            if (enet_host_service(host, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Leaves out the first byte, the letter that precedes the JSON, as in the messages
                // sent below. The text is copied before the packet is destroyed.
                std::string text(reinterpret_cast<const char*>(event.packet->data) + 1,
                                 event.packet->dataLength - 1);
                enet_packet_destroy(event.packet);
                return nlohmann::json::parse(text, nullptr, false);
            }
        }
        return {};
    }
    void Send(std::string_view bytes) {
        // ENet copies the bytes, so a temporary may be passed, and the explicit length lets zero
        // bytes through.
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
};

// Sets up one working connection first, then misbehaves around it in four ways, and at the end
// checks that the connection still carries data.
TEST_F(OnlineTest, GarbageForgedDataAndSilentPeersAreDroppedWhileOthersAreServed) {
    auto a = Connected("steady-device-aaaa");
    auto b = Connected("steady-device-bbbb");
    ASSERT_TRUE(Await(a->AcceptConnection("Kolvaris", b->UserId())));
    ASSERT_TRUE(Await(b->AcceptConnection("Kolvaris", a->UserId())));
    ASSERT_TRUE(RunUntil([&] { return b->IsEstablished("Kolvaris", a->UserId()); }));

    // Random datagrams at the port.
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(service.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 1 to 1394 in steps of 7: i = 0 gives 1, i = 1 gives 8, i = 199 gives
        // 1394. The bytes are computed, so every run sends the same noise.
        std::string noise(size_t(1 + i * 7 % 1400), '\0');
        for (size_t k = 0; k < noise.size(); ++k) noise[k] = char((k * 2654435761u + i) >> 13);
        sendto(udp, noise.data(), noise.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    close(udp);

    // An admitted-looking data packet from a peer without a ticket, and a peer that sends nonsense.
    RawPeer forger(service.Port()), babbler(service.Port()), silent(service.Port());
    ASSERT_TRUE(RunUntil([&] {
        forger.Service(), babbler.Service(), silent.Service();
        return forger.connected && babbler.connected && silent.connected;
    }));
    // Starts from a std::string because adding a char to a bare literal would move the pointer
    // instead. The 8 is the length of the socket name, and the user id likewise has its length in
    // front.
    std::string forged =
        std::string("D") + char(0) + char(8) + "Kolvaris" + char(b->UserId().size()) + b->UserId() + "x";
    forger.Send(forged);
    babbler.Send("J{not json");
    ASSERT_TRUE(RunUntil([&] {
        forger.Service(), babbler.Service();
        return forger.dropped && babbler.dropped;
    }));
    // Checked only after the forger was dropped, when its packet has already been dealt with.
    EXPECT_EQ(b->QueuedPackets(), 0u);

    std::vector<uint8_t> hello = {1, 2, 3};
    ASSERT_EQ(a->Send("Kolvaris", b->UserId(), 1, hello), OnlineResult::Success);
    ASSERT_TRUE(RunUntil([&] { return b->QueuedPackets() == 1; }));
    EXPECT_EQ(b->Receive()->bytes, hello);

    // The silent one goes after the hello time-out; the others stay.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Servicing the peer keeps ENet's own acknowledgements going, so the link is alive and
            // the peer is silent only in the protocol.
            silent.Service();
            return silent.dropped;
        },
        std::chrono::milliseconds(20000)));
    EXPECT_TRUE(a->IsConnected());
    EXPECT_TRUE(Await(a->Search("Korvamel:v3", {}, 20)));
}

// Unlike a Disconnect, the owner here simply stops. That takes a raw peer, which sends nothing,
// not even acknowledgements, once the test no longer services it.
TEST_F(OnlineTest, ALobbyClosesWhenItsOwnerFallsSilent) {
    auto guest = Connected("patient-device-01");
    std::vector<MemberStatus> seen;
    guest->notices.memberStatus = [&](auto, auto, auto status) { seen.push_back(status); };

    RawPeer owner(service.Port());
    std::string ticket = Ticket("vanishing-device1");
    // Service is used only until the connection stands; after the hello every answer is read with
    // Next, since Service would discard it.
    ASSERT_TRUE(RunUntil([&] {
        owner.Service();
        return owner.connected;
    }));
    owner.Send("J" + nlohmann::json{{"t", "hello"}, {"ticket", ticket}}.dump());
    // The default of -1 makes an answer without a result fail the check.
    ASSERT_EQ(owner.Next().value("result", -1), 0);
    owner.Send(R"(J{"t": "createLobby", "id": 1, "bucket": "Korvamel:v3", "maxMembers": 4})");
    nlohmann::json created = owner.Next();
    ASSERT_EQ(created.value("result", -1), 0) << created.dump();
    std::string lobbyId = created["lobby"]["lobbyId"];
    // The owner acknowledges what it has read, and from now on its machine says nothing at all.
    enet_host_flush(owner.host);
    auto silentSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(Await(guest->Join(lobbyId)));

    // Ten seconds of silence close the lobby; a busy machine may be late, but never by the link's own
    // much longer time-out.
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }, std::chrono::milliseconds(25000)));
    EXPECT_EQ(seen.back(), MemberStatus::Closed);
    auto silence = std::chrono::steady_clock::now() - silentSince;
    // Half a second of slack below ten, as the test's clock and the service's count need not start
    // at the same instant.
    EXPECT_GE(silence, std::chrono::milliseconds(9500));
    EXPECT_LE(silence, std::chrono::milliseconds(20000));
    EXPECT_EQ(Await(guest->Details(lobbyId)).result, OnlineResult::NotFound);
}

}  // namespace
}  // namespace qz::server
