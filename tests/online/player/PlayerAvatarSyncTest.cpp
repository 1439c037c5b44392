/*
 * Follows a player's avatar from its spawn on the host to the copy on a guest, over a test network
 * with both peers in one process. The fixture records the static Spawned and Despawned events, so
 * the tests can tell an avatar that merely exists on a peer from one that has been announced.
 * Network results take time, so the tests run the network until a condition holds or for a fixed
 * time before they check. The last two tests need no network and call the plain rules directly.
 */
#include <gtest/gtest.h>

#include "engine/replication/NetworkTemplates.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/engine/replication/NetworkFixture.h"
#include "tests/online/player/TestAvatar.h"

namespace qz {
namespace {

using namespace engine;
using namespace engine::net;
using engine::net::testing::Peer;
using engine::net::testing::TestNetwork;

using qz::testing::TestAvatarAddress;

class PlayerAvatarSyncTest : public qz::testing::AvatarNetworkTest {
protected:
    void SetUp() override {
        AvatarNetworkTest::SetUp();
        spawned = PlayerAvatarSync::Spawned.Subscribe([this](PlayerAvatarSync& a) { spawns.push_back(&a); });
        despawned =
            PlayerAvatarSync::Despawned.Subscribe([this](PlayerAvatarSync& a) { despawns.push_back(&a); });
    }
    void TearDown() override {
        // The events are static and the handlers capture this fixture, so they must be removed
        // before it goes away.
        PlayerAvatarSync::Spawned.Unsubscribe(spawned);
        PlayerAvatarSync::Despawned.Unsubscribe(despawned);
        AvatarNetworkTest::TearDown();
    }
    // Kept for counting and comparing addresses only; an avatar listed here may be destroyed
    // before the test ends.
    std::vector<PlayerAvatarSync*> spawns, despawns;
    int spawned = 0, despawned = 0;
};

TEST_F(PlayerAvatarSyncTest, EveryPeerSeesTheRostersSeatAndNameOnce) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    const int guestId = guest.Id();
    // The roster entry must be there before the avatar spawns, since a profile from a player it
    // does not know gets the connection dropped.
    qz::testing::ConfirmPlayer(guestId, 1, "Bo\nb<b>");  // the name as the roster holds it
    PlayerAvatarSync& server = SpawnAvatar(host, guestId, 1, "Bo\nb<b>");
    const int id = server.GetNetworkObject()->ObjectId();
    ASSERT_TRUE(RunUntil([&] { return guest.Copy<PlayerAvatarSync>(id) != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return server.AvatarId() == "builtin/00"; }));
    // The server has the avatar id by now; this extra time lets it and the other values reach the
    // guest's copy.
    Run(0.3);
    PlayerAvatarSync* copy = guest.Copy<PlayerAvatarSync>(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SeatIndex(), 1);
    EXPECT_EQ(copy->AvatarId(), "builtin/00");  // nothing saved: the default
    // The line break is removed and "<" becomes the three bytes of its full-width form, while ">"
    // stays. The literal is split because the b after \x9C would be read as another hex digit.
    EXPECT_EQ(copy->PlayerName(),
              "Bob\xEF\xBC\x9C"
              "b>");  // "<" shown full-width, never as markup
    EXPECT_TRUE(copy->IsLocalPlayer());
    EXPECT_FALSE(server.IsLocalPlayer());  // the host's own client does not own it
    // The host's client and the guest each raise it once.
    EXPECT_EQ(std::count(spawns.begin(), spawns.end(), copy), 1);
    EXPECT_EQ(spawns.size(), 2u);
    EXPECT_NE(copy->GetComponent<AvatarTongsDriver>(), nullptr);
    EXPECT_NE(copy->GetComponent<AvatarReactionDriver>(), nullptr);
}

TEST_F(PlayerAvatarSyncTest, AProfileFromAnUnseatedConnectionDropsIt) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    // From here on the roster knows nobody, so the profile the guest sends for its avatar cannot
    // be confirmed.
    PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [](int32_t, int&, std::string&) { return false; };
    const int guestId = guest.Id();
    // Only the id is kept, because the avatar is destroyed along with the guest's connection.
    const int id = SpawnAvatar(host, guestId, 2, "Guest").GetNetworkObject()->ObjectId();
    // The guest is dropped, and its avatar goes with it.
    EXPECT_TRUE(RunUntil([&] { return host->Server().FindClient(guestId) == nullptr; }));
    EXPECT_TRUE(Warned("[PlayerAvatarSync] Confirmed roster entry not found. Avatar profile rejected."));
    Run(0.2);
    EXPECT_EQ(host.Copy<PlayerAvatarSync>(id), nullptr);
}

TEST_F(PlayerAvatarSyncTest, AnAvatarWhoseSeatNeverComesIsNeverAnnounced) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    // Owned by nobody, so nobody sends a profile for it either.
    engine::Ref<PlayerAvatarSync> server(SpawnAvatar(host, -1, -1, ""));
    const int id = server->GetNetworkObject()->ObjectId();
    // The copy does reach the guest, so the empty list below means that it was held back, not that
    // it never arrived.
    ASSERT_TRUE(RunUntil([&] { return guest.Copy<PlayerAvatarSync>(id) != nullptr; }));
    Run(0.3);
    EXPECT_TRUE(spawns.empty());
    ASSERT_TRUE(server);
    host->Server().Despawn(*server->GetNetworkObject());
    Run(0.3);
    // An avatar that was never announced must not be reported as gone either, so listeners see the
    // two events in pairs.
    EXPECT_TRUE(despawns.empty());
}

TEST_F(PlayerAvatarSyncTest, AComputerPlayerIsPublishedAsABotOnAValidSeat) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    struct Case {
        int seat;
        std::string avatar;
        int published;
        std::string shown;
    };
    // In the second case the control character is dropped and the id cut to 64 characters: the 10
    // of "builtin/03" and 54 of the 70 x's.
    const Case cases[] = {
        {7, "", 0, "builtin/00"},  // no such seat: the first, with a warning
        {2, "builtin/03\x01" + std::string(70, 'x'), 2, "builtin/03" + std::string(54, 'x')},
    };
    for (const Case& c : cases) {
        Object& o = NetworkTemplates::Instantiate(TestAvatarAddress);
        auto& server = *o.GetComponent<PlayerAvatarSync>();
        // Seat and avatar are set before Spawn. The bot has no owner, so no client will send a
        // profile for it.
        server.ConfigureServerBot(c.seat, c.avatar);
        ASSERT_TRUE(host->Server().Spawn(o, nullptr));
        const int id = server.GetNetworkObject()->ObjectId();
        ASSERT_TRUE(RunUntil([&] { return guest.Copy<PlayerAvatarSync>(id) != nullptr; }));
        Run(0.3);
        PlayerAvatarSync* copy = guest.Copy<PlayerAvatarSync>(id);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsBot());
        EXPECT_FALSE(copy->IsLocalPlayer());
        EXPECT_EQ(copy->SeatIndex(), c.published) << c.seat;
        EXPECT_EQ(copy->PlayerName(), "BOT");
        EXPECT_EQ(copy->AvatarId(), c.shown) << c.seat;
        EXPECT_EQ(std::count(spawns.begin(), spawns.end(), copy), 1);
    }
    EXPECT_TRUE(Warned("[PlayerAvatarSync] Botの席番号が不正です(seatIndex=7)。0にクランプします"));
}

TEST(PlayerAvatarSyncRulesTest, LocalIdsAndFaceDistances) {
    // An id from a local mod file is replaced by the default, while built-in ids and the empty id
    // pass unchanged.
    EXPECT_EQ(PlayerAvatarSync::NormalizeLocalAvatarId("mod/alice.vrm#0123abcd"), "builtin/00");
    EXPECT_EQ(PlayerAvatarSync::NormalizeLocalAvatarId("builtin/03"), "builtin/03");
    EXPECT_EQ(PlayerAvatarSync::NormalizeLocalAvatarId(""), "");
    // A height difference of 0.10 gives 0.13. Differences of 0 and 1.0 end at the limits, 0.12 and
    // 0.35.
    EXPECT_FLOAT_EQ(PlayerAvatarSync::SolveFaceMeatDistance(1.60f - 1.50f), 0.13f);
    EXPECT_FLOAT_EQ(PlayerAvatarSync::SolveFaceMeatDistance(0.0f), 0.12f);
    EXPECT_FLOAT_EQ(PlayerAvatarSync::SolveFaceMeatDistance(1.0f), 0.35f);
}

TEST(FreeMultiStageTest, SeatsAreLookedUpSafelyAndUpright) {
    FreeMultiStage stage;
    // This stage has no seat anchors at all, so even index 0 is out of range and gives null, as a
    // negative one does.
    EXPECT_EQ(stage.GetSeatAnchor(0), nullptr);
    EXPECT_EQ(stage.GetSeatAnchor(-1), nullptr);
    const Quat tilted = Math::Euler(20.0f, -90.0f, 15.0f);
    const Vec3 euler = Math::EulerAngles(FreeMultiStage::SeatYaw(tilted));
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
    // Only the yaw survives, without the pitch of 20 and the roll of 15. -90 and 270 are the same
    // direction, so the angles are compared by their difference around the circle.
    EXPECT_NEAR(Math::DeltaAngle(euler.y, 270.0f), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace qz
