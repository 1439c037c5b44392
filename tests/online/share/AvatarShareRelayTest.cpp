// Avatar sharing between players on the real online stack: each peer logs in to a real service on a
// loopback port, the host holds a session, and every message goes through the service's relay in
// datagrams of at most 1170 bytes, so a 16 KiB chunk travels in pieces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Template.h"
#include "net/ConnectionToken.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareClient.h"
#include "online/share/AvatarShareServer.h"
#include "tests/net/NetFixture.h"

namespace qz::network::avatarshare {
namespace {

namespace fs = std::filesystem;
using namespace engine;
using avatar::AvatarDescriptor;
using avatar::AvatarDescriptorPtr;
using Config = AvatarShareConfig;
using network::testing::Peer;

constexpr const char* AvatarAddress = "test/RelayedAvatar";
constexpr const char* GreenId = "mod/Green.vrm#12345678";

class AvatarShareRelayTest : public network::testing::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        root = fs::temp_directory_path() / ("avatar-relay-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Template::Register(AvatarAddress, [](Object* parent) -> Object& {
            Object& o = Object::Create("PlayerAvatar", parent);
            o.AddComponent<net::NetworkObject>();
            auto& sync = o.AddComponent<PlayerAvatarSync>();
            sync.headAnchor = &Object::Create("HeadAnchor", &o).GetTransform();
            sync.handLAnchor = &Object::Create("HandLAnchor", &o).GetTransform();
            sync.handRAnchor = &Object::Create("HandRAnchor", &o).GetTransform();
            return o;
        });
        net::NetworkTemplates::Register(AvatarAddress);
        PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [this](int32_t connection, int& seat,
                                                               std::string& name) {
            auto it = seats.find(connection);
            if (it == seats.end()) return false;
            seat = it->second;
            name = "P";
            return true;
        };
        Config::ReceiveEnabled = true;
    }
    void TearDown() override {
        clients.clear();
        relay.reset();
        Config::ReceiveEnabled = Config::DefaultReceiveEnabled;
        PlayerAvatarSync::TryGetConfirmedOnlinePlayer = nullptr;
        AvatarShareCache::SetDataFolder({});
        NetTest::TearDown();
        fs::remove_all(root);
    }
    // Frames on the wall clock, with the endpoints ticked as the game manager ticks them.
    bool Until(const std::function<bool()>& done, double seconds = 30) {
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
    const int ownerId = owner.framework->Client().Connection()->ClientId();
    const int viewerId = viewer.framework->Client().Connection()->ClientId();
    seats = {{net::HostClientId, 0}, {ownerId, 1}, {viewerId, 2}};

    // The owner's file, of 20 chunks and a bit, and what each player knows of avatars.
    std::vector<uint8_t> content(20 * Config::ChunkSizeBytes + 777);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 131 + i / 977);
    fs::create_directories(root / "owner-files");
    const fs::path file = root / "owner-files" / "Green.vrm";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), content.size());
    const auto local = std::make_shared<AvatarDescriptor>(GreenId, "Green", avatar::AvatarSource::Mod, "",
                                                          file.string(), std::nullopt, 0);
    std::map<std::string, AvatarDescriptorPtr, std::less<>> received;
    AvatarShareClient::AvatarBook ownerBook{
        [local](std::string_view id) -> AvatarDescriptorPtr { return id == GreenId ? local : nullptr; },
        [](std::string_view, const fs::path&) { return false; },
        [local] { return std::vector<AvatarDescriptorPtr>{local}; }};
    AvatarShareClient::AvatarBook viewerBook{
        [&](std::string_view id) -> AvatarDescriptorPtr {
            auto it = received.find(id);
            return it == received.end() ? nullptr : it->second;
        },
        [&](std::string_view id, const fs::path& path) {
            received[std::string(id)] = std::make_shared<AvatarDescriptor>(
                std::string(id), "shared", avatar::AvatarSource::Mod, "", path.string(), std::nullopt, 0);
            return true;
        },
        [] { return std::vector<AvatarDescriptorPtr>(); }};

    relay = std::make_unique<AvatarShareServer>(
        host.framework->Server(),
        [this](int32_t connection, const std::string&) -> std::optional<int32_t> {
            auto it = seats.find(connection);
            return it == seats.end() ? std::nullopt : std::optional<int32_t>(it->second);
        },
        nullptr, root / "host");
    clients.push_back(std::make_unique<AvatarShareClient>(*owner.framework, ownerBook, root / "owner"));
    clients.push_back(std::make_unique<AvatarShareClient>(*viewer.framework, viewerBook, root / "viewer"));

    Object& o = net::NetworkTemplates::Instantiate(AvatarAddress);
    auto& avatar = *o.GetComponent<PlayerAvatarSync>();
    avatar.ConfigureServerProfile(1, "P");
    ASSERT_TRUE(host.framework->Server().Spawn(o, host.framework->Server().FindClient(ownerId)));
    ASSERT_TRUE(Until([&] { return avatar.AvatarId() == PlayerAvatarSync::DefaultAvatarId; }));
    avatar.SetAvatarInfoServerRpc(GreenId, false, host.framework->Server().FindClient(ownerId));

    ASSERT_TRUE(Until([&] { return received.contains(GreenId); }, 60));
    const fs::path copy = received.at(GreenId)->FilePath();
    EXPECT_EQ(copy.parent_path(), root / "viewer" / "Cache" / "AvatarShare");
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), content);
    EXPECT_TRUE(Until([&] { return relay->ActiveStreamCount() == 0; }));
    EXPECT_TRUE(clients[0]->AnnouncedLocalAvatars().contains(GreenId));
}

}  // namespace
}  // namespace qz::network::avatarshare
