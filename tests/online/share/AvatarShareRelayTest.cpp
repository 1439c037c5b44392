// Avatar sharing between players on the real online stack: each peer logs in to a real service on a
// loopback port, the host holds a session, and every message goes through the service's relay in
// datagrams of at most 1170 bytes, so a 16 KiB chunk travels in pieces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "net/ConnectionToken.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareClient.h"
#include "online/share/AvatarShareServer.h"
#include "tests/net/NetFixture.h"
#include "tests/online/player/TestAvatar.h"
#include "tests/online/share/ShareFixture.h"

namespace qz::network::avatarshare {
namespace {

namespace fs = std::filesystem;
using namespace engine;
using Config = AvatarShareConfig;
using network::testing::Peer;
using qz::testing::TestAvatarAddress;
using namespace avatarshare::testing;

constexpr const char* GreenId = "mod/Green.vrm#12345678";

// Holds the disk folder, the seat map that the roster answers from, the host's relay and the
// clients. Within the fixture only Until ticks the endpoints, so a test that waits for sharing to
// move on has to wait through it.
class AvatarShareRelayTest : public network::testing::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files;
        // the removal clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("avatar-relay-" + std::to_string(::getpid()));
        fs::remove_all(root);
        qz::testing::RegisterTestAvatar(TestAvatarAddress);
        // The roster's answer keeps a reference to `seats`, still empty here, and looks it up at
        // each question, so a test can fill the map after its peers have connected.
        qz::testing::ConfirmSeats(seats, [](int) { return std::string("P"); });
        Config::ReceiveEnabled = true;
    }
    void TearDown() override {
        clients.clear();
        relay.reset();
        Config::ReceiveEnabled = Config::DefaultReceiveEnabled;
        // The handler is static and refers to the member `seats`, so it must be gone before the
        // fixture is destroyed.
        PlayerAvatarSync::TryGetConfirmedOnlinePlayer = nullptr;
        AvatarShareCache::SetDataFolder({});
        NetTest::TearDown();
        fs::remove_all(root);
    }
    // Frames on the wall clock, with the endpoints ticked as the game manager ticks them.
    bool Until(const std::function<bool()>& done, double seconds = 30) {
        // The condition is tested before the deadline, so a result that arrives in the last frame
        // still counts even when the time is up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frame();
            const double now = Time::Now(Clock::Unscaled);
            if (relay) relay->Tick(now);
            for (auto& c : clients) c->Tick(now);
        }
        return true;
    }

    fs::path root;
    std::map<int, int32_t> seats;
    std::unique_ptr<AvatarShareServer> relay;
    std::vector<std::unique_ptr<AvatarShareClient>> clients;
};

TEST_F(AvatarShareRelayTest, AFileAvatarCrossesTheRelayWholeFromOnePlayerToAnother) {
    Peer host = LoggedInPeer("Host"), owner = LoggedInPeer("Owner"), viewer = LoggedInPeer("Viewer");
    const ConnectionToken token{"0", "3", std::string("24680"), std::nullopt, 0};
    ASSERT_TRUE(Await(host.sessions->StartHostAsync(token, 4)));
    host.sessions->SetRemoteAdmissionOpen(true);
    for (Peer* guest : {&owner, &viewer}) {
        ASSERT_TRUE(Await(guest->sessions->StartClientAsync(host.UserId(), token)));
        Await(guest->sessions->WaitUntilConnectionReadyAsync(guest->framework->Client().Connection(), "",
                                                             false));
    }
    // Client ids exist only once the guests are connected, which is why the seats are filled this
    // late.
    const int ownerId = owner.framework->Client().Connection()->ClientId();
    const int viewerId = viewer.framework->Client().Connection()->ClientId();
    seats = {{net::HostClientId, 0}, {ownerId, 1}, {viewerId, 2}};

    // The owner's file, of 20 chunks and a bit, and what each player knows of avatars.
    const std::vector<uint8_t> content = Pattern(20 * Config::ChunkSizeBytes + 777, 5);
    fs::create_directories(root / "owner-files");
    const fs::path file = root / "owner-files" / "Green.vrm";
    WriteAll(file, content);
    Shelf ownerShelf, viewerShelf;
    ownerShelf.AddLocal(GreenId, "Green", file);

    // Each endpoint gets a data folder of its own, so the file found under "viewer" can only have
    // come through the messages.
    relay =
        std::make_unique<AvatarShareServer>(host.framework->Server(), SeatsOf(seats), nullptr, root / "host");
    clients.push_back(
        std::make_unique<AvatarShareClient>(*owner.framework, ownerShelf.Book(), root / "owner"));
    clients.push_back(
        std::make_unique<AvatarShareClient>(*viewer.framework, viewerShelf.Book(), root / "viewer"));

    PlayerAvatarSync& avatar =
        qz::testing::SpawnTestAvatar(host.framework->Server(), TestAvatarAddress, ownerId, 1, "P");
    // The owner first sends its own default avatar. Setting the new id before that has arrived
    // would let the default overwrite it, and nothing would be shared.
    ASSERT_TRUE(Until([&] { return avatar.AvatarId() == PlayerAvatarSync::DefaultAvatarId; }));
    avatar.SetAvatarInfoServerRpc(GreenId, false, host.framework->Server().FindClient(ownerId));

    ASSERT_TRUE(Until([&] { return viewerShelf.avatars.contains(GreenId); }, 60));
    const fs::path copy = viewerShelf.avatars.at(GreenId)->FilePath();
    EXPECT_EQ(copy.parent_path(), root / "viewer" / "Cache" / "AvatarShare");
    EXPECT_EQ(ReadAll(copy), content);
    // The viewer can have its file before the host has closed the transfer, so the count is waited
    // for instead of read once.
    EXPECT_TRUE(Until([&] { return relay->ActiveStreamCount() == 0; }));
    EXPECT_TRUE(clients[0]->AnnouncedLocalAvatars().contains(GreenId));
}

}  // namespace
}  // namespace qz::network::avatarshare
