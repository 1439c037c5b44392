// The hands of a headset player driving the chopstick cursor through the shared projection, as at an
// online table, at the real table: the piece goes where the cursor takes it, and at the mouth the cursor
// moves onto the player's own eat area.
#include <gtest/gtest.h>

#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/table/EatAreaCollider.h"
#include "tests/vr/hands/HandsFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/online/VRNetCursorDriver.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

const Quat Down = Math::Euler(60, 0, 0);

// Stands between the cursor and the driver and writes down every poll.
class PollLog : public ICursorInputSource {
public:
    explicit PollLog(vr::VRNetCursorDriver& driver) : driver(driver) {}
    void Poll(Cursor::PollData& data) override {
        driver.Poll(data);
        polls.push_back(data);
    }
    vr::VRNetCursorDriver& driver;
    std::vector<Cursor::PollData> polls;
};

}  // namespace

class NetCursorDriver : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        if (HasFatalFailure()) return;
        // The solo hands stand down; the table's fixed camera is the shared projection.
        hands.left->SetEnabled(false);
        hands.right->SetEnabled(false);
        NetProjection::SetOverride(World::Find("Main Camera")->GetComponent<Camera>());
        // The player's own eat area (seat 0 eats at area 1), where the flat table has its cup.
        Object& area = Object::Create("EatArea_1");
        area.SetLayer(TableLayers::Area);
        area.SetTag("eat_area");
        area.GetTransform().SetPosition({0.43f, 0.02f, -0.285f});
        auto& box = area.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {0.17f, 0.10f, 0.17f};
        area.AddComponent<EatAreaCollider>().id = 1;

        Object& made = Assets::LoadNow(content::CursorTemplateAddress).Result<Template>()->Instantiate();
        cursor = made.GetComponent<Cursor>();
        cursor->InitializeStandalone();
        cursor->SetOverlayVisible(false);
        driver = &Object::Create("VRNetCursorDriver").AddComponent<vr::VRNetCursorDriver>();
        driver->AddHand(hands.right->AttachPoint(), Hand::Right, false, hands.right);
        driver->AddHand(hands.left->AttachPoint(), Hand::Left, true, hands.left);
        Frames(2);
        ASSERT_EQ(driver->BoundCursor(), cursor);
        ASSERT_EQ(cursor->InputSource(), driver);
    }
    void TearDown() override {
        NetProjection::ClearOverride();
        HandsTest::TearDown();
    }
    Meat* TakeFromDish() {
        PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
        Frames(2);
        Grip(Hand::Right, true);
        Frames(2);
        return cursor->HoldMeatObject();
    }
    Vec3 Mouth() const {
        const Transform* head = &World::FindWithTag("MainCamera")->GetTransform();
        const Quat heading = Math::AngleAxis(head->EulerAngles().y, Math::Up);
        return head->Position() + heading * driver->mouthLocalOffset;
    }

    Cursor* cursor = nullptr;
    vr::VRNetCursorDriver* driver = nullptr;
};

TEST_F(NetCursorDriver, APieceLetGoAtTheMouthIsEatenAtTheSnapPoint) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr) << "the press through the cursor took a piece from the dish";
    MoveTip(Hand::Right, {0.1f, 0.15f, -0.3f}, 0.5f);
    MoveTip(Hand::Right, Mouth(), 0.5f);
    ASSERT_TRUE(driver->IsSnapping());
    Run(0.3f);
    // Let go well after the dwell: the releasing poll still reports the snap point.
    PollLog log(*driver);
    cursor->SetInputSource(&log);
    Frames(1);
    const Vec3 snapped = log.polls.back().mousePosition;
    Grip(Hand::Right, false);
    cursor->SetInputSource(driver);
    EXPECT_FALSE(driver->IsSnapping());
    ASSERT_FALSE(log.polls.back().isPress);
    EXPECT_NEAR(log.polls.back().mousePosition.x, snapped.x, 0.0031f * 1280);
    EXPECT_EQ(log.polls.back().mousePosition.y, snapped.y) << "released on the eat area, not at the hand";
    Run(1.5f);
    ASSERT_EQ(mode->bites.size(), 1u) << "eaten, not dropped where the hand was";
    EXPECT_EQ(mode->bites[0].eatPos, 1);
}

TEST_F(NetCursorDriver, OneHandPressesAtATimeAndAGoneDriverLeavesTheCursorAlone) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    // The left hand's grab while the right holds takes nothing over.
    PlaceTip(Hand::Left, DishPoint("Dish_Tongue") + Vec3(0.0f, 0.03f, 0.0f), Down);
    Grip(Hand::Left, true);
    Frames(3);
    EXPECT_EQ(cursor->HoldMeatObject(), meat);
    EXPECT_FALSE(cursor->IsLeftHandLocal());
    Grip(Hand::Right, false);
    Frames(2);
    EXPECT_FALSE(cursor->IsPressingLocal()) << "the left grab began during the right's press";

    driver->GetObject().Destroy();
    Frames(2);
    EXPECT_EQ(cursor->InputSource(), nullptr) << "the cursor no longer polls a destroyed driver";
}

}  // namespace qz::testing
