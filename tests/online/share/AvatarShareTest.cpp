/*
 * Tests avatar sharing on an in-memory link, from the whole journey of a file down to single
 * messages. AvatarShareTest puts a real relay on the host and real clients on the peers, and steps
 * them together by simulated frames, so timeouts of many seconds pass without real waiting. Some
 * tests replace one side by raw broadcasts: Answers records what the host says to an offering
 * player, and ShareClientTest plays the host against one real client. Tests fill `seats` after
 * connecting and before spawning avatars, because both the roster's answers and SpawnAvatar read
 * it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "online/avatars/AvatarShareCache.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareClient.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/share/AvatarShareServer.h"
#include "tests/engine/replication/NetworkFixture.h"
#include "tests/online/player/TestAvatar.h"
#include "tests/online/share/ShareFixture.h"

namespace qz::network::avatarshare {
namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::net;
using engine::net::testing::Peer;
using Config = AvatarShareConfig;
using qz::testing::TestAvatarAddress;
using namespace avatarshare::testing;

constexpr const char* BlueId = "mod/Blue.vrm#0badcafe";

// A table of real framework peers on an in-memory link: the host's relay and a client on every peer, each
// with a data folder of its own, ticked once a frame as the game manager ticks them.
class AvatarShareTest : public qz::testing::AvatarNetworkTest {
protected:
    void SetUp() override {
        AvatarNetworkTest::SetUp();
        Log::SetConsole(false);
        root = fs::temp_directory_path() / ("avatar-share-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Only a reference to `seats` is kept, so the entries that a test adds later are seen.
        // AvatarNetworkTest::TearDown drops the handler while the map still exists.
        qz::testing::ConfirmSeats(seats, [](int seat) { return "P" + std::to_string(seat); });
        Config::ReceiveEnabled = true;
    }
    void TearDown() override {
        // The endpoints are static and would carry over into the next test. Disposing works with
        // nothing installed too, as in the tests that never touch them.
        AvatarShareEndpoints::Dispose();
        clients.clear();
        relay.reset();
        Config::ReceiveEnabled = Config::DefaultReceiveEnabled;
        AvatarShareCache::SetDataFolder({});
        AvatarNetworkTest::TearDown();
        Log::SetConsole(true);
        fs::remove_all(root);
    }

    fs::path Folder(const std::string& name) { return root / name; }
    fs::path CacheOf(const std::string& name) { return Folder(name) / "Cache" / "AvatarShare"; }

    void StartRelay(Peer& host) {
        relay = std::make_unique<AvatarShareServer>(host->Server(), SeatsOf(seats), nullptr, Folder("host"));
        stopped =
            host->Server().remoteConnectionState.Scoped([this](ConnectionPtr c, RemoteConnectionState s) {
                // The subscription is not ended in TearDown, so a connection that stops after
                // relay.reset() still gets here; the test of `relay` turns that into nothing.
                if (s == RemoteConnectionState::Stopped && relay) relay->OnConnectionStopped(c->ClientId());
            });
    }
    // The reference stays good when more clients are added: the vector may move its pointers, but
    // the clients themselves stay where they are on the heap.
    AvatarShareClient& StartClient(Peer& peer, const std::string& name, Shelf& shelf) {
        return *clients.emplace_back(std::make_unique<AvatarShareClient>(*peer, shelf.Book(), Folder(name)));
    }
    // The player's avatar as the host spawns it, showing `avatarId` once its owner has sent its own.
    PlayerAvatarSync& SpawnAvatar(Peer& host, int owner, const std::string& avatarId) {
        // `seats.at` throws for an owner without an entry, so the map has to be filled first.
        PlayerAvatarSync& sync = AvatarNetworkTest::SpawnAvatar(host, owner, seats.at(owner), "P");
        // The default id is what the owner sends on its own. Waiting for it keeps that message
        // from arriving later and undoing the avatar set below.
        EXPECT_TRUE(Until([&] { return sync.AvatarId() == PlayerAvatarSync::DefaultAvatarId; }));
        sync.SetAvatarInfoServerRpc(avatarId, false, host->Server().FindClient(owner));
        return sync;
    }

    // One step is a fixed 1/60 second, whatever the real time. The network runs first, then the
    // relay, then the clients, all with the same `now`.
    void Frame() {
        FrameLoop::RunFrame(1.0 / 60);
        const double now = Time::Now(Clock::Unscaled);
        if (relay) relay->Tick(now);
        for (auto& client : clients) client->Tick(now);
    }
    // Seconds are simulated: the default 20 allow 1200 frames. The condition is checked before
    // each frame and once more after the last, so a result from the final frame is not missed.
    template <typename F>
    bool Until(F done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void For(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just below a whole
        // number does not lose one: 0.2 seconds run 12 frames, 1.1 seconds run 66.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Frame();
    }

    fs::path root;
    std::map<int, int32_t> seats;
    std::unique_ptr<AvatarShareServer> relay;
    std::vector<std::unique_ptr<AvatarShareClient>> clients;
    Subscription stopped;
};

TEST_F(AvatarShareTest, AFileAvatarGoesUpToTheHostAndDownToAnotherPlayerWhole) {
    auto& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer owner = MakePeer(network, "Owner");
    Peer viewer = MakePeer(network, "Viewer");
    Connect(host, {&owner, &viewer}, true);
    seats = {{HostClientId, 0}, {owner.Id(), 1}, {viewer.Id(), 2}};

    // Nine chunks: eight whole ones and a single byte.
    const std::vector<uint8_t> content = Pattern(8 * Config::ChunkSizeBytes + 1, 3);
    fs::create_directories(Folder("owner-files"));
    const fs::path file = Folder("owner-files") / "Blue.vrm";
    WriteAll(file, content);
    Shelf ownerShelf, viewerShelf;
    ownerShelf.AddLocal(BlueId, "Blue", file);

    // The host acknowledges an upload by sending AvatarShareUploadBegin again with the next chunk
    // it wants, so these messages serve as its acks. They are listened for before the endpoints
    // start, so that the first one is caught.
    std::vector<int32_t> hostAcks, viewerAcks;
    auto uploadBegins = owner->Client().RegisterBroadcast<AvatarShareUploadBegin>(
        [&](const AvatarShareUploadBegin& m, Channel) { hostAcks.push_back(m.NextChunkIndex); });
    auto acks = host->Server().RegisterBroadcast<AvatarShareAck>(
        [&](const ConnectionPtr&, const AvatarShareAck& m, Channel) {
            viewerAcks.push_back(m.NextChunkIndex);
        });
    std::vector<std::string> available;
    auto availability =
        AvatarShareClient::AvatarAvailable.Scoped([&](std::string id) { available.push_back(id); });

    StartRelay(host);
    AvatarShareClient& ownerClient = StartClient(owner, "owner", ownerShelf);
    StartClient(viewer, "viewer", viewerShelf);
    SpawnAvatar(host, owner.Id(), BlueId);

    ASSERT_TRUE(Until([&] { return !viewerShelf.registered.empty(); }));
    // The file is registered before the last messages have necessarily arrived. The extra half
    // second lets them in, and would also show a surplus ack.
    For(0.5);
    // Acks come after every two chunks and at the end: 0 opens the upload, 2 to 8 follow the whole
    // chunks, and 9 follows the single byte. The viewer's list has no 0, since there the host
    // opens the transfer.
    EXPECT_EQ(hostAcks, (std::vector<int32_t>{0, 2, 4, 6, 8, 9}));
    EXPECT_EQ(viewerAcks, (std::vector<int32_t>{2, 4, 6, 8, 9}));
    EXPECT_EQ(available, std::vector<std::string>{BlueId});
    const fs::path received = viewerShelf.avatars.at(BlueId)->FilePath();
    EXPECT_EQ(received.parent_path(), CacheOf("viewer"));
    EXPECT_EQ(ReadAll(received), content);
    EXPECT_EQ(ReadAll(CacheOf("host") / received.filename()), content);
    EXPECT_TRUE(ownerClient.AnnouncedLocalAvatars().contains(BlueId));
    EXPECT_TRUE(Until([&] { return relay->ActiveStreamCount() == 0; }));
    // Nothing half-written is left anywhere.
    for (const char* peer : {"host", "viewer"})
        for (const auto& entry : fs::directory_iterator(CacheOf(peer)))
            EXPECT_EQ(entry.path().extension(), ".vrm");

    // The owner leaves: every other player hears that the avatar is gone.
    std::vector<bool> viewerHeard;
    auto announcements = viewer->Client().RegisterBroadcast<AvatarShareAnnounce>(
        [&](const AvatarShareAnnounce& m, Channel) { viewerHeard.push_back(m.Removed); });
    ASSERT_TRUE(owner->Client().StopConnection());
    // Only the latest message is looked at, because an announcement that is not a removal may come
    // in first. The removal starts from the handler in StartRelay, which tells the relay of the
    // stopped connection.
    ASSERT_TRUE(Until([&] { return !viewerHeard.empty() && viewerHeard.back(); }));
    EXPECT_TRUE(relay->OffersByAvatar().empty());
}

TEST_F(AvatarShareTest, TheTableMakesNoEndpointsWhileSharingIsOffAndPassesOnAStoppedConnection) {
    auto& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer player = MakePeer(network, "Player");
    Connect(host, {&player}, true);
    seats = {{HostClientId, 0}, {player.Id(), 1}};
    // The fixture has switched ReceiveEnabled on, yet neither call makes an endpoint, so that flag
    // alone does not bring them about.
    AvatarShareEndpoints::SetUpServer(host->Server(), [](int32_t, const std::string&) { return 1; }, nullptr);
    AvatarShareEndpoints::SetUpClient(*host);
    EXPECT_EQ(AvatarShareEndpoints::Server(), nullptr);
    EXPECT_EQ(AvatarShareEndpoints::Client(), nullptr);
    AvatarShareEndpoints::Tick(1.0);  // nothing to reach: nothing happens
    AvatarShareEndpoints::OnConnectionStopped(player.Id());

    // With a relay in place, a stopped connection withdraws what it offered.
    AvatarShareEndpoints::Install(
        std::make_unique<AvatarShareServer>(host->Server(), SeatsOf(seats), nullptr, Folder("host")),
        nullptr);
    // This reference is good only until the Dispose below.
    AvatarShareServer& installed = *AvatarShareEndpoints::Server();
    // The cache functions work on one current folder. Pointing them at the installed relay's own
    // folder makes the file stored here one that the relay finds.
    AvatarShareCache::SetDataFolder(Folder("host"));
    fs::path temp = *AvatarShareCache::CreateTempPath(), stored;
    const std::vector<uint8_t> content = Pattern(100, 9);
    WriteAll(temp, content);
    const std::string digest = AvatarShareCache::ComputeSha256(temp);
    ASSERT_TRUE(AvatarShareCache::CompleteTempFile(temp, digest, 100, stored));
    std::vector<bool> heard;
    auto announcements = host->Client().RegisterBroadcast<AvatarShareAnnounce>(
        [&](const AvatarShareAnnounce& m, Channel) { heard.push_back(m.Removed); });
    // Digest and size match the stored file, so the host has no need of an upload. Frame ticks
    // `relay` and `clients`, both empty here, and not the installed server.
    player->Client().Broadcast(AvatarShareOffer{BlueId, digest, 100, 1});
    ASSERT_TRUE(Until([&] { return heard.size() == 1; }));  // in the host's cache already: announced at once
    EXPECT_FALSE(heard[0]);
    // The player is in fact still connected: without StartRelay nothing forwards a stop, so the
    // test reports one itself.
    AvatarShareEndpoints::OnConnectionStopped(player.Id());
    ASSERT_TRUE(Until([&] { return heard.size() == 2; }));
    EXPECT_TRUE(heard[1]);
    EXPECT_TRUE(installed.OffersByAvatar().empty());
    AvatarShareEndpoints::Dispose();
    EXPECT_EQ(AvatarShareEndpoints::Server(), nullptr);
}

// A player who offers something, as raw messages: what the host answers is what it says back.
struct Answers {
    std::vector<std::string> denials;
    std::vector<AvatarShareUploadBegin> begins;
    // Declared last and so destroyed first: the handlers are gone before the vectors they write
    // to.
    std::vector<Subscription> subscriptions;

    // The handlers capture `this`, so an Answers must not move once made; the test below keeps
    // each one behind a unique_ptr for that reason. A denial without a reason is recorded as an
    // empty string, so it still counts.
    explicit Answers(Peer& peer) {
        subscriptions.push_back(peer->Client().RegisterBroadcast<AvatarShareDenied>(
            [this](const AvatarShareDenied& m, Channel) { denials.push_back(m.Reason.value_or("")); }));
        subscriptions.push_back(peer->Client().RegisterBroadcast<AvatarShareUploadBegin>(
            [this](const AvatarShareUploadBegin& m, Channel) { begins.push_back(m); }));
    }
};

TEST_F(AvatarShareTest, TheHostRefusesBadOffersConflictsFloodsAndAFourthTransfer) {
    auto& network = Network();
    Peer host = MakePeer(network, "Host");
    std::vector<Peer> players;
    for (int i = 0; i < 4; ++i) players.push_back(MakePeer(network, "P" + std::to_string(i)));
    // Pointers into `players` are taken only now that the vector is full, since growing it would
    // move the peers.
    Connect(host, {&players[0], &players[1], &players[2], &players[3]}, true);
    seats = {
        {HostClientId, 0}, {players[0].Id(), 1}, {players[1].Id(), 2}, {players[2].Id(), 3}};  // P3 has none
    StartRelay(host);
    std::vector<std::unique_ptr<Answers>> answers;
    for (Peer& p : players) answers.push_back(std::make_unique<Answers>(p));
    const std::string digest(64, 'a');
    auto offer = [&](int player, AvatarShareOffer m) {
        players[player]->Client().Broadcast(m);
        For(0.2);
    };

    struct Bad {
        const char* why;
        AvatarShareOffer message;
        int player;
    };
    // Each entry breaks one rule and keeps the others. 16385 bytes are one more than a chunk
    // holds, so they need two; the oversized offer carries the chunk count that fits its size,
    // which leaves the size as the only fault.
    const std::vector<Bad> bad{
        {"one chunk claimed for 16385 bytes", {BlueId, digest, 16385, 1}, 0},
        {"not a file avatar", {"builtin/01", digest, 100, 1}, 0},
        {"a short digest", {BlueId, std::string(63, 'a'), 100, 1}, 0},
        {"a control character", {"mod/Bl\x01ue.vrm#0badcafe", digest, 100, 1}, 0},
        {"too large",
         {BlueId, digest, Config::MaxTransferBytes + 1, Config::ChunkCount(Config::MaxTransferBytes + 1)},
         0},
        {"no seat", {BlueId, digest, 100, 1}, 3},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        // Denials pile up over the whole test, and player 0 sends several of these offers, so the
        // list is emptied before each.
        answers[b.player]->denials.clear();
        offer(b.player, b.message);
        EXPECT_EQ(answers[b.player]->denials, std::vector<std::string>{"InvalidOffer"});
    }
    EXPECT_TRUE(relay->OffersByAvatar().empty());

    // A good offer of 16385 bytes: two chunks, an upload opened at chunk 0.
    offer(0, {BlueId, digest, 16385, 2});
    ASSERT_EQ(answers[0]->begins.size(), 1u);
    EXPECT_EQ(answers[0]->begins[0].NextChunkIndex, 0);
    EXPECT_FALSE(answers[0]->begins[0].RestartWindow);
    // A chunk past the window's start is not written: the host says where it stands.
    players[0]->Client().Broadcast(
        AvatarShareUploadChunk{answers[0]->begins[0].TransferId, 1, Pattern(1, 0)});
    // The second chunk of 16385 bytes is one byte long, so the message sent is right in everything
    // but its order.
    For(0.2);
    ASSERT_EQ(answers[0]->begins.size(), 2u);
    EXPECT_EQ(answers[0]->begins[1].NextChunkIndex, 0);
    EXPECT_TRUE(answers[0]->begins[1].RestartWindow);
    // The same seat with another file, another seat with the same avatar and another file.
    offer(0, {"mod/Red.vrm#00000001", digest, 100, 1});
    // The first offer of this seat is still open with its upload unfinished, and that is what uses
    // up the allowance.
    EXPECT_EQ(answers[0]->denials.back(), "OfferLimit");
    offer(1, {BlueId, std::string(64, 'b'), 100, 1});
    EXPECT_EQ(answers[1]->denials.back(), "AvatarConflict");

    // Three uploads run; the host's own client asks for a fourth.
    offer(1, {"mod/Green.vrm#00000002", std::string(64, 'c'), 100, 1});
    offer(2, {"mod/Gold.vrm#00000003", std::string(64, 'd'), 100, 1});
    // One upload each from players 0, 1 and 2. Player 1 got its place although its offer before
    // this was denied, so a refused offer does not count against the seat.
    ASSERT_EQ(relay->ActiveStreamCount(), 3);
    std::vector<std::string> hostDenials;
    auto hostDenied = host->Client().RegisterBroadcast<AvatarShareDenied>(
        [&](const AvatarShareDenied& m, Channel) { hostDenials.push_back(m.Reason.value_or("")); });
    // The host's client has offered nothing yet, so the limit per seat does not apply and the
    // answer shows the limit on transfers.
    host->Client().Broadcast(AvatarShareOffer{"mod/Host.vrm#00000004", std::string(64, 'e'), 100, 1});
    For(0.2);
    EXPECT_EQ(hostDenials, std::vector<std::string>{"Busy"});
    EXPECT_FALSE(relay->OffersByAvatar().contains("mod/Host.vrm#00000004"));

    // Requests: one too soon, and the seventeenth however late.
    answers[3]->denials.clear();
    players[3]->Client().Broadcast(AvatarShareRequest{"mod/None.vrm#00000000", digest});
    // The second request follows after 0.5 seconds and is refused as too soon. The next one goes
    // out 0.6 seconds after that, 1.1 after the first, and is accepted, so a refused request does
    // not start the wait again.
    For(0.5);
    players[3]->Client().Broadcast(AvatarShareRequest{"mod/None.vrm#00000000", digest});
    For(0.6);
    for (int i = 0; i < 16; ++i) {
        players[3]->Client().Broadcast(AvatarShareRequest{"mod/None.vrm#00000000", digest});
        For(1.1);
    }
    // Eighteen requests get eighteen answers. The one sent too soon is not counted: 1 + 15 = 16
    // are accepted, and the last is the seventeenth that counts. NotReady means that the request
    // was let through but the avatar is not there.
    std::vector<std::string> expected{"NotReady", "RequestLimit"};
    for (int i = 0; i < 15; ++i) expected.push_back("NotReady");
    expected.push_back("RequestLimit");
    EXPECT_EQ(answers[3]->denials, expected);
}

// One client against a host played by the test, which announces, answers and stays silent at will.
class ShareClientTest : public AvatarShareTest {
protected:
    // No relay is started, so the client's messages end in these vectors and nothing answers
    // unless the test does. Requests are stored with the simulated time, from which the tests work
    // out the gaps between them.
    void SetUp() override {
        AvatarShareTest::SetUp();
        auto& network = Network();
        host = MakePeer(network, "Host");
        guest = MakePeer(network, "Guest");
        Connect(host, {&guest}, false);
        requests = host->Server().RegisterBroadcast<AvatarShareRequest>(
            [this](const ConnectionPtr&, const AvatarShareRequest& m, Channel) {
                asked.push_back({m.AvatarId.value_or(""), Time::Now(Clock::Unscaled)});
            });
        aborts = host->Server().RegisterBroadcast<AvatarShareAbort>(
            [this](const ConnectionPtr&, const AvatarShareAbort& m, Channel) {
                aborted.push_back(m.Reason.value_or(""));
            });
        acks = host->Server().RegisterBroadcast<AvatarShareAck>(
            [this](const ConnectionPtr&, const AvatarShareAck& m, Channel) {
                acked.push_back({m.NextChunkIndex, m.RestartWindow});
            });
    }
    void Announce(const std::string& id, const std::string& digest, int64_t size) {
        host->Server().Broadcast(AvatarShareAnnounce{id, digest, size, 1, false});
    }
    Peer host, guest;
    Shelf shelf;
    std::vector<std::pair<std::string, double>> asked;
    std::vector<std::string> aborted;
    std::vector<std::pair<int32_t, bool>> acked;
    Subscription requests, aborts, acks;
};

TEST_F(ShareClientTest, RepeatedAnnouncementsNeitherResetTheAttemptsNorRewindADownload) {
    AvatarShareClient& client = StartClient(guest, "guest", shelf);
    const std::string digest(64, 'f');
    const int64_t size = 3 * Config::ChunkSizeBytes;
    // The host repeats its announcement every five seconds; nobody answers the first request.
    Announce(BlueId, digest, size);
    ASSERT_TRUE(Until([&] { return asked.size() == 1; }));
    // Three rounds of 3 seconds and another 0.5 end at about 9.5 seconds, just short of the retry
    // at ten. Had an announcement restarted the wait, the last one, at about 9 seconds, would push
    // the second request far beyond the check that follows.
    for (int i = 0; i < 3; ++i) {
        For(3);
        Announce(BlueId, digest, size);
    }
    For(0.5);
    EXPECT_EQ(asked.size(), 1u);
    For(1.0);
    EXPECT_EQ(asked.size(), 2u);  // the second request came from its own schedule, ten seconds on
    EXPECT_NEAR(asked[1].second - asked[0].second, 10.0, 0.1);
    EXPECT_EQ(client.RemoteOffers().at(BlueId).RequestAttempts, 2);

    // The host starts the download and sends one chunk; announcements meanwhile ask for nothing.
    const std::string transfer = Config::NewTransferId();
    host->Server().Broadcast(host->Server().FindClient(guest.Id()),
                             AvatarShareDownloadBegin{transfer, BlueId, digest, size, 3});
    host->Server().Broadcast(host->Server().FindClient(guest.Id()),
                             AvatarShareDownloadChunk{transfer, 0, Pattern(Config::ChunkSizeBytes, 1)});
    ASSERT_TRUE(Until([&] { return client.DownloadCount() == 1; }));
    for (int i = 0; i < 4; ++i) {
        Announce(BlueId, digest, size);
        For(2);
    }
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(aborted.empty());
    // Silence: two restarts of the window at the chunk it expects, then it is given up for good.
    ASSERT_TRUE(Until([&] { return !aborted.empty(); }, 40));
    EXPECT_EQ(aborted, std::vector<std::string>{"DownloadTimeout"});
    // Both messages name chunk 1, because chunk 0 did arrive, and `true` asks for the window
    // again. Chunk 0 alone brought no ordinary ack, as it is only half of a window of two.
    EXPECT_EQ(acked, (std::vector<std::pair<int32_t, bool>>{{1, true}, {1, true}}));
    EXPECT_TRUE(client.AbandonedAvatars().contains(BlueId));
    EXPECT_EQ(client.DownloadCount(), 0u);
    Announce(BlueId, digest, size);
    // Twelve seconds are longer than the ten between requests, so a retry still waiting would show
    // up here.
    For(12);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(shelf.registered.empty());
}

TEST_F(ShareClientTest, ThreeUnansweredRequestsGiveAnAvatarUp) {
    AvatarShareClient& client = StartClient(guest, "guest", shelf);
    Announce(BlueId, std::string(64, 'e'), 100);
    // Another avatar announced in the same frame waits a second behind the first.
    Announce("mod/Red.vrm#00000001", std::string(64, 'd'), 100);
    // Ids that the network would not carry as they are: too long, or with a control character.
    Announce(std::string("mod/") + std::string(61, 'x'), std::string(64, 'c'), 100);
    Announce("mod/Bl\x01ue.vrm#0badcafe", std::string(64, 'c'), 100);
    // Four avatars were announced but two requests are expected: the last two ids, one of them 65
    // characters long, are dropped without being asked for.
    ASSERT_TRUE(Until([&] { return asked.size() == 2; }));
    EXPECT_NEAR(asked[1].second - asked[0].second, 1.0, 0.05);
    For(35);
    // Three requests for each avatar, interleaved: Blue at 0, 10 and 20 seconds, Red one second
    // behind each time. Index 4 is therefore Blue's third. The 35 seconds also leave room for that
    // last request to go unanswered.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[4].first, BlueId);
    EXPECT_NEAR(asked[4].second - asked[0].second, 20.0, 0.1);
    EXPECT_TRUE(client.AbandonedAvatars().contains(BlueId));
    EXPECT_TRUE(client.RemoteOffers().empty());
}

TEST_F(ShareClientTest, WithReceivingOffNothingIsAskedForOrTakenIn) {
    // Set before the client is made; TearDown puts the default back.
    Config::ReceiveEnabled = false;
    AvatarShareClient& client = StartClient(guest, "guest", shelf);
    Announce(BlueId, std::string(64, 'e'), 100);
    For(2);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(client.RemoteOffers().empty());
    host->Server().Broadcast(host->Server().FindClient(guest.Id()),
                             AvatarShareDownloadBegin{"t1", BlueId, std::string(64, 'e'), 100, 1});
    For(0.5);
    // A download that nobody asked for is answered with an abort, so the host is told and not left
    // to wait.
    EXPECT_EQ(aborted, std::vector<std::string>{"InvalidDownload"});
    // The folder may be missing or empty. Existence is tested first because is_empty throws for a
    // path that does not exist.
    EXPECT_FALSE(fs::exists(CacheOf("guest")) && !fs::is_empty(CacheOf("guest")));
}

}  // namespace
}  // namespace qz::network::avatarshare
