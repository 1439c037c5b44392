#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "net/ServerPeer.h"
#include "tests/net/NetFixture.h"

namespace qz::network::testing {
namespace {

using engine::net::Channel;
using engine::net::ConnectionPtr;
using engine::net::LocalConnectionState;

// A message of the game's own, to see what the transport carries.
struct Note {
    int32_t Value = 0;
    std::string Text;
};
void NetWrite(engine::net::Writer& w, const Note& n) {
    w.WriteInt32(n.Value);
    w.WriteString(std::string_view(n.Text));
}
Note NetRead(engine::net::Reader& r, std::type_identity<Note>) {
    Note n;
    n.Value = r.ReadInt32();
    n.Text = r.ReadStringOrEmpty();
    return n;
}

ConnectionToken Token(std::optional<std::string> password = "12345", std::string version = "3") {
    return ConnectionToken{"0", version, std::move(password), std::nullopt, 0};
}

class SessionTest : public NetTest {
protected:
    // A host with an open table of `maxClients`.
    void Host(Peer& host, int maxClients = 4) {
        ASSERT_TRUE(Await(host.sessions->StartHostAsync(Token(), maxClients)));
        host.sessions->SetRemoteAdmissionOpen(true);
    }
    // Starts a client and remembers the reason of a refusal.
    engine::Task<bool> Join(Peer& guest, const Peer& host, ConnectionToken token = Token()) {
        reasons.emplace_back();
        auto* slot = &reasons.back();
        subscriptions.push_back(
            guest.sessions->OnRejected().Scoped([slot](ConnectionRejectReason r) { *slot = r; }));
        return guest.sessions->StartClientAsync(host.UserId(), token);
    }
    std::deque<std::optional<ConnectionRejectReason>> reasons;
    std::vector<engine::Subscription> subscriptions;
};

TEST_F(SessionTest, AHostAdmitsItsOwnClientWhileClosedAndGuestsOnceOpen) {
    Peer host = LoggedInPeer("Host"), guest = LoggedInPeer("Guest");
    ASSERT_TRUE(Await(host.sessions->StartHostAsync(Token(), 4)));
    EXPECT_EQ(host.sessions->State().Value(), SessionState::Host);
    ConnectionPtr own = host.sessions->LocalServerConnection();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->ClientId(), engine::net::HostClientId);
    EXPECT_TRUE(own->IsAuthenticated());
    EXPECT_FALSE(host.sessions->RemoteAdmissionOpen());
    EXPECT_EQ(host.transport->GetMaximumClients(), 4);
    Await(host.sessions->WaitUntilConnectionReadyAsync(own, "", true));

    // Closed: a guest is told so and nothing is left running.
    EXPECT_FALSE(Await(Join(guest, host)));
    EXPECT_EQ(reasons.back(), ConnectionRejectReason::SessionNotAccepting);
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::None);
    EXPECT_EQ(guest.transport->GetConnectionState(false), LocalConnectionState::Stopped);

    host.sessions->SetRemoteAdmissionOpen(true);
    EXPECT_TRUE(Await(Join(guest, host)));
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::Client);
    const ConnectionPtr& mine = guest.framework->Client().Connection();
    Await(guest.sessions->WaitUntilConnectionReadyAsync(mine, "", false));
    EXPECT_GT(mine->ClientId(), 0);
    EXPECT_NE(mine->ClientId(), engine::net::HostClientId);
    ConnectionPtr seen = host.framework->Server().FindClient(mine->ClientId());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsAuthenticated());
    EXPECT_EQ(seen->Address(), guest.UserId());
}

TEST_F(SessionTest, ATokenThatDoesNotFitGetsTheFirstFailedCheck) {
    Peer host = LoggedInPeer("Host");
    Host(host, 3);  // the host's own client and two guests
    struct Case {
        const char* name;
        ConnectionToken token;
        std::optional<ConnectionRejectReason> reason;  // none: admitted
    };
    const std::vector<Case> cases = {
        {"other version and mode", ConnectionToken{"1", "2", "12345", std::nullopt, 0},
         ConnectionRejectReason::VersionMismatch},
        {"other mode", ConnectionToken{"1", "3", "12345", std::nullopt, 0},
         ConnectionRejectReason::GameModeMismatch},
        {"wrong room number", Token("54321"), ConnectionRejectReason::PasswordMismatch},
        {"no room number", Token(std::nullopt), ConnectionRejectReason::PasswordMismatch},
        {"a forged proof", ConnectionToken{"0", "3", "12345", "0123456789abcdef0123456789abcdef", 0},
         std::nullopt},
        {"fits", Token(), std::nullopt},
        {"one too many", Token(), ConnectionRejectReason::ServerFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer guest = LoggedInPeer("Guest");
        EXPECT_EQ(Await(Join(guest, host, c.token)), !c.reason);
        EXPECT_EQ(reasons.back(), c.reason);
    }
}

TEST_F(SessionTest, MessagesTravelBothWaysInOrderAndAllAtOnce) {
    Peer host = LoggedInPeer("Host"), one = LoggedInPeer("One"), two = LoggedInPeer("Two");
    Host(host);
    // Two guests ask at the same moment: each gets a place of its own.
    auto a = Join(one, host);
    auto b = Join(two, host);
    EXPECT_TRUE(Await(a));
    EXPECT_TRUE(Await(b));
    const int idOne = one.framework->Client().Connection()->ClientId();
    const int idTwo = two.framework->Client().Connection()->ClientId();
    EXPECT_NE(idOne, idTwo);

    std::vector<int32_t> atOne, atHostsOwn;
    std::vector<std::pair<int, int32_t>> atHost;
    auto s1 = one.framework->Client().RegisterBroadcast<Note>(
        [&](const Note& n, Channel) { atOne.push_back(n.Value); });
    auto s2 = host.framework->Client().RegisterBroadcast<Note>(
        [&](const Note& n, Channel) { atHostsOwn.push_back(n.Value); });
    auto s3 = host.framework->Server().RegisterBroadcast<Note>(
        [&](const ConnectionPtr& from, const Note& n, Channel) {
            atHost.emplace_back(from->ClientId(), n.Value);
        });
    const std::string big(3000, 'x');  // split over several packets by the framework
    for (int32_t i = 0; i < 60; ++i) host.framework->Server().Broadcast(Note{i, i == 30 ? big : ""});
    one.framework->Client().Broadcast(Note{100, ""});
    host.framework->Client().Broadcast(Note{200, ""});
    ASSERT_TRUE(
        RunUntil([&] { return atOne.size() == 60 && atHostsOwn.size() == 60 && atHost.size() == 2; }));
    for (int32_t i = 0; i < 60; ++i) EXPECT_EQ(atOne[size_t(i)], i);
    EXPECT_EQ(atHostsOwn, atOne);
    std::sort(atHost.begin(), atHost.end());
    EXPECT_EQ(atHost[0], std::make_pair(idOne, 100));
    EXPECT_EQ(atHost[1], std::make_pair(int(engine::net::HostClientId), 200));
}

TEST_F(SessionTest, EverySessionEndIsReportedOnceWithItsReason) {
    Peer host = LoggedInPeer("Host"), leaver = LoggedInPeer("Leaver"), stayer = LoggedInPeer("Stayer");
    Host(host);
    ASSERT_TRUE(Await(Join(leaver, host)));
    ASSERT_TRUE(Await(Join(stayer, host)));
    std::vector<std::pair<SessionEndReason, bool>> leaverEnds, stayerEnds, hostEnds;
    int stayerDisconnects = 0;
    auto record = [](auto& list) {
        return [&list](const SessionEndInfo& info) { list.emplace_back(info.Reason, info.WasHost); };
    };
    auto a = leaver.sessions->OnSessionEnded().Scoped(record(leaverEnds));
    auto b = stayer.sessions->OnSessionEnded().Scoped(record(stayerEnds));
    auto c = host.sessions->OnSessionEnded().Scoped(record(hostEnds));
    auto d = stayer.sessions->OnDisconnected().Scoped([&] { ++stayerDisconnects; });
    const int leaverId = leaver.framework->Client().Connection()->ClientId();

    Await(leaver.sessions->StopAsync());
    Await(leaver.sessions->StopAsync());
    EXPECT_EQ(leaverEnds,
              (std::vector<std::pair<SessionEndReason, bool>>{{SessionEndReason::StoppedByLocal, false}}));
    ASSERT_TRUE(RunUntil([&] { return !host.framework->Server().FindClient(leaverId); }));

    Await(host.sessions->StopAsync());
    EXPECT_EQ(hostEnds,
              (std::vector<std::pair<SessionEndReason, bool>>{{SessionEndReason::StoppedByLocal, true}}));
    ASSERT_TRUE(RunUntil([&] { return stayerDisconnects == 1; }));
    EXPECT_EQ(stayerEnds,
              (std::vector<std::pair<SessionEndReason, bool>>{{SessionEndReason::Disconnected, false}}));
    EXPECT_EQ(stayer.sessions->State().Value(), SessionState::None);

    // The same peers can play again.
    Host(host);
    EXPECT_TRUE(Await(Join(stayer, host)));
}

TEST_F(SessionTest, ARequestThatNeverOpensGivesItsPlaceBack) {
    Peer host = LoggedInPeer("Host"), stranger = LoggedInPeer("Stranger");
    Host(host);
    // The stranger asks for a link and takes the question back before the host's answer arrives.
    services::OnlineClient& online = stranger.platform->Platform()->Online();
    online.AcceptConnection("Kolvaris", host.UserId()).Forget();
    online.CloseConnection("Kolvaris", host.UserId()).Forget();
    ASSERT_TRUE(RunUntil([&] { return Logged("[ServerPeer.OnPeerConnectionClosed] Closed connection"); }));
    EXPECT_TRUE(host.transport->Server().Clients().empty());
    EXPECT_EQ(host.framework->Server().Clients().size(), 1u) << "only the host's own client";
}

TEST_F(SessionTest, AHostThatGoesAwayEndsItsGuestsSessions) {
    Peer guest = LoggedInPeer("Guest");
    {
        Peer host = LoggedInPeer("Host");
        Host(host);
        ASSERT_TRUE(Await(Join(guest, host)));
        host.object->Destroy();  // the whole peer, its link to the service too
    }
    int disconnects = 0;
    auto watch = guest.sessions->OnDisconnected().Scoped([&] { ++disconnects; });
    ASSERT_TRUE(RunUntil([&] { return disconnects == 1; }, 30));
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::None);
}

TEST_F(SessionTest, TheHostMovesEveryoneToAScene) {
    Peer host = LoggedInPeer("Host"), guest = LoggedInPeer("Guest");
    Host(host);
    ASSERT_TRUE(Await(Join(guest, host)));
    std::string message;
    EXPECT_EQ(CodeOf(Failure(guest.sessions->LoadGlobalSceneAsync("Battle")), &message),
              NetworkErrorCode::Unknown);
    EXPECT_EQ(message, "LoadGlobalSceneAsync must be called by the host.");

    Await(host.sessions->LoadGlobalSceneAsync("Battle"));
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Battle");
    const int id = guest.framework->Client().Connection()->ClientId();
    Await(host.sessions->WaitUntilConnectionReadyAsync(host.framework->Server().FindClient(id), "Battle",
                                                       true));
    Await(guest.sessions->WaitUntilConnectionReadyAsync(guest.framework->Client().Connection(), "Battle",
                                                        false));
}

TEST_F(SessionTest, OneCallAfterASessionStopsItLeavesTheLobbyAndGoesOffline) {
    Peer host = LoggedInPeer("Host"), guest = LoggedInPeer("Guest");
    // Given its own id the start is a host's, without a client limit; given another's, a client's.
    ASSERT_TRUE(Await(host.sessions->StartClientOrHostAsync(host.UserId(), Token())));
    EXPECT_EQ(host.sessions->State().Value(), SessionState::Host);
    EXPECT_EQ(host.transport->GetMaximumClients(), SessionManager::DefaultMaxClients);
    host.sessions->SetRemoteAdmissionOpen(true);
    ASSERT_TRUE(Await(guest.sessions->StartClientOrHostAsync(host.UserId(), Token())));
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::Client);
    LobbyCreateOptions table;
    table.BucketId = "Korvamel:v3";
    ASSERT_TRUE(Await(host.lobbies->CreateLobbyAsync(table)));

    Await(guest.sessions->CleanupAfterSessionEndAsync());
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::None);
    // Kept out of it, the lobby stays; the next call leaves it and loads the offline scene.
    Await(host.sessions->CleanupAfterSessionEndAsync(SessionCleanupOptions{false, std::nullopt}));
    EXPECT_EQ(host.sessions->State().Value(), SessionState::None);
    EXPECT_FALSE(host.sessions->RemoteAdmissionOpen());
    ASSERT_TRUE(host.lobbies->CurrentLobby().Value());
    Await(host.sessions->CleanupAfterSessionEndAsync(SessionCleanupOptions{true, "Battle"}));
    EXPECT_FALSE(host.lobbies->CurrentLobby().Value());
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Battle"; }));
    Peer looker = LoggedInPeer("Looker");
    LobbySearchOptions all;
    all.BucketId = "Korvamel:v3";
    EXPECT_TRUE(Await(looker.lobbies->SearchLobbiesAsync(all)).empty()) << "the service heard the leave";
}

TEST_F(SessionTest, MisuseAndBadOptionsAreRefusedWithoutChangingAnything) {
    Peer peer = MakePeer("Unbound", "device-unbound");
    std::string message;
    EXPECT_EQ(CodeOf(Failure(peer.sessions->StartHostAsync(Token())), &message), NetworkErrorCode::Unknown);
    EXPECT_EQ(message,
              "SessionManager is not initialized. Call Initialize(engine.net.NetworkManager) first.");
    Await(peer.sessions->StopAsync());
    EXPECT_EQ(peer.sessions->State().Value(), SessionState::None);
    EXPECT_THROW(peer.sessions->Initialize(nullptr), std::invalid_argument);

    struct Case {
        std::optional<uint16_t> tickRate;
        float history;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{0, 1, false},
                                           {241, 1, false},
                                           {1, 1, true},
                                           {240, 1, true},
                                           {std::nullopt, 10.0f, true},
                                           {std::nullopt, 10.5f, false},
                                           {std::nullopt, std::nanf(""), false},
                                           {std::nullopt, 0, true}}) {
        SessionOptions options{c.tickRate, c.history};
        if (c.valid)
            EXPECT_NO_THROW(peer.sessions->Initialize(peer.framework, options));
        else
            EXPECT_THROW(peer.sessions->Initialize(peer.framework, options), std::out_of_range);
    }
    EXPECT_FALSE(peer.sessions->LagCompensation()) << "no history, no rewinding";
    peer.sessions->Initialize(peer.framework, SessionOptions{30, 1.0f});
    ASSERT_TRUE(peer.sessions->LagCompensation());
    EXPECT_EQ(peer.sessions->LagCompensation()->HistoryCapacity(), 31);

    engine::Object& bare = engine::Object::Create("NoAuthenticator");
    auto& framework = bare.AddComponent<engine::net::NetworkManager>();
    try {
        peer.sessions->Initialize(&framework);
        ADD_FAILURE() << "a framework without the admission check was taken";
    } catch (const NetworkException& e) {
        EXPECT_EQ(e.Code(), NetworkErrorCode::Unknown);
        EXPECT_STREQ(e.what(), "engine.net NetworkManager must contain QZLibAuthenticator.");
    }
}

TEST_F(SessionTest, AHostThatNeverAnswersEndsTheStartAfterItsLimit) {
    Peer silent = LoggedInPeer("Silent"), guest = LoggedInPeer("Guest");
    auto start = guest.sessions->StartClientAsync(silent.UserId(), Token());
    // Real time runs fast here: the service is not needed to see the limit pass.
    for (int i = 0; i < 400 && !start.IsDone(); ++i) engine::FrameLoop::RunFrame(0.1);
    std::string message;
    EXPECT_EQ(CodeOf(Failure(start), &message), NetworkErrorCode::SessionStartTimeout);
    EXPECT_EQ(message, "Timed out while starting the client session.");
    EXPECT_EQ(guest.sessions->State().Value(), SessionState::None);
    EXPECT_EQ(guest.transport->GetConnectionState(false), LocalConnectionState::Stopped);

    // While a start is pending another is refused.
    auto pending = guest.sessions->StartClientAsync(silent.UserId(), Token());
    EXPECT_EQ(CodeOf(Failure(guest.sessions->StartHostAsync(Token())), &message), NetworkErrorCode::Unknown);
    EXPECT_EQ(message, "Session is already active (Starting). Call StopAsync first.");
    Await(guest.sessions->StopAsync());
    EXPECT_TRUE(pending.IsDone());
}

TEST_F(SessionTest, AHostRewindsBodiesToTheTickAClientSaw) {
    Peer host = LoggedInPeer("Host");
    Host(host);
    LagCompensationManager* rewind = host.sessions->LagCompensation();
    ASSERT_TRUE(rewind);
    EXPECT_EQ(rewind->RegisteredBodyCount(), 0u) << "the game itself registers nothing";
    // Two bodies walk along x, one a metre behind the other, on their own objects.
    std::vector<LagCompensatedBody*> bodies;
    for (float z : {5.0f, 8.0f}) {
        engine::Object& o = engine::Object::Create("Body");
        o.GetTransform().SetPosition(engine::Vec3(0, 0, z));
        bodies.push_back(&o.AddComponent<LagCompensatedBody>());
        rewind->Register(bodies.back());
    }
    auto& time = host.framework->Time();
    ASSERT_TRUE(RunUntil([&] { return time.Tick() > 60; }));
    const uint32_t first = time.Tick() + 1;
    while (time.Tick() < first + 12) {
        const uint32_t before = time.Tick();
        ASSERT_TRUE(RunUntil([&] { return time.Tick() != before; }));
        for (auto* body : bodies)
            body->GetObject().GetTransform().SetPosition(
                engine::Vec3(float(time.Tick() - first), 0, body->GetObject().GetTransform().Position().z));
    }
    const uint32_t now = time.Tick();
    EXPECT_EQ(rewind->ResolveRewindTick({now - 5, true}, 2), now - 7);
    EXPECT_EQ(rewind->ResolveRewindTick({now - 50, true}, 2), now - 9) << "no further back than 0.3 s";
    EXPECT_EQ(rewind->ResolveRewindTick({now + 20, true}, 2), now - 2);
    EXPECT_TRUE(Logged("Client claimed a future tick"));
    EXPECT_EQ(rewind->ResolveRewindTick({0, false}, 2), now - 2);

    // At an earlier tick the bodies stood further back: a ray at their old place hits the nearer one.
    const uint32_t then = now - 6;
    engine::Vec3 p0, p1;
    ASSERT_TRUE(bodies[0]->TryGetCapsuleAt(then, p0, p1));
    LagCompensatedBody* hit = nullptr;
    engine::Vec3 point;
    ASSERT_TRUE(rewind->Raycast(engine::Vec3(p0.x, 0, 0), engine::Vec3(0, 0, 1), 20, then, hit, point));
    EXPECT_EQ(hit, bodies[0]);
    EXPECT_NEAR(point.z, 5.0f, 1e-4f) << "where the ray passes closest to the body's axis";
    ASSERT_TRUE(
        rewind->Raycast(engine::Vec3(p0.x, 0, 0), engine::Vec3(0, 0, 0), 20, then, hit, point, bodies[0]))
        << "a zero direction is cast along z";
    EXPECT_EQ(hit, bodies[1]);
    EXPECT_FALSE(
        rewind->SphereCast(engine::Vec3(p0.x + 3, 0, 0), engine::Vec3(p0.x + 3, 0, 20), 0.1f, then, hit));
    EXPECT_TRUE(
        rewind->SphereCast(engine::Vec3(p0.x + 6, 0, 0), engine::Vec3(p0.x + 6, 0, 20), 0.1f, now, hit));
    EXPECT_EQ(hit, bodies[0]) << "the body met first along the path";
}

TEST(ServerPeerTest, NoRemotePeerIsGivenTheHostsOwnId) {
    int32_t id = ServerPeer::NextId();
    while (id < engine::net::HostClientId - 1) id = ServerPeer::NextId();
    EXPECT_EQ(id, engine::net::HostClientId - 1);
    EXPECT_EQ(ServerPeer::NextId(), engine::net::HostClientId + 1);
}

}  // namespace
}  // namespace qz::network::testing
