// The best-friend table in the headset: the guests seated across the table, their order bubbles, and
// feeding them by hand with the scripted headset.
#include <gtest/gtest.h>

#include "content/vr/GuestsVR.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/table/Dish.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/minigames/guests/VRBestFriendGuests.h"
#include "vr/minigames/guests/VRGuestOrderBubble.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallGuidePoster.h"

namespace qz::testing {

using namespace engine;
using vr::VRBestFriendGuests;
using vr::VRGuestOrderBubble;
using xr::Hand;

namespace {

const Quat Level = Math::Euler(15, 0, 0);

// Gives a held piece the cut and the doneness a guest asked for (levels of both sides adding up to it).
void MakeItTheOrder(Meat& meat, FriendCup::Order order) {
    meat.type = order.first;
    const int level = order.second == 1 ? 1 : (order.second == 2 ? 3 : 4);
    for (int side = 0; side < 2; ++side) meat.SetGrillSide(side, {0.0f, level, 0.0f});
}

}  // namespace

class HeadsetGuests : public VRSceneTest {
protected:
    void SetUp() override {
        VRSceneTest::SetUp();
        LoadScene("GameBestFriend");
        ASSERT_NE(manager, nullptr);
        guests = World::FindFirst<VRBestFriendGuests>();
        ASSERT_NE(guests, nullptr);
        mode = dynamic_cast<GameController_BestFriend*>(manager->gameController.Get());
        ASSERT_NE(mode, nullptr);
    }

    const VRBestFriendGuests::Guest& GuestAt(int seat) const {
        for (const auto& guest : guests->Guests())
            if (guest.SeatIndex == seat) return guest;
        ADD_FAILURE() << "no guest at seat " << seat;
        return guests->Guests().front();
    }

    // Carries the held piece so that it hangs at `at`, by moving the tip by the piece's offset.
    void CarryPieceTo(Vec3 at, float seconds) {
        Meat* meat = RightHand()->HeldMeat();
        ASSERT_NE(meat, nullptr);
        const Vec3 offset = meat->GetTransform().Position() - Tip(Hand::Right);
        MoveTip(Hand::Right, at - offset, seconds);
        Frames(2);
    }

    // A point in a guest's feed zone: `local` is right, up and toward the guest's facing from the origin.
    Vec3 InZone(const VRBestFriendGuests::Guest& guest, Vec3 local) const {
        return guests->FeedZoneOrigin(guest) + guest.Anchor->Rotation() * local;
    }

    VRBestFriendGuests* guests = nullptr;
    GameController_BestFriend* mode = nullptr;
};

TEST(GuestBubbles, ABubbleSlidesOffAWallPanelToTheNearerSideOrStaysOverItsGuest) {
    using Panel = VRBestFriendGuests::WallPanel;
    // A panel 1.6 m wide on the wall 3 m ahead of the eye, its centre 1 m to the right.
    const Panel panel{{1.0f, 0.5f, 3.0f}, {1, 0, 0}, {0, 0, -1}, {0.8f, 0.55f}};
    const Vec3 eye{0, 0.5f, 0};
    const Vec2 half{0.1f, 0.1f};
    const float t = 3.0f / 1.5f;  // a bubble 1.5 m out looks twice its size on the wall
    const float clear = (0.8f + 0.1f * t + VRBestFriendGuests::BubblePanelMargin) / t;
    struct Case {
        Vec3 target, expected;
        const char* what;
    };
    const Case cases[] = {
        {{-0.2f, 0.5f, 1.5f}, {-0.2f, 0.5f, 1.5f}, "clear already"},
        {{0.2f, 0.5f, 1.5f}, {0.5f - clear, 0.5f, 1.5f}, "over the left edge: slides left"},
        {{0.5f, 0.5f, 1.5f}, {0.5f, 0.5f, 1.5f}, "over the middle: too far either way"},
        {{0.2f, 1.4f, 1.5f}, {0.2f, 1.4f, 1.5f}, "above the panel"},
        {{0.2f, 0.5f, 3.5f}, {0.2f, 0.5f, 3.5f}, "behind the panel"},
    };
    for (const Case& c : cases) {
        const Vec3 got = VRBestFriendGuests::ClearOfWallPanels(eye, c.target, half, {panel});
        EXPECT_LT(glm::distance(got, c.expected), 1e-4f) << c.what;
    }
    EXPECT_EQ(VRBestFriendGuests::ClearOfWallPanels(eye, {0.2f, 0.5f, 1.5f}, half, {}),
              Vec3(0.2f, 0.5f, 1.5f));
}

TEST_F(HeadsetGuests, ThreeGuestsSitOnTheFarChairsInPlaceOfTheCups) {
    Run(2.0f);
    ASSERT_EQ(guests->Guests().size(), 3u);
    EXPECT_NEAR(guests->Scale(), 0.72f, 1e-5f);
    EXPECT_TRUE(guests->HasTableTop()) << "a guest's right hand rests over the table";
    const char* chairs[] = {"Chairs/Chair_2", "Chairs/Chair_1", "Chairs/Chair_3"};
    for (int seat = 0; seat < 3; ++seat) {
        const auto& guest = GuestAt(seat);
        ASSERT_TRUE(guest.Rig) << "seat " << seat << " has its avatar seated";
        ASSERT_TRUE(guest.Rig->HeadBone());
        // On its chair, facing the player, with its head at the seated height of a small guest.
        Object* chair = World::Find(chairs[seat]);
        ASSERT_NE(chair, nullptr);
        EXPECT_TRUE(chair->ActiveInHierarchy());
        const Vec3 root = guest.Root->Position();
        EXPECT_NEAR(root.x, chair->GetTransform().Position().x, 1e-4f);
        EXPECT_LT(glm::dot(guest.Root->Forward(), Vec3(0, 0, -1)), 1.0001f);
        EXPECT_GT(glm::dot(guest.Root->Forward(), Vec3(0, 0, -1)), 0.999f);
        const float headAboveSeat = guest.Rig->HeadBone()->Position().y - root.y;
        EXPECT_GT(headAboveSeat, 0.25f);
        EXPECT_LT(headAboveSeat, 0.45f);
        EXPECT_NEAR(guest.RestHeadHeight, headAboveSeat, 0.05f);

        // The flat cup is gone: its model drawn no more, its eat area off, the eat position now at the mouth.
        Object* cupModel = World::Find("Table/GuestCup_" + std::to_string(seat + 1));
        ASSERT_NE(cupModel, nullptr);
        for (Renderer* renderer : cupModel->GetComponentsInChildren<Renderer>(true))
            EXPECT_FALSE(renderer->Enabled());
        Object* area = World::Find("Table/GuestCup_" + std::to_string(seat + 1) + "/EatArea_" +
                                   std::to_string(seat + 1));
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->ActiveSelf());
        Object* eatPos = World::FindWithTag("eat_pos_f" + std::to_string(seat));
        ASSERT_NE(eatPos, nullptr);
        EXPECT_EQ(eatPos->Name(), "MouthEatPos");
        EXPECT_LT(glm::distance(eatPos->GetTransform().Position(), guest.MouthRoot->Position()), 1e-4f);

        // The order hangs in a bubble above the head, the cup's gauge and icon now driving it.
        ASSERT_TRUE(guest.Bubble);
        const Vec3 bubble = guest.Bubble->GetTransform().Position();
        EXPECT_GT(bubble.y, guest.Rig->HeadBone()->Position().y + 0.12f);
        EXPECT_NEAR(bubble.x, guest.Rig->HeadBone()->Position().x, VRBestFriendGuests::MaxBubbleSlide);
        EXPECT_EQ(guest.Cup->uiParam.objRoot.Get(), &guest.Bubble->Content()->GetObject());
        EXPECT_EQ(guest.Bubble->TailSign(), -1.0f) << "the tail points down at the head";
    }
    // Seen from the seat no bubble covers a poster on the wall behind it.
    ASSERT_FALSE(vr::VRWallGuidePoster::Live().empty());
    const Vec3 eye = HeadPosition();
    const float half = VRGuestOrderBubble::CanvasSize / 2 * guests->bubbleScale;
    for (const auto& guest : guests->Guests())
        for (vr::VRWallGuidePoster* poster : vr::VRWallGuidePoster::Live()) {
            const Transform& wall = poster->GetTransform();
            const Vec3 n = wall.Forward(), right = glm::normalize(glm::cross(n, Math::Up));
            const Vec3 ray = guest.Bubble->GetTransform().Position() - eye;
            const float t = glm::dot(wall.Position() - eye, n) / glm::dot(ray, n);
            const float s = glm::dot(eye + ray * t - wall.Position(), right);
            EXPECT_GT(std::abs(s), poster->Width() / 2 + half * t) << "seat " << guest.SeatIndex;
        }
    // Nor does one stand before the monitor's screen: the monitor hangs over the guests.
    std::vector<vr::VRWallGameBoard*> boards = World::FindAll<vr::VRWallGameBoard>();
    ASSERT_EQ(boards.size(), 1u);
    const Transform& monitor = boards[0]->GetTransform();
    const float screenBottom = monitor.Position().y - vr::VRWallGameBoard::ScreenSize.y / 2 * 0.001f;
    for (const auto& guest : guests->Guests()) {
        const Vec3 ray = guest.Bubble->GetTransform().Position() + Math::Up * half - eye;
        const float t =
            glm::dot(monitor.Position() - eye, monitor.Forward()) / glm::dot(ray, monitor.Forward());
        EXPECT_LT((eye + ray * t).y, screenBottom) << "seat " << guest.SeatIndex;
    }
    // The hands rest over the table top (drawn lowered), not in it.
    const auto& right = GuestAt(1);
    EXPECT_GT(right.HandRAnchor->Position().y, -0.16f);
}

TEST_F(HeadsetGuests, AGuestTakesItsOrderFromTheHandAndBites) {
    Run(0.5f);  // the first orders
    const auto& guest = GuestAt(1);
    ASSERT_TRUE(guest.Cup->GetCurrentOrder().has_value());
    const FriendCup::Order order = *guest.Cup->GetCurrentOrder();
    const size_t ordersBefore = guest.Cup->OrdersToCome();

    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MakeItTheOrder(*meat, order);
    auto* adapter = meat->GetComponent<vr::MeatVRGrabAdapter>();
    ASSERT_NE(adapter, nullptr);
    // Over the table toward the centre guest: it watches and leans in before the zone opens.
    CarryPieceTo(InZone(guest, {0.0f, -0.05f, 0.75f}), 0.6f);
    EXPECT_FALSE(VRBestFriendGuests::IsFeedOpen(adapter));
    Run(0.5f);
    EXPECT_LT(guest.Rig->ExternalHeadPitch(), -0.5f) << "it looks up from the table toward the piece";
    CarryPieceTo(InZone(guest, {0.0f, -0.05f, 0.2f}), 0.4f);
    EXPECT_TRUE(VRBestFriendGuests::IsFeedOpen(adapter));
    Run(0.3f);
    EXPECT_GT(guest.Bubble->Feedable(), 0.99f) << "the bubble glows while the guest would take it";
    EXPECT_GT(guest.Bubble->Background()->color.y, guest.Bubble->Background()->color.x);

    Grip(Hand::Right, false);
    EXPECT_GT(guest.BiteUntil, static_cast<float>(Time::SinceStart()) - 0.05f) << "fed, the guest bites";
    Run(0.3f);
    EXPECT_GT(guest.Rig->ExternalHeadPitch(), 1.0f) << "a bite nods the head down";
    Run(1.2f);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_GE(mode->GetResult(), 100) << "the wanted doneness earns the bonus";
    EXPECT_EQ(guest.Cup->OrdersToCome(), ordersBefore - 1) << "the order was served and the next one came";
    EXPECT_FALSE(VRBestFriendGuests::IsFeedOpen(adapter));
}

TEST_F(HeadsetGuests, TheFeedZoneHasEdgesMarginsAndAClearance) {
    Run(0.5f);
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    auto* adapter = meat->GetComponent<vr::MeatVRGrabAdapter>();
    const auto& left = GuestAt(0);
    ASSERT_TRUE(VRBestFriendGuests::HasOrder(left));

    // Side, front and back edges of a zone not yet open, for a piece well above the grill.
    const struct {
        Vec3 local;
        bool inside;
    } edges[] = {{{0.239f, 0, 0.1f}, true}, {{0.25f, 0, 0.1f}, false}, {{-0.239f, 0, 0.1f}, true},
                 {{0, 0, 0.499f}, true},    {{0, 0, 0.51f}, false},    {{0, 0, -0.099f}, true},
                 {{0, 0, -0.11f}, false},   {{0, 0.299f, 0.1f}, true}, {{0, 0.31f, 0.1f}, false}};
    for (const auto& edge : edges)
        EXPECT_EQ(guests->IsFeedable(left, *adapter, InZone(left, edge.local)), edge.inside)
            << edge.local.x << ", " << edge.local.y << ", " << edge.local.z;

    // Once open, the zone lets go only beyond its exit margin.
    CarryPieceTo(InZone(left, {0.0f, 0.0f, 0.2f}), 0.5f);
    ASSERT_TRUE(left.IsFeedOpenFor(adapter));
    EXPECT_TRUE(guests->IsFeedable(left, *adapter, InZone(left, {0.29f, 0, 0.1f})));
    EXPECT_FALSE(guests->IsFeedable(left, *adapter, InZone(left, {0.31f, 0, 0.1f})));

    // Over the pan a piece must be higher: 0.1 m above the grate is refused there, accepted beside it.
    const float grate = guests->PanSurfaceY();
    EXPECT_FALSE(guests->IsFeedable(GuestAt(1), *adapter, {0.0f, grate + 0.10f, 0.15f}));
    const Vec3 beside = InZone(left, {0.0f, 0.0f, 0.2f});
    EXPECT_TRUE(guests->IsFeedable(left, *adapter, {beside.x, grate + 0.10f, beside.z}));

    // A turn in the hand shuts every zone for half a second.
    adapter->NotifyHeldFlip();
    Run(0.4f);
    int eatPosId = 0;
    EXPECT_FALSE(
        VRBestFriendGuests::TryResolveFeedTarget(adapter, meat->GetTransform().Position(), eatPosId));
    EXPECT_EQ(eatPosId, -1);
    Run(0.12f);
    EXPECT_TRUE(VRBestFriendGuests::TryResolveFeedTarget(adapter, meat->GetTransform().Position(), eatPosId));
    EXPECT_EQ(eatPosId, 1);
}

TEST_F(HeadsetGuests, TheNearerGuestTakesAPieceAndAFinishedGuestTakesNone) {
    Run(0.5f);
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    auto* adapter = meat->GetComponent<vr::MeatVRGrabAdapter>();
    const auto& centre = GuestAt(1);
    const auto& right = GuestAt(2);
    // Between the centre and the right guest, inside both zones, a little nearer the right one.
    const Vec3 a = guests->FeedZoneOrigin(centre), b = guests->FeedZoneOrigin(right);
    const Vec3 between = Math::Lerp(a, b, 0.55f) + Vec3(0.0f, 0.0f, -0.15f);
    ASSERT_TRUE(guests->IsFeedable(centre, *adapter, between));
    ASSERT_TRUE(guests->IsFeedable(right, *adapter, between));
    int eatPosId = 0;
    ASSERT_TRUE(VRBestFriendGuests::TryResolveFeedTarget(adapter, between, eatPosId));
    EXPECT_EQ(eatPosId, 3);
    ASSERT_TRUE(VRBestFriendGuests::TryResolveFeedTarget(
        adapter, Math::Lerp(a, b, 0.45f) + Vec3(0, 0, -0.15f), eatPosId));
    EXPECT_EQ(eatPosId, 2);

    // The core finishes a guest by putting its cup away: it never opens its zone again and sits still.
    right.Cup->GetObject().SetActive(false);
    CarryPieceTo(InZone(right, {0.0f, -0.05f, 0.2f}), 0.5f);
    Run(0.3f);
    EXPECT_FALSE(right.EatEnabled());
    EXPECT_FALSE(VRBestFriendGuests::IsFeedOpen(adapter));
    EXPECT_NEAR(right.Rig->ExternalHeadPitch(), 0.0f, 0.1f);
    EXPECT_FALSE(
        VRBestFriendGuests::TryResolveFeedTarget(adapter, meat->GetTransform().Position(), eatPosId));
}

TEST_F(HeadsetGuests, TheBubbleFlipsItsTailPastADeadZoneAndGlowsWhenFeedable) {
    VRGuestOrderBubble* bubble =
        VRGuestOrderBubble::Create("Bubble", nullptr, content::GuestOrderBubbleTemplate(), 0.0008f);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->Background(), nullptr);
    const Vec3 head{0.0f, 0.2f, 0.6f};
    const struct {
        float above;
        float sign;
    } steps[] = {{0.01f, -1.0f}, {-0.03f, 1.0f}, {0.01f, 1.0f}, {-0.01f, 1.0f}, {0.03f, -1.0f}};
    for (const auto& step : steps) {
        bubble->SetTargetPosition(head + Vec3(0.0f, step.above, 0.0f), head);
        bubble->Tick(Frame, 0.0);
        EXPECT_EQ(bubble->TailSign(), step.sign) << step.above;
        EXPECT_EQ(bubble->Background()->GetTransform().LocalScale().y, step.sign);
    }
    // It faces the player: its front looks away from the head camera, upright.
    const Vec3 eye = HeadPosition();
    Vec3 away = bubble->GetTransform().Position() - eye;
    away.y = 0;
    EXPECT_GT(glm::dot(bubble->GetTransform().Forward(), glm::normalize(away)), 0.999f);

    // Of several calls between frames the last counts; the glow comes in about a sixth of a second.
    bubble->SetFeedable(true);
    bubble->SetFeedable(false);
    bubble->Tick(Frame, 0.0);
    EXPECT_EQ(bubble->Feedable(), 0.0f);
    bubble->SetFeedable(true);
    for (int i = 0; i < 11; ++i) bubble->Tick(Frame, 0.15);
    EXPECT_NEAR(bubble->Feedable(), 1.0f, 1e-4f);
    EXPECT_GT(bubble->Background()->GetTransform().LocalScale().x, 1.05f) << "it pulses while feedable";

    // A display without a background still shows, without pulse or tint.
    auto bare = std::make_shared<Template>([](Object* parent) -> Object& {
        Object& root = Object::Create("Bare", parent);
        Object::Create("Meat_Icon", &root).AddComponent<Image>();
        return root;
    });
    VRGuestOrderBubble* plain = VRGuestOrderBubble::Create("Plain", nullptr, bare, 0.0008f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Background(), nullptr);
    EXPECT_NE(VRGuestOrderBubble::FindImage(&plain->Content()->GetObject(), "Meat_Icon"), nullptr);
    plain->SetFeedable(true);
    plain->SetTargetPosition(head, head);
    plain->Tick(Frame, 0.0);
    EXPECT_EQ(plain->GetTransform().Position(), head);
    EXPECT_EQ(VRGuestOrderBubble::Create("None", nullptr, nullptr, 0.0008f), nullptr);
}

}  // namespace qz::testing
