/*
 * Tests how NetworkTransform carries poses between peers, in both directions of authority. The
 * root of the test object is moved by the server and its Hand child by the owning client; each
 * test moves one of them, lets frames run and compares the copies on the other peers. Copies are
 * found through the object id, so an object has to be spawned before it can be compared. Traffic
 * counters of the TestNetwork show when nothing should be sent at all.
 */
#include "NetworkFixture.h"
#include "engine/replication/NetworkTransform.h"

namespace qz::engine::net::testing {
namespace {

// Notes where the object stood when each change of `stage` reached this client.
class StageWatch : public NetworkBehaviour {
public:
    SyncVar<int32_t> stage{this, 0};
    std::vector<Vec3> seenAt;

protected:
    void OnStartClient() override {
        stage.OnChange().Subscribe(this, [this](int32_t, int32_t, bool asServer) {
            // Calls made for the server side are skipped. The position is read inside the
            // callback, since the tests are about where the object stands at that very moment.
            if (!asServer) seenAt.push_back(GetTransform().LocalPosition());
        });
    }
};

constexpr const char* MovingAddress = "test/Moving";

class TransformSyncTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Template::Register(MovingAddress, [](Object* parent) -> Object& {
            Object& o = Object::Create("Moving", parent);
            o.AddComponent<NetworkObject>();
            o.AddComponent<NetworkTransform>();
            o.AddComponent<StageWatch>();
            Object& hand = Object::Create("Hand", &o);
            // The hand belongs to the owner while the root keeps the default settings, so one
            // object covers both directions.
            hand.AddComponent<NetworkTransform>(
                NetworkTransformSettings{.authority = NetworkTransformSettings::Authority::Owner});
            return o;
        });
        NetworkTemplates::Register(MovingAddress);
    }
    // Without an owner id the connection passed on is null, and the object spawns owned by nobody.
    Object& SpawnMoving(Peer& server, int owner = -1) {
        Object& o = NetworkTemplates::Instantiate(MovingAddress);
        EXPECT_TRUE(server->Server().Spawn(o, owner >= 0 ? server->Server().FindClient(owner) : nullptr));
        return o;
    }
    // Null as long as the peer has no copy, which lets RunUntil wait for one.
    static Object* CopyOf(Peer& peer, const Object& original) {
        NetworkObject* o = peer->FindObject(original.GetComponent<NetworkObject>()->ObjectId());
        return o ? &o->GetObject() : nullptr;
    }
};

// A NaN in either position makes the comparison false, so a broken pose never counts as near.
bool Near(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

TEST_F(TransformSyncTest, ObserversFollowTheServersPoseWithScaleAndHearNothingOnceItRests) {
    TestNetwork& network = Network({.loss = 0.2, .minDelay = 0.05, .maxDelay = 0.1, .seed = 3});
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Object& moving = SpawnMoving(server);
    ASSERT_TRUE(RunUntil([&] { return CopyOf(a, moving) != nullptr; }));
    Object& copy = *CopyOf(a, moving);

    // One second of movement that ends at x = 0.59, a yaw of 177 degrees and a scale of 1.59.
    for (int frame = 0; frame < 60; ++frame) {
        moving.GetTransform().SetLocalPosition(Vec3(frame * 0.01f, 0.5f, 0));
        moving.GetTransform().SetLocalRotation(Math::Euler(Vec3(0, frame * 3.0f, 0)));
        moving.GetTransform().SetLocalScale(Vec3(1 + frame * 0.01f));
        FrameLoop::RunFrame(1.0 / 60);
    }
    const Transform& target = moving.GetTransform();
    ASSERT_TRUE(
        RunUntil([&] { return Near(copy.GetTransform().LocalPosition(), target.LocalPosition()); }, 5));
    EXPECT_TRUE(Near(copy.GetTransform().LocalScale(), target.LocalScale()));
    // The absolute value is needed because q and -q are the same rotation. 0.9999 allows a
    // difference of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(copy.GetTransform().LocalRotation(), target.LocalRotation())), 0.9999f);

    // Time for the last retransmissions and acknowledgements to pass; with a fifth of the
    // datagrams lost, some are still outstanding when the pose first matches.
    Run(1);
    const uint64_t before = network.bytesToClients;
    Run(2);
    // The counter includes acknowledgements and lost datagrams, so equality means that not one
    // byte of payload or overhead went to a client.
    EXPECT_EQ(network.bytesToClients, before);
}

TEST_F(TransformSyncTest, AChangeThatComesWithAPoseFindsThePoseInPlace) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Object& moving = SpawnMoving(server);
    Run(0.2);
    Object* copy = CopyOf(a, moving);
    ASSERT_NE(copy, nullptr);

    // The pose is set before the stage, so the copy has to be in place by the time the change is
    // announced.
    moving.GetTransform().SetLocalPosition(Vec3(1, 2, 3));
    moving.GetComponent<StageWatch>()->stage.Set(1);
    Run(0.2);
    ASSERT_EQ(copy->GetComponent<StageWatch>()->seenAt.size(), 1u);
    EXPECT_TRUE(Near(copy->GetComponent<StageWatch>()->seenAt[0], Vec3(1, 2, 3)));

    // Picked up here and let go there within one tick: two changes, each with its own pose.
    moving.GetTransform().SetLocalPosition(Vec3(4, 0, 0));
    moving.GetComponent<StageWatch>()->stage.Set(2);
    moving.GetTransform().SetLocalPosition(Vec3(6, 0, 0));
    moving.GetComponent<StageWatch>()->stage.Set(3);
    Run(0.2);
    const auto& seen = copy->GetComponent<StageWatch>()->seenAt;
    ASSERT_EQ(seen.size(), 3u);
    // Sending only the pose at the end of the tick would show x = 6 for both changes. The 4 proves
    // that the pose was taken when the stage was set.
    EXPECT_TRUE(Near(seen[1], Vec3(4, 0, 0)));
    EXPECT_TRUE(Near(seen[2], Vec3(6, 0, 0)));
}

TEST_F(TransformSyncTest, AnOwnersPoseReachesEveryoneButNonsenseIsDropped) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A"), b = MakePeer(network, "B");
    Connect(server, {&a, &b});
    Object& moving = SpawnMoving(server, a.Id());
    Run(0.2);
    Object *mine = CopyOf(a, moving), *theirs = CopyOf(b, moving);
    ASSERT_TRUE(mine && theirs);
    Transform& myHand = mine->Find("Hand")->GetTransform();

    myHand.SetLocalPosition(Vec3(0.3f, 1.2f, 0.1f));
    Run(0.5);
    EXPECT_TRUE(Near(moving.Find("Hand")->GetTransform().LocalPosition(), Vec3(0.3f, 1.2f, 0.1f)));
    EXPECT_TRUE(Near(theirs->Find("Hand")->GetTransform().LocalPosition(), Vec3(0.3f, 1.2f, 0.1f)));
    // The owner's own hand must not be disturbed by its pose coming back through the server.
    EXPECT_TRUE(Near(myHand.LocalPosition(), Vec3(0.3f, 1.2f, 0.1f)));

    // Someone else's hand is not theirs to move.
    theirs->Find("Hand")->GetTransform().SetLocalPosition(Vec3(9, 9, 9));
    // The owner is allowed to move this hand, so here it is the value itself that has to be turned
    // down.
    myHand.SetLocalPosition(Vec3(std::nanf(""), 0, 0));
    Run(0.5);
    // Neither the 9s of the client that does not own it nor the NaN got through: the server keeps
    // the last good pose.
    EXPECT_TRUE(Near(moving.Find("Hand")->GetTransform().LocalPosition(), Vec3(0.3f, 1.2f, 0.1f)));
    // A bad pose costs the sender only that pose, not its connection.
    EXPECT_TRUE(a->Client().Started());
}

TEST_F(TransformSyncTest, AnOwnersWanderWithinItsThresholdsCostsNothingAndAReachStillArrives) {
    Template::Register("test/Wandering", [](Object* parent) -> Object& {
        Object& o = Object::Create("Wandering", parent);
        o.AddComponent<NetworkObject>();
        Object& hand = Object::Create("Hand", &o);
        NetworkTransformSettings settings{.authority = NetworkTransformSettings::Authority::Owner};
        // Set well above the wander below, whose offset from rest stays within 0.005 and whose
        // turn stays under 2 degrees.
        settings.positionThreshold = 0.01f;
        settings.rotationThresholdDegrees = 3.0f;
        hand.AddComponent<NetworkTransform>(settings);
        return o;
    });
    NetworkTemplates::Register("test/Wandering");
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A"), b = MakePeer(network, "B");
    Connect(server, {&a, &b});
    Object& o = NetworkTemplates::Instantiate("test/Wandering");
    ASSERT_TRUE(server->Server().Spawn(o, server->Server().FindClient(a.Id())));
    Run(0.3);
    Object *mine = CopyOf(a, o), *theirs = CopyOf(b, o);
    ASSERT_TRUE(mine && theirs);
    Transform& hand = mine->Find("Hand")->GetTransform();
    const Vec3 rest(0.2f, 0.3f, 0.4f);
    hand.SetLocalPosition(rest);
    // The resting pose has to be sent and settled first, since the wander is meant to stay within
    // the thresholds around it.
    Run(1);
    ASSERT_TRUE(Near(theirs->Find("Hand")->GetTransform().LocalPosition(), rest));

    // Three seconds of a few millimetres and a degree of wander: nothing goes out.
    const uint64_t before = network.bytesToServer;
    for (int frame = 0; frame < 180; ++frame) {
        const float t = static_cast<float>(frame) / 60;
        // At most 0.004 and 0.003 on two axes, which together make 0.005, half the threshold.
        hand.SetLocalPosition(rest + Vec3(0.004f * std::sin(t * 2), 0.003f * std::cos(t * 3), 0));
        hand.SetLocalRotation(Math::Euler(Vec3(std::sin(t), 1.2f * std::cos(t * 2), 0)));
        FrameLoop::RunFrame(1.0 / 60);
    }
    EXPECT_EQ(network.bytesToServer, before);

    // A reach of a few centimetres and a turn of the wrist reach everyone.
    const Vec3 reach = rest + Vec3(0.05f, -0.02f, 0.03f);
    const Quat turned = Math::Euler(Vec3(0, 10, 0));
    hand.SetLocalPositionAndRotation(reach, turned);
    Run(1);
    // Looks at the server's original and at the other client's copy. The pose must arrive exactly,
    // not short of it by up to a threshold.
    for (Object* peer : {&o, theirs}) {
        const Transform& seen = peer->Find("Hand")->GetTransform();
        EXPECT_TRUE(Near(seen.LocalPosition(), reach)) << peer->Name();
        EXPECT_GT(std::abs(glm::dot(seen.LocalRotation(), turned)), 0.9999f) << peer->Name();
    }
}

TEST_F(TransformSyncTest, AnObserverThatMovesTheObjectItselfIsLeftAloneUntilItLetsGo) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    Object& moving = SpawnMoving(server);
    Run(0.2);
    Object* copy = CopyOf(a, moving);
    ASSERT_NE(copy, nullptr);
    auto* sync = copy->GetComponent<NetworkTransform>();

    // While this is set, poses from the server leave the copy where its own side puts it.
    sync->SetGiveWay(true);
    copy->GetTransform().SetLocalPosition(Vec3(5, 0, 0));
    moving.GetTransform().SetLocalPosition(Vec3(-1, 0, 0));
    Run(0.5);
    EXPECT_TRUE(Near(copy->GetTransform().LocalPosition(), Vec3(5, 0, 0)));
    // The server has not moved the object since, so the copy has to catch up with the pose that
    // came in while it gave way, with no new change to prompt it.
    sync->SetGiveWay(false);
    Run(0.5);
    EXPECT_TRUE(Near(copy->GetTransform().LocalPosition(), Vec3(-1, 0, 0)));
}

// A host that has been up a while counts more ticks than a client that joins: the host's own client,
// which sees the values the server passes on, must not make the server take the owner's later poses
// for older ones.
TEST_F(TransformSyncTest, AHostFollowsAJoinersHandWhileItMoves) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host");
    ASSERT_TRUE(host->Server().StartConnection());
    // The server is started first: only then does the transport take this client as the host's
    // own.
    ASSERT_TRUE(host->Client().StartConnection());
    // Puts the host's tick count ahead of that of the client made next, which is the condition
    // under test.
    Run(1);
    Peer a = MakePeer(network, "A");
    Connect(host, {&a});
    ASSERT_TRUE(RunUntil([&] { return host->Client().IsAuthenticated(); }));
    Object& moving = SpawnMoving(host, a.Id());
    ASSERT_TRUE(RunUntil([&] { return CopyOf(a, moving) != nullptr; }));
    Transform& mine = CopyOf(a, moving)->Find("Hand")->GetTransform();
    const Transform& seen = moving.Find("Hand")->GetTransform();
    // A common starting point, so that the distance measured later is lag alone.
    mine.SetLocalPosition(Vec3(0.0f));
    Run(0.5);

    // Half a metre a second for a second: the host keeps within a few sends of the hand all the way.
    float worst = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        mine.SetLocalPosition(Vec3(0.5f * static_cast<float>(frame) / 60, 0, 0));
        FrameLoop::RunFrame(1.0 / 60);
        // The first 20 frames are left out to let the stream get going.
        if (frame > 20) worst = std::max(worst, glm::length(seen.LocalPosition() - mine.LocalPosition()));
    }
    // At half a metre a second, 0.15 is 0.3 s of lag. A host that stopped following would be up to
    // 0.5 behind by the last frame.
    EXPECT_LT(worst, 0.15f);
}

}  // namespace
}  // namespace qz::engine::net::testing
