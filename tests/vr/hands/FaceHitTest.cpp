// A piece thrown at an online table into another player's face, in one process: the host flies it,
// it sticks in front of the head, every peer hears of the hit, and the headset player who was hit sees
// it splat over the eyes.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/meat/Meat.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/engine/replication/NetworkFixture.h"
#include "vr/hands/throwing/MeatFaceHit.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz::engine::net::testing {
namespace {

constexpr const char* AvatarAddress = "test/FaceAvatar";
constexpr const char* MeatAddress = "test/FaceMeat";
// Level with nothing special in x, so a throw from x 0 stays in the plane x = 0 and any sideways
// shift later comes from the head moving.
const Vec3 Head{0.0f, 0.5f, 0.7f};  // the far seat's head, facing the near seat

// Host and guest run in one process, so the static hooks on PlayerAvatarSync serve both. The
// fixture sets them up for each test and must take them back down.
class FaceHitTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // The pause flag is static and would carry over from an earlier test, so it is cleared
        // before anything has to move.
        GameDeltaTime::IsPause = false;
        // The meat template loads its mesh on the spot when it is built, so the loaders have to be
        // there before the first piece is made.
        RegisterRenderAssetLoaders();
        Template::Register(AvatarAddress, [](Object* parent) -> Object& {
            Object& o = Object::Create("PlayerAvatar", parent);
            o.AddComponent<NetworkObject>();
            auto& sync = o.AddComponent<PlayerAvatarSync>();
            Object& head = Object::Create("HeadAnchor", &o);
            // The half turn about up makes the head's forward -z, toward the thrower.
            head.GetTransform().SetPositionAndRotation(Head, Math::AngleAxis(180, Math::Up));
            sync.headAnchor = &head.GetTransform();
            sync.handLAnchor = &Object::Create("HandLAnchor", &o).GetTransform();
            sync.handRAnchor = &Object::Create("HandRAnchor", &o).GetTransform();
            return o;
        });
        Template::Register(MeatAddress, [](Object* parent) -> Object& {
            Object& o = Object::Create("Meat", parent);
            Object& visual = Object::Create("Visual", &o);
            auto& renderer = visual.AddComponent<MeshRenderer>();
            renderer.mesh = LoadMeshNow("meat/loin.mesh");
            o.AddComponent<BoxCollider>().size = {0.05f, 0.03f, 0.08f};
            o.AddComponent<NetworkObject>();
            o.AddComponent<Meat>().meshRenderer = Ref<MeshRenderer>(renderer);
            return o;
        });
        NetworkTemplates::Register(AvatarAddress);
        NetworkTemplates::Register(MeatAddress);
        // The event is static, so it fires here for the host's avatar and for the guest's copy
        // alike. Storing the sync with each hit is what tells the two apart later.
        heard = PlayerAvatarSync::FaceHit.Subscribe(
            [this](PlayerAvatarSync& sync, NetworkObject* meat) { hits.push_back({&sync, meat}); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to be gone before the fixture is. The
        // resolver below is static too and would answer later tests with this test's connection
        // id.
        PlayerAvatarSync::FaceHit.Unsubscribe(heard);
        PlayerAvatarSync::TryGetConfirmedOnlinePlayer = nullptr;
        NetworkTest::TearDown();
    }
    std::vector<std::pair<PlayerAvatarSync*, NetworkObject*>> hits;
    int heard = 0;
};

TEST_F(FaceHitTest, AThrowIntoAGuestsFaceSticksThereEveryPeerHearsAndTheGuestSeesASplat) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), guest = MakePeer(network, "Guest");
    Connect(host, {&guest}, true);
    const int guestId = guest.Id();
    // Only the guest's connection is confirmed, at seat 1. Any other connection gets seat 0 and
    // false, so the host is not taken for a confirmed player.
    PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [guestId](int32_t connection, int& seat,
                                                              std::string& name) {
        seat = connection == guestId ? 1 : 0;
        name = "Guest";
        return connection == guestId;
    };
    Object& avatarObject = NetworkTemplates::Instantiate(AvatarAddress);
    auto& avatar = *avatarObject.GetComponent<PlayerAvatarSync>();
    // The profile uses the same seat and name that the resolver gives for the guest, and is set
    // before the avatar is spawned for that client.
    avatar.ConfigureServerProfile(1, "Guest");
    ASSERT_TRUE(host->Server().Spawn(avatarObject, host->Server().FindClient(guestId)));
    Object& meatObject = NetworkTemplates::Instantiate(MeatAddress);
    ASSERT_TRUE(host->Server().Spawn(meatObject));
    Meat& meat = *meatObject.GetComponent<Meat>();
    const int avatarId = avatar.GetNetworkObject()->ObjectId();
    // The guest's copy appears only after the spawn has travelled over the test network, so its
    // pointer may be taken only after this wait.
    ASSERT_TRUE(RunUntil([&] { return guest.Copy<PlayerAvatarSync>(avatarId) != nullptr; }));
    PlayerAvatarSync* guestsAvatar = guest.Copy<PlayerAvatarSync>(avatarId);

    // The guest wears a headset: its head camera carries the splat.
    Object& eyes = Object::Create("Main Camera");
    eyes.SetTag("MainCamera");
    eyes.AddComponent<Camera>();
    // The camera takes the same pose as the avatar's head anchor, as if the guest were looking out
    // of that head.
    eyes.GetTransform().SetPositionAndRotation(Head, Math::AngleAxis(180, Math::Up));
    auto& splat = vr::VRFaceSplat::Attach(Object::Create("Rig"));

    // The host's own throw (no thrower id) from the near seat, straight at the far head.
    const Vec3 from{0.0f, 0.45f, -0.3f};
    meat.GetTransform().SetPosition(from);
    auto& settings = Object::Create("Tuning").AddComponent<vr::MeatThrowSettings>();
    // Without gravity the path is the straight line to the head: 0.05 m up over 1 m ahead, about
    // 0.25 s at 4 m/s, well inside the 2 s wait.
    settings.gravity = 0;
    settings.playHitSE = false;
    vr::MeatThrowController* flight =
        vr::MeatThrowController::Launch(&meat, glm::normalize(Head - from) * 4.0f, &settings, -1);
    ASSERT_NE(flight, nullptr);
    // The guest's copy of the avatar exists in this process as well, yet the flight counts one
    // face. StuckFace below shows that it is the host's own avatar.
    EXPECT_EQ(flight->FaceTargetCount(), 1u);
    ASSERT_TRUE(
        RunUntil([&] { return flight->CurrentPhase() == vr::MeatThrowController::Phase::FaceStick; }, 2));
    EXPECT_EQ(flight->StuckFace(), &avatar);
    const Vec3 stuck = meat.GetTransform().Position();
    EXPECT_NEAR(glm::length(stuck - Head), settings.faceSplatDistance, 1e-3f) << "0.16 m before the face";
    EXPECT_LT(stuck.z, Head.z) << "on the thrower's side of it";

    // Every peer hears of it once, the guest's own copy included; only the guest shows a splat.
    ASSERT_TRUE(RunUntil([&] { return hits.size() >= 2; }, 2));
    // The wait above ends at the second hit. Running on a little longer lets a repeated report
    // arrive, which would make the count 3.
    Run(0.1);
    EXPECT_EQ(hits.size(), 2u);
    bool guestHeard = false;
    for (auto& [sync, piece] : hits) {
        // The order in which the peers hear is not assumed, so the guest's copy may be either
        // entry.
        guestHeard |= sync == guestsAvatar;
        EXPECT_NE(piece, nullptr);
    }
    EXPECT_TRUE(guestHeard);
    // Two hits were heard but there is one splat, so the hit on the host's side adds none.
    EXPECT_EQ(splat.SplatCount(), 1u);

    // It follows the head while it sticks, then vanishes; the splat slides away after 3.2 s.
    avatar.LogicalHeadAnchor()->SetPosition(Head + Vec3(0.1f, 0.0f, 0.0f));
    Run(0.1);
    EXPECT_NEAR(meat.GetTransform().Position().x, stuck.x + 0.1f, 1e-3f);
    // A Ref turns false once its object is destroyed, so it can still be asked when the plain
    // reference to the piece may no longer be used.
    const Ref<Meat> kept(meat);
    // At least 2.2 s have passed since the hit after this run, and 3.7 s after the next one, which
    // is beyond the splat's 3.2 s.
    Run(2.0);
    EXPECT_FALSE(kept) << "gone from the face after its stick and vanish";
    Run(1.5);
    EXPECT_EQ(splat.SplatCount(), 0u);
}

TEST(FaceHitRules, RadiusTargetsAndTheSplatCurve) {
    using vr::MeatFaceHit;
    // A step that passes 0.22 m from a head hits with the default 0.18 + 0.05; 0.24 m does not.
    EXPECT_TRUE(MeatFaceHit::SweptSphereHitsPoint({-1, 0, 0.22f}, {1, 0, 0.22f}, Vec3(0.0f), 0.23f));
    EXPECT_FALSE(MeatFaceHit::SweptSphereHitsPoint({-1, 0, 0.24f}, {1, 0, 0.24f}, Vec3(0.0f), 0.23f));
    // A step of no length, as from a piece at rest, still has to test its single point: 0.1 m away
    // is inside 0.23.
    EXPECT_TRUE(MeatFaceHit::SweptSphereHitsPoint({0.1f, 0, 0}, {0.1f, 0, 0}, Vec3(0.0f), 0.23f));
    EXPECT_FALSE(MeatFaceHit::IsCandidate(3, false, 3)) << "never the thrower's own face";
    EXPECT_TRUE(MeatFaceHit::IsCandidate(3, true, 3)) << "a bot of the same host is fair game";
    EXPECT_TRUE(MeatFaceHit::IsCandidate(3, false, -1));
    EXPECT_TRUE(MeatFaceHit::IsCandidate(2, false, 3));
    auto [punch, drop0, done0] = vr::VRFaceSplat::Evaluate(0.075f, 2.0f, 1.2f);
    EXPECT_NEAR(punch, 1.2625f, 1e-5f);
    EXPECT_FALSE(done0);
    // At 2.6 s the 2.0 s hold is over and 0.6 s of the 1.2 s slide have run, so it is half way and
    // not done.
    auto [one, drop, done1] = vr::VRFaceSplat::Evaluate(2.6f, 2.0f, 1.2f);
    EXPECT_NEAR(drop, 0.0875f, 1e-5f);
    EXPECT_FALSE(done1);
    // 2.0 + 1.2 is exactly the end, and the end itself already counts as done.
    EXPECT_TRUE(std::get<2>(vr::VRFaceSplat::Evaluate(3.2f, 2.0f, 1.2f)));
    // 0.24 over the narrow side of 0.05 gives 4.8, while 0.3 over 0.08 would give only 3.75.
    EXPECT_NEAR(vr::VRFaceSplat::ComputeSplatScale({0.05f, 0.08f}, 0.3f, 0.24f), 4.8f, 1e-4f);
    // A piece without size cannot be divided by, so its scale falls back to 1.
    EXPECT_EQ(vr::VRFaceSplat::ComputeSplatScale({0.0f, 0.0f}, 0.3f, 0.24f), 1.0f);
}

}  // namespace
}  // namespace qz::engine::net::testing
