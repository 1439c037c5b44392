// The hands of a headset player driving the chopstick cursor through the shared projection, as at an
// online table, at the real table: the piece goes where the cursor takes it, and at the mouth the cursor
// moves onto the player's own eat area.
#include <gtest/gtest.h>

#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/table/EatAreaCollider.h"
#include "match/vr/VRTabletop.h"
#include "tests/vr/hands/HandsFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/online/VRNetCursorDriver.h"
#include "vr/table/VRSeatTableware.h"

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

TEST_F(NetCursorDriver, ASnapStartsWithin18cmOfTheMouthLastsTo26cmAndDithersOnTheEatArea) {
    ASSERT_NE(TakeFromDish(), nullptr);
    MoveTip(Hand::Right, {0.1f, 0.15f, -0.3f}, 0.5f);
    const Vec3 mouth = Mouth();
    const Vec3 away = glm::normalize(Tip(Hand::Right) - mouth);
    const auto holdAt = [&](float distance) {
        PlaceTip(Hand::Right, mouth + away * distance, Turn(Hand::Right));
        Frames(2);
        EXPECT_NEAR(glm::length(hands.right->AttachPoint()->Position() - mouth), distance, 1e-3f);
    };
    holdAt(0.20f);
    EXPECT_FALSE(driver->IsSnapping()) << "20 cm is not at the mouth yet";
    holdAt(0.17f);
    ASSERT_TRUE(driver->IsSnapping());
    holdAt(0.25f);
    EXPECT_TRUE(driver->IsSnapping()) << "a snap holds until the hand is 26 cm away";

    // Snapped, the cursor stands on the eat area, its x swapping between two points 0.003 of the screen
    // apart every 0.05 s.
    PollLog log(*driver);
    cursor->SetInputSource(&log);
    Frames(15);
    cursor->SetInputSource(driver);
    float low = INFINITY, high = -INFINITY;
    for (const Cursor::PollData& poll : log.polls) {
        low = std::min(low, poll.mousePosition.x);
        high = std::max(high, poll.mousePosition.x);
        EXPECT_EQ(poll.mousePosition.y, log.polls.front().mousePosition.y);
        EXPECT_TRUE(poll.isPress);
    }
    const float width = static_cast<float>(RenderTarget::ScreenSize().x);
    EXPECT_NEAR(high - low, 0.003f * width, 0.01f);
    int swaps = 0;
    for (size_t i = 1; i < log.polls.size(); ++i) {
        const float x = log.polls[i].mousePosition.x;
        EXPECT_TRUE(std::abs(x - low) < 0.01f || std::abs(x - high) < 0.01f) << x;
        if (x != log.polls[i - 1].mousePosition.x) ++swaps;
    }
    EXPECT_GE(swaps, 4) << "15 frames span five steps of 0.05 s";
    holdAt(0.27f);
    EXPECT_FALSE(driver->IsSnapping());
}

TEST_F(NetCursorDriver, ALetGoJustAfterASnapPressesForTheDwellAndAFlickAtTheMouthNeverThrows) {
    ASSERT_NE(TakeFromDish(), nullptr);
    MoveTip(Hand::Right, {0.1f, 0.15f, -0.3f}, 0.5f);
    const Vec3 mouth = Mouth();
    PlaceTip(Hand::Right, mouth, Turn(Hand::Right));
    Frames(1);
    ASSERT_TRUE(driver->IsSnapping());
    const double snapped = Time::RealSinceStart();
    Frames(3);  // 0.05 s
    PollLog log(*driver);
    cursor->SetInputSource(&log);
    Grip(Hand::Right, false);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        if (!log.polls.empty() && !log.polls.back().isPress) break;
    }
    cursor->SetInputSource(driver);
    ASSERT_GE(log.polls.size(), 2u);
    EXPECT_TRUE(log.polls.front().isPress) << "let go at 0.05 s, still pressed";
    EXPECT_FALSE(log.polls.back().isPress);
    const double released = Time::RealSinceStart() - snapped;
    EXPECT_GE(released, 0.12 - 1e-6);
    EXPECT_LT(released, 0.12 + 2 * Frame) << "released once the dwell is over";
    Run(1.5f);
    ASSERT_EQ(mode->bites.size(), 1u);

    // A second piece, snapped at the mouth and flung away fast: a press that snapped never throws.
    ASSERT_NE(TakeFromDish(), nullptr);
    MoveTip(Hand::Right, {0.1f, 0.15f, -0.3f}, 0.5f);
    MoveTip(Hand::Right, Mouth(), 0.3f);
    ASSERT_TRUE(driver->IsSnapping());
    cursor->SetInputSource(&log);
    log.polls.clear();
    for (int i = 0; i < 6; ++i) {
        PlaceTip(Hand::Right, Tip(Hand::Right) + Vec3(0.0f, 0.03f, 0.1f), Turn(Hand::Right));
        if (i == 4) Grip(Hand::Right, false);
        Frames(1);
    }
    cursor->SetInputSource(driver);
    for (const Cursor::PollData& poll : log.polls) EXPECT_EQ(poll.throwVelocity, Vec3(0.0f));
}

// A dish served elsewhere on the table gives the hand at its copy a piece that is in the tool from the
// take: standing where the drag holds it for the hand, shown at the tool's tip, and with the hand shown
// to the others where it holds it, not at the dish it reached for. Let go, the piece leaves the tool.
TEST_F(NetCursorDriver, APieceTakenFromAServedDishIsInTheToolFromTheTake) {
    auto& tableware = vr::VRSeatTableware::Attach(Object::Create("Tableware"));
    tableware.ServeAt({0.0f, 0.0f, 0.70f}, {0.0f, 0.0f, -1.0f});
    Frames(1);
    const Collider* dish = World::Find("Table/Dish_Beef")->GetComponent<Collider>();
    const VRTabletopProp* copy = VRTabletopProp::For(dish);
    ASSERT_NE(copy, nullptr);
    const Bounds served = copy->ContactCollider()->WorldBounds();
    ASSERT_GT(glm::distance(served.Center(), dish->WorldBounds().Center()), 0.3f) << "served away from it";
    const Scene* scene = cursor->GetObject().GetScene();
    const auto shownToTheOthers = [&] {
        Vec3 position = Tip(Hand::Right);
        Quat rotation = Turn(Hand::Right);
        vr::VRSeatTableware::ToTable(scene, Tip(Hand::Right), position, rotation);
        return position;
    };

    PlaceTip(Hand::Right, Vec3(served.Center().x, served.max.y + 0.02f, served.Center().z), Down);
    Frames(2);
    EXPECT_GT(glm::distance(shownToTheOthers(), Tip(Hand::Right)), 0.3f) << "reaching for the dish itself";
    Grip(Hand::Right, true);  // the frame of the take
    Meat* meat = cursor->HoldMeatObject();
    ASSERT_NE(meat, nullptr);
    const auto held = Cursor::HeldPointAt(Cursor::NormalizedToScreenPosition(cursor->Position()));
    ASSERT_TRUE(held.has_value());
    EXPECT_LT(glm::distance(meat->GetTransform().Position(), *held), 0.001f) << "where the drag holds it";
    EXPECT_LT(glm::distance(meat->GetTransform().Position(), Tip(Hand::Right)), 0.12f) << "not at the dish";
    auto* hold = meat->GetObject().GetComponentInChildren<MeatHoldVisual>(true);
    ASSERT_TRUE(hold && hold->visual);
    EXPECT_LT(glm::distance(hold->visual->Position(), Tip(Hand::Right)), 0.005f) << "shown in the tool";
    EXPECT_LT(glm::distance(shownToTheOthers(), Tip(Hand::Right)), 0.001f) << "shown where it holds it";

    Grip(Hand::Right, false);
    Frames(2);
    EXPECT_EQ(cursor->HoldMeatObject(), nullptr);
    EXPECT_FALSE(hold->IsAttached()) << "let go with the hand";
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
