/*
 * Checks the driver that makes up head and hand poses for an avatar at a fixed seat. The fixture
 * creates the avatar, lets EnsureDriver attach the driver, and then advances time in frames of 10
 * ms, asking for a pose after each. The expected positions are the avatar's position plus an
 * offset, which works without any turning because the avatar's rotation is the identity.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz {
namespace {

using namespace engine;
using State = FixedViewAvatarDriver::EatMotionState;

class FixedViewAvatarDriverTest : public engine::testing::EmptySceneTest {
protected:
    void SetUp() override {
        EmptySceneTest::SetUp();
        Object& o = Object::Create("PlayerAvatar");
        o.GetTransform().SetPositionAndRotation({0.4f, -0.15f, -0.7f}, Math::Identity);
        avatar = &o.AddComponent<PlayerAvatarSync>();
        driver = FixedViewAvatarSetup::EnsureDriver(avatar, 0.1f);
    }
    void Step(float seconds, AvatarPose* right = nullptr) {
        // Rounding, not truncating, keeps a product that lands just under a whole number from
        // losing a frame. With 0.15 this makes 15 frames, and right ends up holding the last one's
        // pose.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i) {
            FrameLoop::RunFrame(0.01);
            AvatarPose h, l, r;
            driver->TryGetPose(h, l, r);
            if (right) *right = r;
        }
    }
    PlayerAvatarSync* avatar = nullptr;
    FixedViewAvatarDriver* driver = nullptr;
};

TEST_F(FixedViewAvatarDriverTest, ItBecomesThePoseSourceOnceAndNeverReplacesAnother) {
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(avatar->PoseSource(), driver);
    // A second call finds the driver already in place: it returns the same one and only takes over
    // the new table height.
    EXPECT_EQ(FixedViewAvatarSetup::EnsureDriver(avatar, 0.2f), driver);
    EXPECT_FLOAT_EQ(driver->tableHeight, 0.2f);
    EXPECT_EQ(FixedViewAvatarSetup::EnsureDriver(nullptr, 0.1f), nullptr);

    Object& other = Object::Create("Other");
    auto& sync = other.AddComponent<PlayerAvatarSync>();
    struct Fixed : IAvatarPoseSource {
        bool TryGetPose(AvatarPose&, AvatarPose&, AvatarPose&) override { return true; }
    } fixed;
    // The avatar already has a source of another kind, so EnsureDriver must return null and leave
    // that source set.
    sync.SetPoseSource(&fixed);
    EXPECT_EQ(FixedViewAvatarSetup::EnsureDriver(&sync, 0.1f), nullptr);
    EXPECT_EQ(sync.PoseSource(), &fixed);
}

TEST_F(FixedViewAvatarDriverTest, WithoutACursorTheHandRestsAtTheNeutralPoint) {
    AvatarPose head, left, right;
    ASSERT_TRUE(driver->TryGetPose(head, left, right));
    const Vec3 origin = avatar->GetTransform().Position();
    // With the avatar at (0.4, -0.15, -0.7) the head belongs at (0.4, 0.29, -0.65).
    EXPECT_LT(glm::length(head.position - (origin + Vec3(0, 0.44f, 0.05f))), 1e-5f);
    EXPECT_LT(glm::length(right.position - (origin + Vec3(0.2f, 0.28f, 0.35f))), 1e-5f);
    EXPECT_LT(glm::length(left.position - (origin + Vec3(-0.2f, 0.19f, 0.42f))), 0.01f);  // a slight wander
    // The head looks down toward the hand, within its limits.
    const Vec3 euler = Math::EulerAngles(head.rotation);
    // DeltaAngle gives a signed pitch, so a head tilted up and reported as 350 is judged as -10.
    EXPECT_GE(Math::DeltaAngle(0, euler.x), 5.0f - 1e-3f);
    EXPECT_LE(Math::DeltaAngle(0, euler.x), 45.0f + 1e-3f);
}

TEST_F(FixedViewAvatarDriverTest, TheEatMotionGoesToTheMouthAndBackOnTime) {
    driver->DebugForceEatMotion();
    EXPECT_TRUE(driver->IsEatMotionActive());
    // The steps add up to 0.20 s on the way up, 0.30 and 0.45 at the mouth, 0.55 and 0.75 on the
    // way back, and 0.85 finished. Each change of state is thus pinned to a window of 0.1 s, not
    // to an exact frame.
    Step(0.2f);
    EXPECT_EQ(driver->GetEatMotionState(), State::ToMouth);
    Step(0.1f);
    EXPECT_EQ(driver->GetEatMotionState(), State::AtMouth);
    AvatarPose right;
    Step(0.15f, &right);
    // At the mouth: in front of and below the synthetic head.
    const Vec3 mouth = avatar->GetTransform().Position() + Vec3(0, 0.44f - 0.06f, 0.05f + 0.12f);
    EXPECT_LT(glm::length(right.position - mouth), 0.03f);
    Step(0.1f);  // 0.45 s at the mouth ended
    EXPECT_EQ(driver->GetEatMotionState(), State::Return);
    Step(0.2f);
    EXPECT_EQ(driver->GetEatMotionState(), State::Return);
    Step(0.1f);
    EXPECT_EQ(driver->GetEatMotionState(), State::Normal);
    EXPECT_FALSE(driver->IsEatMotionActive());
}

TEST_F(FixedViewAvatarDriverTest, SeatedScaleScalesLengthsNotAngles) {
    driver->SetSeatedScale(2.0f);
    // Twice the scale doubles each length, such as the head's 0.44 to 0.88, while the yaw limit
    // stays at 40 degrees.
    EXPECT_FLOAT_EQ(driver->maxHandDistance, 2.4f);
    EXPECT_FLOAT_EQ(driver->headLocalOffset.y, 0.88f);
    EXPECT_FLOAT_EQ(driver->mouthFromHeadBone.z, 0.13f);
    EXPECT_FLOAT_EQ(driver->idleHoverHeight, 0.04f);
    EXPECT_FLOAT_EQ(driver->maxHeadYaw, 40.0f);
}

}  // namespace
}  // namespace qz
