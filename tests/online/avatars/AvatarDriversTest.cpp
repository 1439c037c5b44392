#include <gtest/gtest.h>

#include "match/meat/Meat.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/engine/replication/NetworkFixture.h"
#include "tests/online/player/TestAvatar.h"

namespace qz {
namespace {

using namespace engine;
using namespace engine::net;
using engine::net::testing::Peer;
using engine::net::testing::TestNetwork;
using Reaction = AvatarReactionDriver::ReactionState;

// A guest seated at seat 1, as the guest's own peer shows it, with a rig whose reactions can be read.
class AvatarDriversTest : public qz::testing::AvatarNetworkTest {
protected:
    PlayerAvatarSync* SeatGuest(Peer& host, Peer& guest) {
        qz::testing::ConfirmPlayer(guest.Id(), 1, "Guest");
        PlayerAvatarSync& sync = SpawnAvatar(host, guest.Id(), 1, "Guest");
        const int id = sync.GetNetworkObject()->ObjectId();
        if (!RunUntil([&] {
                PlayerAvatarSync* copy = guest.Copy<PlayerAvatarSync>(id);
                return copy && copy->SeatIndex() == 1 && copy->GetComponent<AvatarReactionDriver>();
            }))
            return nullptr;
        return guest.Copy<PlayerAvatarSync>(id);
    }
};

TEST_F(AvatarDriversTest, AFedDinerBitesForAMomentAndOnlyAtItsOwnCup) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    Peer guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    PlayerAvatarSync* avatar = SeatGuest(host, guest);
    ASSERT_NE(avatar, nullptr);
    auto& rig = Object::Create("Model", &avatar->GetObject()).AddComponent<SeatedAvatarRig>();
    auto* reactions = avatar->GetComponent<AvatarReactionDriver>();
    Run(0.6);  // the driver finds the rig on its next search
    EXPECT_EQ(reactions->State(), Reaction::None);

    // Eaten at another seat's cup, or with no cup at all: no bite here.
    Meat::Eaten().Raise(nullptr, 1);
    Meat::Eaten().Raise(nullptr, 0);
    Run(0.05);
    EXPECT_EQ(reactions->State(), Reaction::None);

    // Fed at its own cup (seat 1, area 2): a bite that nods the head down, for 0.45 s.
    Meat::Eaten().Raise(nullptr, 2);
    Run(0.3);
    EXPECT_EQ(reactions->State(), Reaction::Bite);
    EXPECT_GT(rig.ExternalHeadPitch(), 3.0f);
    Run(0.25);
    EXPECT_EQ(reactions->State(), Reaction::None);
    Run(1.0);
    EXPECT_NEAR(rig.ExternalHeadPitch(), 0.0f, 0.05f);

    // Switched off, it neither bites nor holds a reaction.
    reactions->SetReactionEnabled(false);
    Meat::Eaten().Raise(nullptr, 2);
    Run(0.3);
    EXPECT_NEAR(rig.ExternalHeadPitch(), 0.0f, 0.05f);
}

}  // namespace
}  // namespace qz
