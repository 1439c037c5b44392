// The headset table's own props at the real table, driven by poses and buttons alone, and their rules.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "tests/vr/table/TableFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/table/VRHeaterFixedPanel.h"
#include "vr/table/VRLemonDish.h"
#include "vr/table/VRPanPlacementAssist.h"
#include "vr/table/VRSeatTableware.h"

namespace qz::testing {

using namespace engine;
using vr::VRHeatControlBox;
using xr::Hand;

namespace {

// The pose for taking pieces from a dish and letting them go.
const Quat Down = Math::Euler(60, 0, 0);

// The tool pointing straight down, so that its tip comes onto a button from above.
const Quat Poke = Math::Euler(80, 0, 0);

}  // namespace

// Adds the moves that several tests share: finding a button and taking a piece with a hand.
class TableProps : public TablePropsTest {
protected:
    // Direction is 1 for plus and -1 for minus. The position is read anew at each call, so a
    // target is never older than the move that uses it.
    Vec3 ButtonTop(int direction) const { return box->ButtonFor(direction)->Top->Position(); }

    // The tip stops 3 cm above the dish point and gets two frames to find its target before the
    // grip closes. The result can be null, so callers assert it before they use the piece.
    Meat* TakeFromDish(Hand hand = Hand::Right) {
        PlaceTip(hand, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
        Frames(2);
        Grip(hand, true);
        return (hand == Hand::Right ? hands.right : hands.left)->HeldMeat();
    }
};

// One story told in order: the heat goes 3, 4, 5, stays at 5, then falls to 2. Each part starts
// from the level the last one left, so the parts can't be reordered or cut alone.
TEST_F(TableProps, TheHeatBoxStandsAtTheNearEdgeAndItsButtonsTurnTheHeatByTouch) {
    EXPECT_NEAR(box->GetTransform().Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(box->GetTransform().Position().z, -0.36f, 1e-3f) << "in front of the grill, inside the edge";
    EXPECT_EQ(heat->HeatLevel(), 3);
    EXPECT_EQ(box->ShownLevel(), 3);

    // Touch plus from above: one step; resting there steps no more.
    const int pulses = Pulses(Hand::Right);
    // The tip stops 8 cm above the button before it comes down to 1 cm, so the press comes from an
    // approach and not from a tip that appears on the button.
    MoveTip(Hand::Right, ButtonTop(1) + Vec3(0.0f, 0.08f, 0.0f), 0.3f, Poke);
    MoveTip(Hand::Right, ButtonTop(1) + Vec3(0.0f, 0.01f, 0.0f), 0.3f, Poke);
    EXPECT_EQ(heat->HeatLevel(), 4);
    EXPECT_EQ(Pulses(Hand::Right), pulses + 1) << "a press buzzes the pressing hand";
    Run(0.5f);
    EXPECT_EQ(heat->HeatLevel(), 4);
    // Away past the release radius and back: a second step, up to the top and no further.
    for (int level : {5, 5}) {
        // The lift arms the button again. Without it the second pass would press nothing, and its
        // unchanged 5 would say nothing about the upper limit.
        MoveTip(Hand::Right, ButtonTop(1) + Vec3(0.0f, 0.14f, 0.0f), 0.2f, Poke);
        MoveTip(Hand::Right, ButtonTop(1) + Vec3(0.0f, 0.01f, 0.0f), 0.2f, Poke);
        EXPECT_EQ(heat->HeatLevel(), level);
    }
    // The lamps show the level: all five lit at the top.
    auto lamp = [&](int i) {
        // Lamps are named from 1 while LampOn is indexed from 0, so lamp 5 is compared with
        // LampOn[4]. The colour is read from the renderer's own overrides, not from its material.
        const auto* renderer = World::Find("VRHeatControlBox/HeatControl/Lamp_" + std::to_string(i))
                                   ->GetComponent<MeshRenderer>();
        return const_cast<MeshRenderer*>(renderer)->Overrides().GetVector(
            ShaderProperty::Id(VRHeatControlBox::LampColorProperty));
    };
    EXPECT_EQ(box->ShownLevel(), 5);
    EXPECT_EQ(lamp(5), VRHeatControlBox::LampOn[4]);

    // Minus by a grab: the hand hovers the button and grips; three steps take the heat to 2.
    MoveTip(Hand::Right, ButtonTop(-1) + Vec3(0.0f, 0.1f, 0.0f), 0.3f, Poke);
    // At 6 cm the button is hovered but not pressed by touch: had this approach taken a step too,
    // the three grips below would end at 1 instead of 2.
    MoveTip(Hand::Right, ButtonTop(-1) + Vec3(0.0f, 0.06f, 0.0f), 0.2f, Poke);
    ASSERT_EQ(hands.right->CurrentHoverTarget(), box->ButtonFor(-1));
    // The release inside the loop makes every grip a new one: 5 - 3 = 2.
    for (int i = 0; i < 3; ++i) {
        Grip(Hand::Right, true);
        Grip(Hand::Right, false);
    }
    EXPECT_EQ(heat->HeatLevel(), 2);
    // Lamps 2 and 3 lie on either side of the new level, so a lamp left lit after the heat went
    // down would show here.
    EXPECT_EQ(lamp(2), VRHeatControlBox::LampOn[1]);
    EXPECT_EQ(lamp(3), VRHeatControlBox::LampOff);
}

// Two separate blocks on a press: first the right hand is full, then the game is paused and the
// empty left hand tries. The heat must still be 3 when the second part begins.
TEST_F(TableProps, AHandHoldingMeatOrAPausedGamePressesNothing) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, ButtonTop(1) + Vec3(0.0f, 0.08f, 0.0f), 0.4f, Poke);
    // The tip goes right onto the button, nearer than the 1 cm that presses with an empty hand, so
    // distance can't be the reason that the heat stays put.
    MoveTip(Hand::Right, ButtonTop(1), 0.3f, Poke);
    EXPECT_TRUE(hands.right->IsHolding());
    EXPECT_EQ(heat->HeatLevel(), 3) << "a hand holding meat is no tool for buttons";
    // The piece is let go over the table, away from the box, and has a second of play before the
    // pause begins.
    MoveTip(Hand::Right, {0.3f, 0.1f, -0.3f}, 0.3f, Down);
    Grip(Hand::Right, false);
    Run(1.0f);

    manager->OnPause(true, false);
    MoveTip(Hand::Left, ButtonTop(-1) + Vec3(0.0f, 0.08f, 0.0f), 0.3f, Poke);
    MoveTip(Hand::Left, ButtonTop(-1), 0.3f, Poke);
    EXPECT_EQ(heat->HeatLevel(), 3);
    // A tool resting on a button steps just once per arming. If a touch during the pause used that
    // up, the tool could not press after the pause without being lifted first.
    EXPECT_TRUE(box->ButtonFor(-1)->Armed) << "touches while paused keep the button armed";
    manager->OnPause(false, false);
    // The hand isn't moved after the pause, so the step from 3 to 2 comes from the resting tip
    // alone.
    Frames(2);
    EXPECT_EQ(heat->HeatLevel(), 2) << "once play resumes the resting tool presses";
}

// Covers a release above the mouth, where the bin takes the piece at once and no throw begins.
TEST_F(TableProps, APieceLetGoOverTheBinIsSuckedInAndFinished) {
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    const Vec3 mouth = bin->RimCenter();
    // The hand comes in high, at 50 cm, and then sinks to 25 cm. Being 5 cm off the axis, the
    // catch doesn't depend on a centred release.
    MoveTip(Hand::Right, mouth + Vec3(0.05f, 0.5f, 0.0f), 1.0f, Down);
    MoveTip(Hand::Right, mouth + Vec3(0.05f, 0.25f, 0.0f), 0.5f, Down);
    Grip(Hand::Right, false);
    EXPECT_FALSE(vr::MeatThrowController::IsThrown(meat));
    // The guard marks a piece that the bin has taken. It is checked before time runs on, because
    // the piece is gone half a second later.
    EXPECT_NE(meat->GetComponent<vr::VRTrashCan::ConsumeGuard>(), nullptr);
    Run(0.5f);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(mode->bites.empty()) << "trashed, not eaten";
}

TEST_F(TableProps, APieceThrownIntoTheBinIsCaught) {
    const Vec3 mouth = bin->RimCenter();
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    Meat* piece = dish->CreateMeat(DishPoint("Dish_Tongue"), mouth + Vec3(-0.25f, 0.3f, 0.0f), true, false);
    ASSERT_NE(piece, nullptr);
    // A tween still running on the piece would work against the position set next, so it is
    // cancelled first and the flight starts from a known point.
    Tween::Cancel(piece->GetObject());
    piece->GetTransform().SetPosition(mouth + Vec3(-0.25f, 0.3f, 0.0f));
    // The axis is 25 cm away at 1 m/s. With gravity of 9.81 m/s² and no drag, the piece would come
    // down to the rim's height after about 0.30 s, some 5 cm past the axis and so well inside the
    // mouth.
    ASSERT_NE(vr::MeatThrowController::Launch(piece, {1.0f, 0.5f, 0.0f}, nullptr, -1), nullptr);
    Run(1.5f);
    // The piece may be destroyed by now, so just its address is compared and nothing is read
    // through it.
    for (Meat* left : Pieces()) EXPECT_NE(left, piece) << "the thrown piece ended in the bin";
    EXPECT_TRUE(mode->bites.empty());
}

// A piece sliding down the wall meets a ledge across it 10 cm below: a thin one it skims over and slides
// on below, a deep shelf stops it in a floor rest, and a surface that pieces may rest on takes it as a
// landing on the table, however thin.
TEST_F(TableProps, ASlidingPieceSkimsAThinLedgeRestsOnADeepShelfAndLandsOnASupport) {
    using Phase = vr::MeatThrowController::Phase;
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    struct Case {
        const char* name;
        float depth;  // m out from the wall
        bool support;
    };
    // The first and last cases have the same depth, so their different endings can come only from
    // the support flag. The first two differ in depth alone and lie on either side of
    // ThinLedgeDepth.
    for (const Case& k : {Case{"thin ledge", 0.05f, false}, Case{"deep shelf", 0.2f, false},
                          Case{"thin dish top", 0.05f, true}}) {
        SCOPED_TRACE(k.name);
        const Vec3 from{-0.6f, 0.9f, WallZ - 0.6f};
        Meat* piece = dish->CreateMeat(DishPoint("Dish_Tongue"), from, true, false);
        ASSERT_NE(piece, nullptr);
        // The piece and its flight can both end while frames run. The Refs turn false when that
        // happens, where a plain pointer would dangle.
        const Ref<Meat> thrown(*piece);
        Tween::Cancel(piece->GetObject());
        piece->GetTransform().SetPosition(from);
        vr::MeatThrowController* launched = vr::MeatThrowController::Launch(piece, {0, 0, 3.0f}, nullptr, -1);
        ASSERT_NE(launched, nullptr);
        const Ref<vr::MeatThrowController> flight(*launched);
        // At 3 m/s the 0.6 m to the wall takes about 0.2 s. The frame limit keeps a piece that
        // never reaches the wall from hanging the test.
        for (int i = 0; i < 600 && flight && flight->CurrentPhase() != Phase::WallSlide; ++i) Frames(1);
        ASSERT_TRUE(flight && flight->CurrentPhase() == Phase::WallSlide);

        const Vec3 at = piece->GetTransform().Position();
        // The ledge is built once the slide has begun, since its height depends on where the piece
        // met the wall. Its top face is 9 cm below the piece, and its centre is 1 cm lower.
        const float top = at.y - 0.09f;
        Object& ledge = Object::Create(k.name);
        ledge.SetLayer(k.support ? vr::VRShichirinLayout::SurfaceLayer : TableLayers::Room);
        // Half the depth out from the wall puts the ledge's back face flush with it, so there is
        // no gap for the piece to slip through.
        ledge.GetTransform().SetPosition({at.x, top - 0.01f, WallZ - k.depth / 2});
        auto& box = ledge.AddComponent<BoxCollider>();
        box.size = {0.4f, 0.02f, k.depth};
        // The layer alone doesn't make a support: the layout must also list the box among its
        // surfaces.
        if (k.support) layout->supportSurfaces.emplace_back(box);
        // Ends when the flight is over, when the slide turns into another phase, or when the piece
        // is 8 cm below the ledge's top. The flight is tested before its phase, as a landing
        // destroys it.
        for (int i = 0; i < 900 && flight && flight->CurrentPhase() == Phase::WallSlide &&
                        piece->GetTransform().Position().y > top - 0.08f;
             ++i)
            Frames(1);

        if (k.support) {
            EXPECT_FALSE(flight) << "the flight ended in a landing";
            EXPECT_NEAR(piece->GetTransform().Position().y, top, 0.03f) << "on the dish top";
        } else if (k.depth > vr::MeatThrowController::ThinLedgeDepth) {
            ASSERT_TRUE(flight);
            EXPECT_EQ(flight->CurrentPhase(), Phase::FloorRest);
            EXPECT_GT(piece->GetTransform().Position().y, top - 0.01f) << "on the shelf";
        } else {
            ASSERT_TRUE(flight);
            EXPECT_EQ(flight->CurrentPhase(), Phase::WallSlide);
            EXPECT_LT(piece->GetTransform().Position().y, top - 0.08f) << "past the ledge";
            // The ledge pushes the piece out from the wall, so this checks that it returned to its
            // sliding distance of 1.5 cm.
            EXPECT_NEAR(piece->GetTransform().Position().z, WallZ - 0.015f, 0.002f) << "back on the wall";
        }
        // The box leaves the layout's list before its object is destroyed, so the layout never
        // holds a surface that is gone. The next case uses the same layout and must not find this
        // ledge.
        if (k.support) layout->supportSurfaces.pop_back();
        ledge.Destroy();
        // In the support case the flight has already ended, hence the check. Otherwise it lets go
        // of the piece before the piece is finished.
        if (flight) flight->Detach("test");
        if (Meat* left = thrown.Get()) left->Done();
        Frames(2);
    }
}

// The layout's support rays, rest points and filtered sweep, with a dish top 6 cm above the tabletop.
TEST_F(TableProps, TheLayoutFindsSupportsClampsRestPointsOntoTheTabletopAndFiltersItsSweep) {
    using vr::VRShichirinLayout;
    // The return type is spelled out because a lambda would otherwise return the box by value, and
    // both the support list and the address comparison below need the very collider in the scene.
    auto addBox = [](const char* name, int layer, Vec3 at, Vec3 size) -> BoxCollider& {
        Object& object = Object::Create(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(at);
        auto& box = object.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    };
    // Centred at 0.05 m and 2 cm thick, its top face is at 0.06 m.
    BoxCollider& dishTop =
        addBox("DishTop", VRShichirinLayout::SurfaceLayer, {0.5f, 0.05f, 0.3f}, {0.1f, 0.02f, 0.1f});
    // Same shape, height and layer as the dish top, but left out of the support list, so the sweep
    // has something it must ignore.
    addBox("Decor", VRShichirinLayout::SurfaceLayer, {-0.5f, 0.05f, 0.3f}, {0.1f, 0.02f, 0.1f});
    layout->supportSurfaces.emplace_back(dishTop);
    EXPECT_NEAR(layout->HighestSurfaceY(), 0.06f, 1e-5f);

    Vec3 at;
    // The support is 1.5 m below this point.
    ASSERT_TRUE(layout->TrySupportBelow({0.5f, 1.56f, 0.3f}, at));
    EXPECT_NEAR(at.y, 0.06f, 1e-5f);
    ASSERT_TRUE(layout->TrySupportBelow({0.5f, 0.05f, 0.3f}, at)) << "probed from 2 m above the point";
    EXPECT_NEAR(at.y, 0.06f, 1e-5f);
    // Passes when nothing is found and also when the tabletop at 0 is found. Just a hit above the
    // point, such as the dish top at 0.06, fails.
    EXPECT_FALSE(layout->TrySupportDirectlyBelow({0.5f, 0.05f, 0.3f}, at) && at.y > 0.05f)
        << "a support above the point is not below it";
    // The ray starts 2 m above the point, at 5.2 m, and ends at 0.2 m, still short of the dish top
    // at 0.06 m.
    EXPECT_FALSE(layout->TrySupportBelow({0.5f, 3.2f, 0.3f}, at)) << "beyond the 5 m ray";

    // Let go beyond the table's edge: onto the tabletop, 9 cm inside the nearest edge.
    ASSERT_TRUE(layout->TryResolveRestSurface({1.3f, 0.3f, 0.1f}, at));
    // The slab ends at 0.9 m, so x = 1.3 is pulled back to 0.81. A z of 0.1 is already far enough
    // inside 0.44 and stays as it was.
    EXPECT_NEAR(at.x, 0.9f - 0.09f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.1f, 1e-5f);

    // The sweep never sees what it starts in, the logical table or a surface that is not a support.
    RaycastHit hit;
    // This sweep starts inside the tabletop slab and goes up, so the first thing it may report is
    // the dish top.
    ASSERT_TRUE(layout->SphereCast({0.5f, -0.01f, 0.3f}, 0.01f, Math::Up, 1.0f, 1280, hit));
    EXPECT_EQ(hit.collider.Get(), &dishTop);
    // This one comes down on the unlisted box, whose top is at 0.06 m, and must pass through it to
    // the tabletop.
    ASSERT_TRUE(layout->SphereCast({-0.5f, 0.5f, 0.3f}, 0.01f, -Math::Up, 1.0f, 1280, hit));
    EXPECT_EQ(hit.collider->GetObject().Name(), VRShichirinLayout::TabletopName);
    layout->supportSurfaces.pop_back();
}

// The counterpart of the catch tests: a piece that meets the bin low down has to bounce off and
// not be taken.
TEST_F(TableProps, APieceThrownAgainstTheBinsSideDropsBesideIt) {
    const Vec3 base = bin->GetTransform().Position();
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    const Vec3 from = base + Vec3(-0.7f, 0.2f, 0.0f);
    Meat* piece = dish->CreateMeat(DishPoint("Dish_Tongue"), from, true, false);
    ASSERT_NE(piece, nullptr);
    Tween::Cancel(piece->GetObject());
    piece->GetTransform().SetPosition(from);
    vr::MeatThrowController* flight = vr::MeatThrowController::Launch(piece, {4.0f, 0.0f, 0.0f}, nullptr, -1);
    ASSERT_NE(flight, nullptr);
    // The 0.7 m to the axis takes 0.175 s at 4 m/s, while a free fall of 0.2 m takes about 0.2 s,
    // so the piece reaches the side before the floor. The loop stops once most of the speed is
    // lost.
    for (int i = 0; i < 30 && flight->Velocity().x > 1.0f; ++i) Frames(1);
    // The bounce may turn the piece round, so the size of the speed is compared and not its sign.
    EXPECT_LE(std::abs(flight->Velocity().x), vr::MeatThrowController::TrashCanBounceSpeed + 1e-4f)
        << "it lost its speed on the bin's side";
    EXPECT_EQ(piece->GetComponent<vr::VRTrashCan::ConsumeGuard>(), nullptr)
        << "far below the mouth: not caught";
    EXPECT_LT(piece->GetTransform().Position().x, base.x - vr::VRTrashCan::CaptureRadius)
        << "outside the bin";
}

TEST_F(TableProps, TheWatchdogFinishesAnOrphanAndLowersAFloatingPiece) {
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    // Made for a grip that never comes: moving, held by nobody.
    Meat* orphan = dish->CreateMeat(DishPoint("Dish_Tongue"), {0.3f, 0.3f, -0.2f}, true, false);
    ASSERT_NE(orphan, nullptr);
    const Ref<Meat> kept(*orphan);
    Run(1.7f);
    EXPECT_TRUE(kept) << "not before two seconds";
    // The first check falls at 1.7 s and this one at 2.3 s, on either side of the two-second
    // limit, with room for where the scans happen to fall.
    Run(0.6f);
    EXPECT_FALSE(kept) << "finished on the eighth scan";

    // A piece resting 0.1 m above the table's top off the grate is lowered onto it after two seconds.
    Meat* floating = dish->CreateMeat(DishPoint("Dish_Tongue"), {0.3f, 0.1f, -0.2f}, true, false);
    ASSERT_NE(floating, nullptr);
    // In the Wait state and without a tween the piece counts as resting, so the watchdog judges it
    // by its height and doesn't finish it as an orphan.
    floating->SetMoveState(MoveState::Wait);
    Tween::Cancel(floating->GetObject());
    Run(1.7f);
    EXPECT_NEAR(floating->GetTransform().Position().y, 0.1f, 1e-4f);
    Run(1.0f);
    const float bottom = floating->meshRenderer->WorldBounds().min.y;
    // The piece's origin may lie below its mesh, so the lower of the two is what must rest on the
    // tabletop at y = 0.
    EXPECT_NEAR(std::min(bottom, floating->GetTransform().Position().y), 0.0f, 2e-3f)
        << "its bottom on the top";
}

TEST_F(TableProps, TheWatchdogCountsNothingWhilePaused) {
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    Meat* orphan = dish->CreateMeat(DishPoint("Dish_Tongue"), {0.3f, 0.3f, -0.2f}, true, false);
    ASSERT_NE(orphan, nullptr);
    // The flag is static and stays set until it is cleared below. Five seconds is more than twice
    // the watchdog's limit, so any counting during the pause would show.
    GameDeltaTime::IsPause = true;
    Run(5.0f);
    EXPECT_FALSE(orphan->GetObject().IsBeingDestroyed());
    GameDeltaTime::IsPause = false;
    // Enough for the full two seconds counted from zero, as the pause added nothing.
    Run(2.5f);
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(TableProps, TheLemonBecomesADishOnceAndGivesLemonPieces) {
    // Setup returns how many dishes it made, and calling it again must be harmless. The count by
    // name below confirms that a single LemonDish exists.
    EXPECT_EQ(vr::VRLemonDish::Setup(), 1);
    EXPECT_EQ(vr::VRLemonDish::Setup(), 0) << "a lemon that has its dish gets no second one";
    Object* lemonDish = World::Find("Table/Plate_lemon/LemonDish");
    ASSERT_NE(lemonDish, nullptr);
    int dishes = 0;
    for (Dish* d : World::FindAll<Dish>()) dishes += d->GetObject().Name() == "LemonDish";
    EXPECT_EQ(dishes, 1);
    auto* trigger = lemonDish->GetComponent<BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    // The trigger is never lower than MinHeight, however flat the lemon is.
    EXPECT_GE(trigger->size.y, vr::VRLemonDish::MinHeight - 1e-5f);

    // The dish is found and gripped by the hand's ordinary way of taking meat, which shows that
    // the lemon needs no handling of its own there.
    PlaceTip(Hand::Left, lemonDish->GetTransform().Position() + Vec3(0.0f, 0.02f, 0.0f), Down);
    Frames(2);
    EXPECT_EQ(hands.left->CurrentHoverTarget(), lemonDish->GetComponent<Dish>());
    Grip(Hand::Left, true);
    ASSERT_NE(hands.left->HeldMeat(), nullptr);
    EXPECT_TRUE(hands.left->HeldMeat()->IsLemon());
}

TEST_F(TableProps, WithoutTheBoxTheDialLiesOnAPanelAtTheRightOfTheNearEdge) {
    Object& widget = Object::Create("HeatWidget");
    widget.AddComponent<RectTransform>();
    ASSERT_TRUE(vr::VRHeaterFixedPanel::TryAttach(&widget));
    auto* panel = World::FindFirst<vr::VRHeaterFixedPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(widget.Parent(), &panel->GetObject()) << "the dial itself moved onto the panel";
    // Place is given the player's head position, here the seat raised by the eye height, from
    // which the panel works out its tilt.
    ASSERT_TRUE(panel->Place(Seat + Vec3(0.0f, EyeHeight, 0.0f)));
    const Vec3 at = panel->GetTransform().Position();
    EXPECT_NEAR(at.x, 0.7f, 1e-3f) << "to the player's right of the grill";
    EXPECT_LT(at.z, -0.25f) << "at the near edge, its turned footprint kept on the table";
    // -0.44 is the near edge of the fixture's tabletop, half of its 0.88 m depth.
    EXPECT_GT(at.z, -0.44f) << "and on the table";
    EXPECT_GT(at.y, 0.0f);
    const float tilt = Math::EulerAngles(panel->GetTransform().Rotation()).x;
    EXPECT_GE(tilt, vr::VRHeaterFixedPanel::MinTiltDeg - 0.01f);
    EXPECT_LE(tilt, vr::VRHeaterFixedPanel::MaxTiltDeg + 0.01f);
}

// ---- Rules ----

TEST(TableRules, PanSnapPullsAPieceInFromTheRingOnly) {
    const Vec3 c(0.0f);
    struct Case {
        float out, extent;
        std::optional<float> to;
    };
    const float hole = 0.15f * vr::VRPanPlacementAssist::TableHoleRadiusRatio;
    // With a radius of 0.15 and a reach of 0.1, a piece at 0.24 is pulled in and one at 0.26 is
    // left alone. A wide piece (0.08) at 0.13 is drawn in further, to 0.1119, while a small one at
    // 0.10 is already well inside and gets no answer.
    for (const Case& k : std::initializer_list<Case>{{0.20f, 0.03f, 0.146f},
                                                     {0.24f, 0.03f, 0.146f},
                                                     {0.26f, 0.03f, std::nullopt},
                                                     {0.13f, 0.08f, 0.1119f},
                                                     {0.10f, 0.03f, std::nullopt},
                                                     {0.0f, 0.03f, std::nullopt}}) {
        // The direction (0.6, 0.8) has length 1, so the distance from the centre is exactly k.out,
        // and a point kept on that bearing has x / z = 0.75. The height of 0.02 must come back
        // unchanged.
        const Vec3 at = glm::normalize(Vec3(0.6f, 0.0f, 0.8f)) * k.out + Vec3(0.0f, 0.02f, 0.0f);
        const auto snapped = vr::VRPanPlacementAssist::SolveSnap(at, c, 0.15f, hole, k.extent, 0.1f);
        ASSERT_EQ(snapped.has_value(), k.to.has_value()) << k.out;
        if (!snapped) continue;
        EXPECT_NEAR(std::hypot(snapped->x, snapped->z), *k.to, 2e-4f);
        EXPECT_NEAR(snapped->x / snapped->z, 0.75f, 1e-4f) << "along the same bearing";
        EXPECT_EQ(snapped->y, 0.02f);
    }
}

// Dishes served at a seat: each within a shoulder's reach, clear of the grill's hole, of what must stay
// free and of each other, or nowhere when no spot is left.
TEST(TableRules, ServedDishesStandWithinReachClearOfTheGrillTheCupsAndEachOther) {
    vr::SeatDishLayout layout;
    layout.table = {{-0.9f, 0.26f}, {0.9f, 1.14f}};  // the seat 0.26 m back from the near edge
    layout.grill = {0.0f, 0.70f};
    layout.grillClearance = 0.245f;
    layout.keepFree = {{{0.34f, 0.33f}, {0.53f, 0.50f}}};  // the seat's own cup, on the right
    // Half sizes: the dish is 32 by 22 cm, since the box below runs this far to both sides of its
    // centre.
    const Vec2 dish{0.16f, 0.11f};
    const auto spots = layout.Solve({dish, dish, dish, dish, dish, dish});
    std::vector<vr::SeatDishLayout::Box> placed;
    // A request that finds no room leaves an empty spot in its place, so the result still lines up
    // with the requests.
    for (const auto& spot : spots) {
        if (!spot) continue;
        // A dish that isn't set across is turned by a quarter, which swaps its half sizes. The
        // scale applies after that.
        const Vec2 extent = (spot->across ? dish : Vec2(dish.y, dish.x)) * spot->scale;
        const vr::SeatDishLayout::Box box{spot->center - extent, spot->center + extent};
        // Clamping the grill's centre into the box gives the box's nearest point to it, so the
        // clearance holds for the dish's corners and edges and not just its centre.
        const Vec2 near = glm::clamp(layout.grill, box.min, box.max);
        EXPECT_GE(glm::length(near - layout.grill), layout.grillClearance) << spot->center.x;
        // The shoulders are 18 cm to either side of the seat, and the nearer one decides whether a
        // dish is in reach.
        const auto reach = [&](float shoulder) { return glm::length(spot->center - Vec2(shoulder, 0.0f)); };
        EXPECT_LE(std::min(reach(-0.18f), reach(0.18f)), layout.reach + 1e-4f);
        EXPECT_GE(box.min.y, layout.table.min.y - 1e-4f) << "on the table";
        for (const auto& other : placed)
            EXPECT_TRUE(box.max.x <= other.min.x || other.max.x <= box.min.x || box.max.y <= other.min.y ||
                        other.max.y <= box.min.y)
                << "apart";
        // Being clear on one side is enough. The side towards the player isn't accepted, as just 7
        // cm of table (0.33 - 0.26) lies in front of the cup.
        EXPECT_TRUE(box.min.x >= 0.53f || box.max.x <= 0.34f || box.min.y >= 0.50f) << "off the cup";
        placed.push_back(box);
    }
    ASSERT_TRUE(spots[0] && spots[1]) << "two dishes find room at the near edge";
    EXPECT_FALSE(spots.back()) << "the near edge fills up";
}

TEST(TableRules, TheBinsMouthCatchesReleasesStepsAndHitsNearIt) {
    using vr::VRTrashCan;
    const Vec3 base(0.0f);
    struct Step {
        Vec3 from, to;
        bool captured;
    };
    // The rim is at 0.58 with a radius of 0.19. The first step crosses it at x = 0.073 and is
    // caught; the second crosses at 0.3 and misses. The third is already below the rim and ends
    // above 0.35, so it counts, while the fourth ends at 0.2, too deep. The last never comes down
    // to the rim.
    for (const Step& s : std::initializer_list<Step>{{{0, 0.8f, 0}, {0.1f, 0.5f, 0}, true},
                                                     {{0.3f, 0.8f, 0}, {0.3f, 0.5f, 0}, false},
                                                     {{0.05f, 0.5f, 0}, {0.06f, 0.4f, 0}, true},
                                                     {{0.05f, 0.5f, 0}, {0.06f, 0.2f, 0}, false},
                                                     {{0, 0.9f, 0}, {0, 0.7f, 0}, false}})
        EXPECT_EQ(VRTrashCan::SolveCapture(s.from, s.to, base, 0.58f, 0.19f, 0.35f), s.captured)
            << s.from.x << "," << s.from.y << " -> " << s.to.x << "," << s.to.y;
    EXPECT_TRUE(VRTrashCan::IsNearMouth({0.25f, 0.4f, 0}, base, 0.03f));
    EXPECT_FALSE(VRTrashCan::IsNearMouth({0.25f, 0.3f, 0}, base, 0.03f));
    const Vec3 out = VRTrashCan::PushOutside({0.25f, 0.3f, 0}, base, 0.03f);
    // The point is set on a circle of 0.24 m around the axis and keeps its height; with the 0.03
    // passed in, that leaves 0.21 for the bin itself.
    EXPECT_NEAR(out.x, 0.24f, 1e-6f);
    EXPECT_EQ(out.y, 0.3f);
    // On the axis there is no direction to push along, so +x stands in for it.
    EXPECT_NEAR(VRTrashCan::PushOutside({0, 0.3f, 0}, base, 0.03f).x, 0.24f, 1e-6f)
        << "off the axis along +x";
    const Vec3 placed =
        VRTrashCan::SolvePlacement({{-0.6f, 0.68f, -0.4f}, {0.6f, 0.72f, 0.4f}}, -0.72f, 0.45f, 0.25f);
    // 0.45 beyond the right edge at 0.6 gives 1.05. The height is the floor's, not the table's.
    EXPECT_NEAR(placed.x, 1.05f, 1e-6f);
    EXPECT_EQ(placed.y, -0.72f);
    EXPECT_NEAR(placed.z, 0.25f, 1e-6f);
}

TEST(TableRules, WatchdogReasonsAndTheFloatingBand) {
    using vr::VRMeatOrphanWatch;
    using R = VRMeatOrphanWatch::Reason;
    // moveStart, held, thrown, consuming, controllable, tweening
    EXPECT_EQ(VRMeatOrphanWatch::Solve(true, false, false, false, true, false), R::Orphan);
    // A piece at rest that can't be controlled is stuck, unless a tween is still moving it, as in
    // the next line.
    EXPECT_EQ(VRMeatOrphanWatch::Solve(false, false, false, false, false, false), R::Stuck);
    EXPECT_EQ(VRMeatOrphanWatch::Solve(false, false, false, false, false, true), std::nullopt);
    // Runs through the seven cases with at least one of the three flags set: any one of them is
    // enough to leave a moving piece alone. The eighth, with none set, is the orphan above.
    for (bool held : {true, false})
        for (bool thrown : {true, false})
            for (bool consuming : {true, false})
                if (held || thrown || consuming)
                    EXPECT_EQ(VRMeatOrphanWatch::Solve(true, held, thrown, consuming, false, false),
                              std::nullopt);
    // Floating is a band with two ends: 2 cm counts as lying on the surface, and 60 cm is too high
    // to be lowered.
    EXPECT_TRUE(VRMeatOrphanWatch::IsFloating(0.1f, 0.0f));
    EXPECT_FALSE(VRMeatOrphanWatch::IsFloating(0.02f, 0.0f));
    EXPECT_FALSE(VRMeatOrphanWatch::IsFloating(0.6f, 0.0f));
}

TEST(TableRules, HeatBoxSegmentsAndThePanelsTilt) {
    EXPECT_NEAR(VRHeatControlBox::SegmentDistance({0, 0, 0}, {0, 0, 1}, {0.1f, 0, 0.5f}), 0.1f, 1e-6f);
    // Past the segment's end the distance is taken to the end point: 1.5 - 1 = 0.5, where an
    // endless line would give 0.
    EXPECT_NEAR(VRHeatControlBox::SegmentDistance({0, 0, 0}, {0, 0, 1}, {0, 0, 1.5f}), 0.5f, 1e-6f);
    // A tip that hasn't moved gives a segment of no length, which must work as a point and not
    // divide by zero.
    EXPECT_NEAR(VRHeatControlBox::SegmentDistance({1, 1, 1}, {1, 1, 1}, {1, 1, 2}), 1.0f, 1e-6f);
    const Vec3 axis = VRHeatControlBox::PressAxisLocal();
    // A unit vector leaning about 15.6 degrees from straight up towards +z.
    EXPECT_NEAR(axis.y, 0.9632f, 1e-4f);
    EXPECT_NEAR(axis.z, 0.2689f, 1e-4f);
    // A head 0.6 m above and 0.3 m in front: atan2(0.6, 0.3) is 63.4 degrees, held to 55.
    const Quat r = vr::VRHeaterFixedPanel::SolveRotation({0, 0, 0}, {0, 0.6f, -0.3f}, {0, 0, -1});
    EXPECT_NEAR(Math::EulerAngles(r).x, 55.0f, 0.01f);
    // The margin of 0.2 turns the range from -0.1 to 0.1 inside out, with a lower limit of 0.1 and
    // an upper one of -0.1, so the middle is returned instead of a clamp.
    EXPECT_EQ(vr::VRHeaterFixedPanel::ClampInside(0.3f, -0.1f, 0.1f, 0.2f), 0.0f) << "too narrow: centred";
}

}  // namespace qz::testing
