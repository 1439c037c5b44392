// The dart board called down at the free table, by the scripted headset's hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/table/Dish.h"
#include "tests/vr/minigames/ThrowGameFixture.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/scene/wall/IVRWallHanger.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

// Plays the free table scene through its visible controls: the left hand's tip pokes the call
// button, the hanger lowers or raises the board, and pieces thrown or handed to the board's game
// are scored there. Each test loads the scene itself and runs it for 0.6 s before touching the
// button, since the button and hanger are checked as placed only after that time. Tests that score
// then poke and wait 2.6 s, longer than the 2.35 s the board and scoreboard take to travel.
// Button, hanger and board are looked up afresh from the loaded scene, so no state passes between
// tests.
class DartsFreeTable : public ThrowGameScene {
protected:
    // Null while no button is live, so callers assert on the result before using it.
    vr::VRDartsCallButton* Button() const {
        return vr::VRDartsCallButton::Live().empty() ? nullptr : vr::VRDartsCallButton::Live().front();
    }
    // Touches the button's top with the left hand's tool and takes the hand away again.
    void Poke() {
        vr::VRDartsCallButton* button = Button();
        // A failed assert here leaves only this helper, and the calling test runs on.
        ASSERT_NE(button, nullptr);
        const Quat down = Math::Euler(70, 0, 0);
        // Starts 12 cm above the top, so the tip comes down onto the button from clear air instead
        // of appearing on it.
        PlaceTip(Hand::Left, button->TopPosition() + Vec3(0, 0.12f, 0), down);
        Frames(2);
        MoveTip(Hand::Left, button->TopPosition() + Vec3(0, 0.005f, 0), 0.2f);
        // Lifting away is part of the poke: a button still touched stays disarmed, and the next
        // poke would not toggle it.
        MoveTip(Hand::Left, button->TopPosition() + Vec3(0, 0.15f, 0), 0.2f);
    }
};

TEST_F(DartsFreeTable, TheButtonCallsTheBoardDownBeforeTheWallAndSendsItBackUp) {
    LoadScene("GameFree");
    vr::VRDartsHanger* hanger = vr::VRDartsHanger::Current();
    ASSERT_NE(hanger, nullptr) << "the free table's corner made the hanger";
    EXPECT_EQ(vr::IVRWallHanger::Current(), hanger);
    vr::VRDartBoard* board = hanger->Board();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(hanger->IsShown());
    EXPECT_FALSE(board->IsAvailable()) << "a board up in the ceiling is no target";
    Run(0.6f);
    EXPECT_TRUE(hanger->IsPlaced());
    EXPECT_EQ(World::Find("VRWallRulesPoster"), nullptr) << "no pachinko rules while pachinko is put away";

    // The button stands at the table's near edge, to the player's left.
    vr::VRDartsCallButton* button = Button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsPlaced());
    const Vec3 at = button->GetTransform().Position();
    EXPECT_NEAR(at.x, -0.70f, 0.02f);
    EXPECT_NEAR(at.z, -0.345f, 0.02f);
    EXPECT_FALSE(button->LampLit());

    Poke();
    EXPECT_TRUE(hanger->IsLowered());
    EXPECT_TRUE(hanger->IsShown());
    EXPECT_TRUE(hanger->IsMoving());
    // After about 1 s the board is near half of its two-second travel, while the scoreboard, which
    // sets off 0.35 s later, is near a third.
    Run(1.0f);
    EXPECT_GT(hanger->PieceAt(0).Progress, hanger->PieceAt(1).Progress)
        << "the board leads, the scoreboard follows";
    EXPECT_GT(hanger->PieceAt(1).Progress, 0.0f);
    // Brings the wait to 2.6 s, past the 2.35 s that both pieces need.
    Run(1.6f);
    EXPECT_FALSE(hanger->IsMoving());
    EXPECT_TRUE(button->LampLit());
    // Down where the challenge hangs its board: centred 0.8 m high, 0.285 m before the wall ahead (the
    // wainscot's rail, 3 cm out of the plaster at 2.30).
    const Vec3 centre = board->GetTransform().Position();
    EXPECT_NEAR(centre.y, 0.8f, 0.002f);
    // The rail's face is at 2.30 - 0.03 = 2.27, which puts the board's centre at z = 1.985.
    EXPECT_NEAR(centre.z, 2.27f - 0.285f, 0.01f);
    EXPECT_NEAR(board->GetTransform().LossyScale().x, 2.0f, 1e-4f);
    EXPECT_TRUE(board->IsAvailable());
    const double landed = hanger->PieceAt(0).LandedAt;
    EXPECT_GE(landed, 0);
    Run(1.0f);
    // Compared exactly, because a second landing would write a later time.
    EXPECT_EQ(hanger->PieceAt(0).LandedAt, landed) << "the board lands, and clicks, once";
    ASSERT_NE(board->Game()->Scoreboard(), nullptr);
    EXPECT_FALSE(board->Game()->IsActive()) << "free play waits for the first throw";

    Poke();
    // The lowered flag turns at once, but the board stays shown until its way up is done, hence
    // the 2.5 s run before the next check.
    EXPECT_FALSE(hanger->IsLowered());
    Run(2.5f);
    EXPECT_FALSE(hanger->IsShown());
    EXPECT_FALSE(button->LampLit());
}

// How far the part's vertices reach along `axis` of the button's frame: (lowest, highest).
std::pair<float, float> SpanAlong(const vr::VRDartsCallButton& button, const char* part, Vec3 axis) {
    Object* object = World::Find(std::string("VRDartsCallButton/DartsButton/") + part);
    const MeshRenderer* renderer = object ? object->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer || !renderer->mesh) {
        // The zero span returned next would pass every thinness limit, so this recorded failure is
        // what makes a missing part fail the test.
        ADD_FAILURE() << "no mesh " << part;
        return {0.0f, 0.0f};
    }
    // Takes vertices from the part's space through the world into the button's, so the span
    // includes the part's own tilt and scale but not where the button stands.
    const Mat4 toButton = button.GetTransform().WorldToLocal() * object->GetTransform().LocalToWorld();
    float low = INFINITY, high = -INFINITY;
    for (const Vec3& v : renderer->mesh->Data().positions) {
        const float d = glm::dot(Vec3(toButton * Vec4(v, 1.0f)), axis);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    return {low, high};
}

TEST_F(DartsFreeTable, TheCallButtonsCapLampAndLabelLieOnItsSlope) {
    LoadScene("GameFree");
    Run(0.6f);
    vr::VRDartsCallButton* button = Button();
    ASSERT_NE(button, nullptr);
    const Vec3 normal = vr::VRDartsCallButton::PressAxisLocal;
    // Flat parts laid on the slope are thin along its normal; tipped the other way they are not.
    const auto [capLow, capHigh] = SpanAlong(*button, "Button", normal);
    // Limits are in metres: 12.5 mm for the cap here, then 1 mm for the lamp ring and 2.5 mm for
    // the plate.
    EXPECT_LT(capHigh - capLow, 0.0125f) << "the cap stands square on the slope and presses along it";
    const auto [lampLow, lampHigh] = SpanAlong(*button, "Lamp_Ring", normal);
    EXPECT_LT(lampHigh - lampLow, 0.001f);
    const auto [plateLow, plateHigh] = SpanAlong(*button, "Label", normal);
    EXPECT_LT(plateHigh - plateLow, 0.0025f);

    // The name lies on the plate, facing out of the slope, just above the plate's face.
    Object* text = World::Find("VRDartsCallButton/DartsButton/Label_Text");
    ASSERT_NE(text, nullptr);
    const Transform& self = button->GetTransform();
    // Text is read from the side its forward axis points away from, hence the minus. A dot product
    // above 0.999 allows a tilt of about 2.5 degrees.
    const Vec3 facing = self.InverseTransformDirection(-text->GetTransform().Forward());
    EXPECT_GT(glm::dot(facing, normal), 0.999f);
    // Height of the text's origin above the plate's outermost point along the normal: negative
    // would sink it into the plate, and the limit is 1 mm.
    const float lift =
        glm::dot(self.InverseTransformPoint(text->GetTransform().Position()), normal) - plateHigh;
    EXPECT_GT(lift, 0.0f);
    EXPECT_LT(lift, 0.001f);
}

TEST_F(DartsFreeTable, AFingerLeftOnTheButtonTogglesOnlyOnce) {
    LoadScene("GameFree");
    Run(0.6f);
    vr::VRDartsCallButton* button = Button();
    ASSERT_NE(button, nullptr);
    PlaceTip(Hand::Left, button->TopPosition() + Vec3(0, 0.005f, 0), Math::Euler(70, 0, 0));
    Run(0.5f);
    vr::VRDartsHanger* hanger = vr::VRDartsHanger::Current();
    // Lowered alone would also hold after three toggles; the disarmed state checked next shows why
    // the resting finger adds none.
    EXPECT_TRUE(hanger->IsLowered());
    EXPECT_FALSE(button->IsArmed());
    MoveTip(Hand::Left, button->TopPosition() + Vec3(0, 0.2f, 0), 0.3f);
    EXPECT_TRUE(button->IsArmed());
    // Lifting the finger arms the button again without toggling the board.
    EXPECT_TRUE(hanger->IsLowered());
    // A press by grab toggles whether armed or not.
    button->Press(nullptr, true);
    EXPECT_FALSE(hanger->IsLowered());
}

TEST_F(DartsFreeTable, AThrowAtTheLoweredBoardStartsAFreeSeries) {
    LoadScene("GameFree");
    Run(0.6f);
    Poke();
    Run(2.6f);
    vr::VRDartsGame* game = vr::VRDartsHanger::Current()->Board()->Game();
    ASSERT_FALSE(game->IsActive());
    ASSERT_NE(TakeFromDish(), nullptr);
    Throw(0.05f, 0.09f, -0.01f);
    Run(1.0f);
    EXPECT_TRUE(game->IsActive()) << "the first caught throw starts a series";
    EXPECT_FALSE(game->IsChallenge());
    // The throw that starts the series is also its first entry, not just a trigger.
    EXPECT_EQ(game->Sheet().Count(), 1);
    EXPECT_EQ(game->StuckCount(), 1);
    EXPECT_TRUE(game->Scoreboard()->IsPowered());
    EXPECT_GT(game->Sheet().Total(), 0);
}

TEST_F(DartsFreeTable, AFullSeriesGivesWayToTheNextThrowAndTheResultSlidesTheBoardAsideAndBack) {
    LoadScene("GameFree");
    Run(0.6f);
    Poke();
    Run(2.6f);
    vr::VRDartsGame* game = vr::VRDartsHanger::Current()->Board()->Game();
    Dish* dish = World::Find("Table/Dish_Beef")->GetComponent<Dish>();
    ASSERT_NE(dish, nullptr);
    // A reference to the live transform, so later reads of its position follow the board as it
    // slides.
    Transform& face = game->Board()->GetTransform();
    EXPECT_FALSE(game->TryRecordMiss(nullptr)) << "no series, no miss";
    // Hands the game a made-up hit instead of flying the piece, so the outcome does not hang on a
    // throw's path. The i % 3 spreads hits over three columns: i = 4 lands at x = 0.01.
    auto stick = [&](int i) {
        Meat* piece =
            dish->CreateMeat(dish->GetTransform().Position(), dish->GetTransform().Position(), true, false);
        EXPECT_NE(piece, nullptr);
        if (!piece) return false;
        RaycastHit hit;
        hit.point =
            face.TransformPoint({0.01f * static_cast<float>(i % 3), 0.16f, 0});  // the triples and singles
        hit.normal = face.Forward();
        const bool caught = game->TryCapture(piece, hit);
        Frames(1);
        return caught;
    };
    // The first capture opens the series and the rest fill its sheet; the assert stops at the
    // first refused piece.
    for (int i = 0; i < vr::VRDartsGame::DefaultThrows; ++i) ASSERT_TRUE(stick(i));
    ASSERT_TRUE(game->Sheet().IsComplete());
    // Kept now because the next throw starts a new total; with one series played, best and total
    // are equal.
    const int best = game->Sheet().Best();
    EXPECT_EQ(best, game->Sheet().Total());
    EXPECT_EQ(game->StuckCount(), vr::VRDartsGame::DefaultThrows);
    EXPECT_FALSE(game->TryRecordMiss(nullptr)) << "a full sheet counts no misses";

    // The next throw clears the board and opens a new series with itself.
    ASSERT_TRUE(stick(0));
    // One, not DefaultThrows + 1: the old entries and stuck pieces go before the new throw is
    // counted.
    EXPECT_EQ(game->Sheet().Count(), 1);
    EXPECT_EQ(game->StuckCount(), 1);
    EXPECT_EQ(game->Sheet().Best(), best) << "the best of the sheet survives a new series";
    EXPECT_TRUE(game->TryRecordMiss(nullptr));

    // A result slides the board aside at once and hides it with what sticks to it and its light.
    const Vec3 home = face.Position();
    // The last argument is the slide's time. With 0 the board has moved before the call returns,
    // as no frame runs before the check.
    game->SetResultLayout({0.9f, 0, 0}, {1.2f, 0, 0}, true, 0);
    EXPECT_NEAR(glm::distance(face.Position(), home + Vec3(0.9f, 0, 0)), 0.0f, 1e-4f);
    EXPECT_TRUE(game->BoardHidden());
    for (Renderer* renderer : face.GetObject().GetComponentsInChildren<Renderer>(true))
        EXPECT_TRUE(renderer->forceRenderingOff) << renderer->GetObject().Name();
    ASSERT_NE(game->SpotLight(), nullptr);
    EXPECT_FALSE(game->SpotLight()->Enabled());
    EXPECT_FALSE(game->TryGetBoardBounds().has_value()) << "a hidden board takes no room";
    // The vectors are offsets from the home position, so zero means home. This slide takes 0.5 s,
    // which the 0.6 s run below covers.
    game->SetResultLayout(Vec3(0.0f), Vec3(0.0f), false, 0.5f);
    EXPECT_FALSE(game->BoardHidden()) << "shown as soon as it moves back";
    Run(0.6f);
    EXPECT_NEAR(glm::distance(face.Position(), home), 0.0f, 1e-4f);
    // Hiding the board does not clear it: the piece stuck before the slide is still counted.
    EXPECT_EQ(game->StuckCount(), 1);
    EXPECT_TRUE(game->SpotLight()->Enabled());
    EXPECT_TRUE(game->TryGetBoardBounds().has_value());
}

}  // namespace qz::testing
