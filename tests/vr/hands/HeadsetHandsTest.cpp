// The solo hands in the real headset table, as the game builds it: what their developer's view draws,
// and which way a release counts as forward when the head is gone.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/interaction/VRGrabDebugVisualizer.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::testing {

using namespace engine;
using vr::VRGrabDebugVisualizer;
using xr::Hand;

namespace {

struct DebugViewOn {
    DebugViewOn() { VRGrabDebugVisualizer::Enabled = true; }
    ~DebugViewOn() { VRGrabDebugVisualizer::Enabled = false; }
};

// The lines of one colour that run along the ray, and the longest of them.
struct RayLines {
    int count = 0;
    float longest = 0;
};

RayLines LinesAlong(const VRGrabDebugVisualizer& view, Vec4 color, Vec3 direction) {
    RayLines found;
    for (const auto& line : view.Lines()) {
        if (line.color != color) continue;
        ++found.count;
        const Vec3 d = line.b - line.a;
        if (glm::length(d) > 1e-4f && glm::dot(glm::normalize(d), direction) > 0.9999f)
            found.longest = std::max(found.longest, glm::length(d));
    }
    return found;
}

}  // namespace

class HeadsetHands : public VRSceneTest {
protected:
    void SetUp() override {
        VRSceneTest::SetUp();
        LoadScene("GameFree");
        Run(0.3f);
    }
};

// The developer's view draws the pointing ray as far as it found a vegetable, or faded over its whole
// length when it found nothing: its centre line, four lines at the sphere's radius and a ring at its end.
TEST_F(HeadsetHands, TheGrabDebugViewDrawsTheFarRayToWhatItFoundOrItsWholeLength) {
    DebugViewOn on;
    vr::VRMeatInteractor* hand = RightHand();
    ASSERT_NE(hand, nullptr);
    VRGrabDebugVisualizer& view = VRGrabDebugVisualizer::Install(*hand);
    ASSERT_NE(PointFromAfarAtAnOnion(), nullptr);
    ASSERT_TRUE(hand->IsRayHover());
    const auto& ray = hand->RayDebug();
    const Vec3 direction = glm::normalize(ray.direction);
    const RayLines hit = LinesAlong(view, VRGrabDebugVisualizer::RayColor, direction);
    EXPECT_EQ(hit.count, 1 + 4 + VRGrabDebugVisualizer::SphereSegments);
    EXPECT_NEAR(hit.longest, ray.hitDistance, 1e-3f);
    EXPECT_EQ(LinesAlong(view, VRGrabDebugVisualizer::RayMissColor, direction).count, 0);

    // Pointing up at nothing: the whole length, faded.
    PlaceTip(Hand::Right, HeadPosition() + Vec3(0.3f, 0.0f, 0.2f), Math::Euler(-80, 0, 0));
    Frames(2);
    ASSERT_TRUE(hand->RayDebug().executed);
    ASSERT_EQ(hand->RayDebug().hitDistance, -1.0f);
    const RayLines miss =
        LinesAlong(view, VRGrabDebugVisualizer::RayMissColor, glm::normalize(hand->RayDebug().direction));
    EXPECT_EQ(miss.count, 1 + 4 + VRGrabDebugVisualizer::SphereSegments);
    EXPECT_NEAR(miss.longest, hand->rayGrabMaxDistance, 1e-3f);
    EXPECT_EQ(LinesAlong(view, VRGrabDebugVisualizer::RayColor, direction).count, 0);

    // Holding a piece, the hand does not search, and no ray is drawn.
    ASSERT_NE(TakeFromDish(), nullptr);
    Frames(1);
    EXPECT_EQ(LinesAlong(view, VRGrabDebugVisualizer::RayMissColor, direction).count, 0);
    EXPECT_EQ(LinesAlong(view, VRGrabDebugVisualizer::RayColor, direction).count, 0);
}

// A release is weighed against the player's forward: the head's, else the seat's, never the way the
// controller happens to point.
TEST_F(HeadsetHands, WithoutAHeadAThrowsForwardIsTheSeats) {
    vr::VRMeatInteractor* hand = RightHand();
    ASSERT_NE(hand, nullptr);
    auto* bootstrap = World::FindFirst<vr::VRSceneBootstrap>();
    ASSERT_NE(bootstrap, nullptr);
    PlaceTip(Hand::Right, HeadPosition() + Vec3(0.3f, -0.2f, 0.2f), Math::Euler(0, 90, 0));
    Frames(1);
    ASSERT_LT(glm::dot(hand->GetTransform().Forward(), bootstrap->SeatForward()), 0.2f)
        << "the controller points aside";
    Object& head = Rig().head->GetObject();
    ASSERT_TRUE(head.CompareTag("MainCamera"));
    head.SetTag("Untagged");
    const Vec3 forward = vr::VRMeatInteractor::ThrowForward(hand);
    head.SetTag("MainCamera");
    EXPECT_GT(glm::dot(forward, bootstrap->SeatForward()), 0.9999f);
}

}  // namespace qz::testing
