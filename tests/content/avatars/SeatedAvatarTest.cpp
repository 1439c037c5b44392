#include <gtest/gtest.h>

#include <map>

#include "content/avatars/AvatarContent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "online/avatars/SeatedAvatarRig.h"

namespace qz {
namespace {

using namespace engine;

// A baked figure seated on a seat anchor of a four-player table, with the three anchors its rig follows.
struct SeatedFigure {
    Object* seat = nullptr;
    Object* model = nullptr;
    Transform *head = nullptr, *handL = nullptr, *handR = nullptr;
    SeatedAvatarRig* rig = nullptr;
};

class SeatedAvatarTest : public ::testing::Test {
protected:
    static constexpr int PlayerNum = 4;

    void SetUp() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
        Time::Reset();
        RegisterRenderAssetLoaders();
        content::RegisterAvatarTemplates();
        SceneManager::Register("Seats", [](Scene&) { content::AddFreeMultiStage(PlayerNum); });
        SceneManager::Load("Seats");
        FrameLoop::RunFrame(1.0 / 60);
        stage = World::FindFirst<FreeMultiStage>();
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
    }

    // Places the figure as the player avatar is placed, with anchors where the fixed-view driver rests them.
    SeatedFigure Seat(int avatar, int seatIndex) {
        SeatedFigure f;
        Transform* anchor = stage->GetSeatAnchor(seatIndex);
        f.seat = &Object::Create("Player_" + std::to_string(seatIndex));
        f.seat->GetTransform().SetPositionAndRotation(anchor->Position(),
                                                      FreeMultiStage::SeatYaw(anchor->Rotation()));
        const auto point = [&](const char* name, Vec3 local) {
            Object& o = Object::Create(name, f.seat);
            o.GetTransform().SetLocalPosition(local);
            return &o.GetTransform();
        };
        f.head = point("Head", {0.0f, 0.44f, 0.05f});
        f.handL = point("HandL", {-0.2f, 0.19f, 0.42f});
        f.handR = point("HandR", {0.2f, 0.28f, 0.35f});
        auto made = Assets::LoadNow(content::AvatarModelAddress(avatar)).Result<Template>();
        f.model = &made->Instantiate(f.seat);
        f.rig =
            AvatarIKRigBuilder::Build(*f.model, content::SeatedController(), 1.3f, f.head, f.handL, f.handR);
        return f;
    }

    FreeMultiStage* stage = nullptr;
};

struct Arm {
    Vec3 shoulder, elbow, hand;
};

Arm ArmOf(TwoBoneIKConstraint* ik) {
    return {ik->root->Position(), ik->mid->Position(), ik->tip->Position()};
}

// How far the elbow stands out from the shoulder-hand line toward the front and the top of the body: a
// natural elbow points down or back, a bent-back one forward and up.
float ElbowForwardUp(const Arm& arm, Vec3 forward) {
    const Vec3 line = Math::Normalized(arm.hand - arm.shoulder);
    const Vec3 out = (arm.elbow - arm.shoulder) - line * glm::dot(arm.elbow - arm.shoulder, line);
    return glm::dot(out, Math::Normalized(forward + Math::Up));
}

TEST_F(SeatedAvatarTest, EverySeatedFigureSitsOnItsSeatAndReachesTheTable) {
    // The elbow measure itself: a natural elbow below the line reads negative, a bent-back one positive.
    EXPECT_LT(ElbowForwardUp({{0, 0, 0}, {0, -0.1f, 0.15f}, {0, 0, 0.3f}}, Math::Forward), 0.0f);
    EXPECT_GT(ElbowForwardUp({{0, 0, 0}, {0, 0.1f, 0.15f}, {0, 0, 0.3f}}, Math::Forward), 0.05f);
    for (int avatar = 0; avatar < content::BuiltInAvatarCount; ++avatar) {
        for (int seat = 0; seat < PlayerNum; ++seat) {
            SCOPED_TRACE("avatar " + std::to_string(avatar) + " seat " + std::to_string(seat));
            SeatedFigure f = Seat(avatar, seat);
            ASSERT_NE(f.rig, nullptr);
            FrameLoop::RunFrames(30, 1.0 / 60);

            const Vec3 seatAt = f.seat->GetTransform().Position();
            const Vec3 forward = f.seat->GetTransform().Forward();
            Animator& animator = *f.rig->GetAnimator();
            // Scaled to the common head height, then sunk until the buttocks rest on the seat, 1 cm in.
            const float headAboveSeat = f.rig->HeadBone()->Position().y - seatAt.y;
            EXPECT_GT(headAboveSeat, 0.40f);
            EXPECT_LT(headAboveSeat, 0.60f);
            auto butt = AvatarIKRigBuilder::TryMeasureButtBottomY(
                *f.model, animator, *animator.GetBoneTransform(HumanBone::Hips), 1.3f);
            ASSERT_TRUE(butt.found);
            EXPECT_EQ(butt.mode, "weights");
            EXPECT_NEAR(butt.bottomY, seatAt.y - 0.01f, 0.01f);
            // The hips above the seat and over it, not floating or sunk through.
            const Vec3 hips = animator.GetBoneTransform(HumanBone::Hips)->Position();
            EXPECT_GT(hips.y, seatAt.y);
            EXPECT_LT(hips.y - seatAt.y, 0.15f);
            EXPECT_LT(glm::length(Vec2(hips.x - seatAt.x, hips.z - seatAt.z)), 0.1f);

            // Both hands reach their anchors on the table, elbows down or back.
            for (auto [ik, source] :
                 {std::pair{f.rig->LeftArmIK(), f.handL}, std::pair{f.rig->RightArmIK(), f.handR}}) {
                const Arm arm = ArmOf(ik);
                EXPECT_LT(glm::length(arm.hand - source->Position()), 0.02f);
                EXPECT_LT(ElbowForwardUp(arm, forward), 0.01f);
            }
            f.seat->Destroy();
            FrameLoop::RunFrame(1.0 / 60);
        }
    }
}

TEST_F(SeatedAvatarTest, AFarReachStopsAtTheArmAndLeansTheBody) {
    SeatedFigure f = Seat(2, 0);
    ASSERT_NE(f.rig, nullptr);
    const float length = f.rig->RightArmLength();
    ASSERT_GT(length, 0.3f);
    // The right hand goes for the grate's centre, far beyond the arm.
    f.handR->SetPosition({0.0f, 0.0f, 0.0f});
    FrameLoop::RunFrames(120, 1.0 / 60);
    const Arm arm = ArmOf(f.rig->RightArmIK());
    EXPECT_LE(glm::length(arm.hand - arm.shoulder), 1.12f * length + 0.01f);
    EXPECT_LT(ElbowForwardUp(arm, f.seat->GetTransform().Forward()), 0.01f);
    EXPECT_NEAR(f.rig->LeanAngle(), SeatedAvatarRig::MaxLeanAngle, 1.0f);

    // A hand held far from the head fades out and the arm goes back to the seated pose.
    f.handR->SetPosition(f.rig->HeadBone()->Position() + Vec3(0.0f, 0.0f, 1.6f));
    FrameLoop::RunFrames(120, 1.0 / 60);
    EXPECT_LT(f.rig->RightArmIK()->weight, 0.01f);
    EXPECT_GT(f.rig->LeftArmIK()->weight, 0.99f);
}

TEST_F(SeatedAvatarTest, ReactionsEaseInAndOut) {
    SeatedFigure f = Seat(0, 1);
    ASSERT_NE(f.rig, nullptr);
    // A hand at rest by the shoulder asks for no lean of its own.
    f.handR->SetPosition(f.rig->RightArmIK()->root->Position() + Vec3(0.0f, -0.1f, 0.0f));
    f.rig->SetReaction(10, 5);
    f.rig->Tick(0.1f, 0);
    EXPECT_NEAR(f.rig->ExternalHeadPitch(), 5 * (1 - std::exp(-0.6f)), 1e-3f);
    EXPECT_NEAR(f.rig->LeanAngle(), 10 * (1 - std::exp(-0.4f)), 1e-3f);
    for (int i = 0; i < 60; ++i) f.rig->Tick(0.1f, 0);
    f.rig->SetReaction(0, 0);
    const float lean = f.rig->LeanAngle();
    f.rig->Tick(0.1f, 0);
    EXPECT_NEAR(f.rig->LeanAngle(), lean * std::exp(-0.22f), 1e-2f);  // out at the slower rate
}

TEST_F(SeatedAvatarTest, TheFingersCloseRoundTheHeldToolAndTheThumbBendsInEveryGrip) {
    SeatedFigure f = Seat(0, 1);
    ASSERT_NE(f.rig, nullptr);
    auto* poser = f.model->GetComponent<HandGripPoser>();
    ASSERT_NE(poser, nullptr);
    Animator* animator = f.model->GetComponentInChildren<Animator>();
    ASSERT_NE(animator, nullptr);
    const auto at = [&](HumanBone bone) { return animator->GetBoneTransform(bone)->Position(); };
    // The side the palm faces: fingers and thumb close that way. The poser moves no bone of the palm.
    const Vec3 palm =
        Math::Normalized(glm::cross(at(HumanBone::RightMiddleProximal) - at(HumanBone::RightHand),
                                    at(HumanBone::RightIndexProximal) - at(HumanBone::RightLittleProximal)));
    struct Shape {
        float thumbTowardPalm, indexToWrist, ringToWrist;
    };
    const auto shape = [&] {
        return Shape{glm::dot(at(HumanBone::RightThumbDistal) - at(HumanBone::RightHand), palm),
                     glm::distance(at(HumanBone::RightIndexDistal), at(HumanBone::RightHand)),
                     glm::distance(at(HumanBone::RightRingDistal), at(HumanBone::RightHand))};
    };
    for (const auto& pose : poser->Poses()) pose.Bone->SetLocalRotation(pose.RestLocalRotation);
    const Shape open = shape();
    using Grip = HandGripPoser::Grip;
    std::map<Grip, Shape> held;
    for (Grip grip : {Grip::Empty, Grip::Tongs, Grip::Chopsticks}) {
        poser->SetGrip(HandGripPoser::Side::Right, grip);
        poser->Apply();
        held[grip] = shape();
        const int g = static_cast<int>(grip);
        EXPECT_GT(held[grip].thumbTowardPalm, open.thumbTowardPalm + 0.01f) << "the thumb bends, grip " << g;
        EXPECT_LT(held[grip].indexToWrist, open.indexToWrist - 0.003f) << "the index curls, grip " << g;
    }
    // The tongs take a fist; chopsticks keep the index forward but tuck the ring finger as far; an
    // empty hand closes least.
    EXPECT_LT(held[Grip::Tongs].indexToWrist, held[Grip::Chopsticks].indexToWrist - 0.002f);
    EXPECT_LT(held[Grip::Chopsticks].ringToWrist, held[Grip::Empty].ringToWrist - 0.002f);
    EXPECT_LT(held[Grip::Tongs].ringToWrist, held[Grip::Empty].ringToWrist - 0.002f);
    // Each hand keeps its own grip.
    EXPECT_EQ(poser->GripOf(HandGripPoser::Side::Left), Grip::Empty);
}

}  // namespace
}  // namespace qz
