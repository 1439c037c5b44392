/*
 * Plays the free table from loading to eating, burning, discarding and pausing. Most tests load
 * the table, lay a piece from the beef dish on the grate, let seconds pass and then compare the
 * piece's levels and looks with what the manager and the recording mode hold. The waits are set
 * just before and just after the moments when a level changes, so they depend on the cooking
 * speed. Screen points are worked out from the scene, which has to be loaded first.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/MatchServices.h"
#include "match/cursor/Cursor.h"
#include "match/table/Dish.h"
#include "match/vr/VRWallColliderInstaller.h"
#include "tests/match/TableFixture.h"

namespace qz::testing {
namespace {

using namespace engine;

// The grate's middle is the origin of the world, while the cup and the dish are looked up by path;
// a wrong path gives NaN pixels.
class TableSceneTest : public TableTest {
protected:
    Vec2 Grill() const { return OnScreen({0.0f, 0.0f, 0.0f}); }
    Vec2 Cup() const { return OnScreen(WorldOf("Table/SauceCup")); }
    Vec2 BeefDish() const { return OnScreen(WorldOf("Table/Dish_Beef")); }

    // Takes a new piece from the beef dish and lays it on the grate at `at`.
    Meat* LayPiece(Vec2 at) {
        // The result is null unless exactly one piece was added, so a drag that took nothing shows
        // up in the caller's check. The last piece in the list is taken to be the new one. The 0.3
        // s run here counts toward the cooking times in the tests.
        const size_t before = Pieces().size();
        Drag(BeefDish(), at);
        Run(0.3f);
        auto pieces = Pieces();
        return pieces.size() == before + 1 ? pieces.back() : nullptr;
    }
};

TEST_F(TableSceneTest, TheTableHasItsPartsOnTheirLayersAndOneCursorUnderTheCursorRoot) {
    LoadTable();
    Object* table = World::FindWithTag("table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name(), "Table.001");
    EXPECT_EQ(table->Layer(), 8);
    EXPECT_EQ(World::FindWithTag("pan_area")->Layer(), 6);
    EXPECT_EQ(World::FindWithTag("eat_area")->Layer(), 6);
    EXPECT_NE(World::FindWithTag("eat_pos"), nullptr);
    EXPECT_NE(World::FindWithTag("trash_pos"), nullptr);
    ASSERT_EQ(World::FindAll<Dish>().size(), 2u);
    for (Dish* dish : World::FindAll<Dish>()) EXPECT_EQ(dish->GetObject().Layer(), 0);
    // Checked with ASSERT, since the next line reads the first element.
    ASSERT_EQ(World::FindAll<Cursor>().size(), 1u);
    Cursor* cursor = World::FindAll<Cursor>()[0];
    EXPECT_EQ(cursor->GetObject().Parent()->Tag(), "cursor_root");
    EXPECT_TRUE(manager->CanInput());
}

// A flat host flies its headset guests' throws, so the flat table's room has its colliders too: a throw
// from the near seat toward the far wall meets the wall's inner face, and one dropped meets the floor.
TEST_F(TableSceneTest, TheRoomsWallsFloorAndCeilingHaveCollidersOnTheRoomsLayer) {
    LoadTable();
    for (const char* name : {"Wall_N", "Wall_S", "Wall_E", "Wall_W", "Floor", "Ceiling"}) {
        SCOPED_TRACE(name);
        Object* box = World::Find(std::string("[VRWallColliders]/VRWallCollider_") + name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Layer(), vr::VRWallColliderInstaller::Layer);
        EXPECT_NE(box->GetComponent<BoxCollider>(), nullptr);
    }
    // The mask holds the room's layer alone, so the rays pass through the table and whatever else
    // stands on other layers.
    const uint32_t room = Physics::LayerBit(vr::VRWallColliderInstaller::Layer);
    // From z -0.7 to the wall at about 2.30 is 3 m, well within the 10 m limit.
    auto wall = Physics::Raycast(Ray({0.0f, 0.5f, -0.7f}, {0.0f, 0.0f, 1.0f}), 10.0f, room);
    ASSERT_TRUE(wall.has_value());
    EXPECT_NEAR(wall->point.z, 2.30f, 0.05f);  // the wainscot stands a little proud of the wall
    // Starts 1.2 m to the side and falls 1.22 m, from 0.5 to -0.72.
    auto floor = Physics::Raycast(Ray({1.2f, 0.5f, 0.0f}, {0.0f, -1.0f, 0.0f}), 10.0f, room);
    ASSERT_TRUE(floor.has_value());
    EXPECT_NEAR(floor->point.y, -0.72f, 0.02f);
}

TEST_F(TableSceneTest, APieceTakenFromTheDishCooksOnTheGrateFlipsOnAQuickClickAndIsEatenAtTheCup) {
    LoadTable();
    Meat* meat = LayPiece(Grill());
    ASSERT_NE(meat, nullptr);
    EXPECT_TRUE(meat->IsOnPan());
    EXPECT_EQ(manager->OnPanMeats().size(), 1u);
    const float y = meat->GetTransform().Position().y;
    // The resting height lies between -0.035 and -0.02, with 0.0001 allowed on both ends for
    // rounding.
    EXPECT_GE(y, -0.0351f);
    EXPECT_LE(y, -0.0199f);
    EXPECT_EQ(LookOf(*meat, Meat::Side::A), 0);

    // Side A faces the grill: at the default heat it passes 2.5 after 2.5 s and shows the third look.
    Run(3.0f);
    // Side A is index 0 here, although LookOf reads it from material slot 1. The 3 s come on top
    // of the 0.3 s in LayPiece.
    EXPECT_EQ(meat->GrillSides()[0].GrillLevel, 2);
    EXPECT_EQ(LookOf(*meat, Meat::Side::A), 2);
    EXPECT_EQ(meat->GrillSides()[1].GrillLevel, 0);
    EXPECT_EQ(LookOf(*meat, Meat::Side::B), 0);

    // A quick click puts it down turned over; then side B cooks while A barely does.
    const Vec2 at = OnScreen(meat->GetTransform().Position());
    // The click is aimed at where the piece came to rest, which need not be the exact spot where
    // it was let go.
    Click(at);
    Run(0.4f);
    EXPECT_EQ(meat->SideValue(), static_cast<int>(Meat::Side::B));
    EXPECT_TRUE(meat->IsOnPan());
    Run(7.5f);
    EXPECT_EQ(meat->GrillSides()[1].GrillLevel, 4);
    EXPECT_EQ(LookOf(*meat, Meat::Side::B), 4);
    // Read as late as this because side A may still gain a little while B cooks; the bite's level
    // is the sum of both sides.
    const int levelA = meat->GrillSides()[0].GrillLevel;

    // Dragged to the sauce cup, it is eaten: scored, gone from the grate, then removed.
    Ref<Meat> eaten(meat);
    Drag(OnScreen(meat->GetTransform().Position()), Cup());
    // Has to hold before the bite is read, as the vector would otherwise be empty.
    ASSERT_EQ(mode->bites.size(), 1u);
    EXPECT_EQ(mode->bites[0].eatPos, 0);
    EXPECT_EQ(mode->bites[0].level, levelA + 4);
    EXPECT_EQ(mode->bites[0].grade, Meat::EvaluateGrade(levelA, 4, false));
    EXPECT_TRUE(manager->OnPanMeats().empty());
    EXPECT_FALSE(manager->IsSizzling());
    Run(0.5f);
    // The Ref turns false once the piece is destroyed; the raw pointer would not show it and must
    // not be used any more.
    EXPECT_FALSE(eaten);
}

TEST_F(TableSceneTest, APieceLeftOnTheGrateBurnsWithTheBurntLookOnBothSidesAndScoresAsBurnt) {
    LoadTable();
    // Laid 40 pixels right of the middle, so the grate is also tried away from its centre.
    Meat* meat = LayPiece(Grill() + Vec2(40, 0));
    ASSERT_NE(meat, nullptr);
    // With LayPiece's 0.3 s this is about 8.8 s on the grate, and the next second takes it to
    // about 9.8 s: the piece has to burn in between.
    Run(8.5f);
    EXPECT_FALSE(meat->IsBurnt());
    Run(1.0f);
    ASSERT_TRUE(meat->IsBurnt());
    EXPECT_EQ(manager->BurnCount(), 1);
    EXPECT_EQ(LookOf(*meat, Meat::Side::A), 5);
    // Side B shows the burnt look too, although the piece was not turned over.
    EXPECT_EQ(LookOf(*meat, Meat::Side::B), 5);

    Drag(OnScreen(meat->GetTransform().Position()), Cup());
    ASSERT_EQ(mode->bites.size(), 1u);
    EXPECT_EQ(mode->bites[0].grade, Meat::Grade::Grade_Burn);
    EXPECT_EQ(mode->bites[0].add, -10);
}

TEST_F(TableSceneTest, AtTheFreeTablePiecesBurnOnlyAfterTheLongerStepsAndNeverWithTheNoBurnSetting) {
    // Each pass needs its own world, so the loop tears down and sets up by hand. The last SetUp
    // leaves a world for the framework's own TearDown.
    for (bool noBurn : {false, true}) {
        SCOPED_TRACE(noBurn ? "no-burn on" : "no-burn off");
        // Installed inside the loop, because SetUp resets the providers and would drop the setting
        // from the pass before.
        MatchServices::Install().freeModeNoBurn = [noBurn] { return noBurn; };
        LoadTable("GameFree", "");
        Meat* meat = LayPiece(Grill());
        ASSERT_NE(meat, nullptr);
        // About 19.8 s on the grate, and 20.8 s after the next run; with the test board the piece
        // is burnt before 10 s.
        Run(19.5f);
        EXPECT_EQ(meat->GrillSides()[0].GrillLevel, 4);
        EXPECT_FALSE(meat->IsBurnt());
        Run(1.0f);
        EXPECT_EQ(meat->IsBurnt(), !noBurn);
        EXPECT_EQ(meat->GrillSides()[0].GrillLevel, noBurn ? 4 : 5);
        TearDown();
        SetUp();
    }
}

TEST_F(TableSceneTest, ReleasingOverNothingSendsAFreshPieceBackAndAGrilledOneToTheTrash) {
    LoadTable();
    // Off the grill, near the player's edge, where no area lies.
    const Vec2 nowhere = OnScreen({0.0f, 0.0f, -0.33f});
    // This piece has not touched the grate. It is gone after 0.6 s without a trace, and the next
    // one can be counted from zero.
    Drag(BeefDish(), nowhere);
    Run(0.6f);
    EXPECT_TRUE(Pieces().empty());

    Meat* meat = LayPiece(Grill());
    ASSERT_NE(meat, nullptr);
    // Half a second on the grate is enough for the piece to count as grilled.
    Run(0.5f);
    Ref<Meat> grilled(meat);
    Drag(OnScreen(meat->GetTransform().Position()), nowhere);
    // Right after the release the piece still exists but can't be picked up again; it is removed
    // during the 0.6 s that follow. ASSERT guards the use of the Ref on the next line.
    ASSERT_TRUE(grilled);
    EXPECT_FALSE(grilled->IsControllable());
    Run(0.6f);
    EXPECT_FALSE(grilled);
    EXPECT_TRUE(mode->bites.empty());
}

TEST_F(TableSceneTest, AHeldPieceDoesNotCookAndAPausedTableFreezesThePiecesOnIt) {
    LoadTable();
    Meat* meat = LayPiece(Grill());
    ASSERT_NE(meat, nullptr);
    const float cooked = meat->GrillProgress(Meat::Side::A);
    manager->OnPause(true, true);
    Run(2.0f);
    // Compared for equality, not closeness: two paused seconds may not add even a fraction.
    EXPECT_EQ(meat->GrillProgress(Meat::Side::A), cooked);
    EXPECT_FALSE(manager->CanInput());
    manager->OnPause(false, true);
    Run(1.0f);
    // Heat adds about 1 a second, so one second has to give more than 0.9; the gap leaves room for
    // a few lost frames.
    EXPECT_GT(meat->GrillProgress(Meat::Side::A), cooked + 0.9f);

    MoveTo(OnScreen(meat->GetTransform().Position()));
    Press();
    // Read after the frame that Press runs, so whatever that frame still cooks doesn't count as
    // cooking in the hand.
    const float held = meat->GrillProgress(Meat::Side::A);
    Run(1.0f);
    EXPECT_EQ(meat->GrillProgress(Meat::Side::A), held);
    Release();
}

}  // namespace
}  // namespace qz::testing
