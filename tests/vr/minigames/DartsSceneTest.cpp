// Meat darts in the real headset scenes, thrown by the scripted headset's hands.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/table/Dish.h"
#include "tests/shell/ShellFixture.h"
#include "tests/vr/minigames/ThrowGameFixture.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/minigames/GameController_MeatDarts.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/table/VRTrashCan.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

// Both helpers read the inherited manager afresh on each call and keep nothing, so they answer for
// whatever scene is loaded at that moment.
class DartsScene : public ThrowGameScene {
protected:
    // The challenge's scene up to the end of its countdown, the hands low at the sides.
    void LoadDarts() { LoadScene("GameMeatDarts"); }

    // Null without a manager and also when the scene's controller is of another kind, because the
    // cast is checked at run time.
    vr::GameController_MeatDarts* Mode() const {
        return manager ? dynamic_cast<vr::GameController_MeatDarts*>(manager->gameController.Get()) : nullptr;
    }
    // The pieces the challenge's dish shows.
    int OnTheDish() const {
        // With no mode or no dish the answer is -1, which a test can tell from an empty dish,
        // counted as 0.
        const Dish* dish = Mode() ? Mode()->dish.Get() : nullptr;
        if (!dish) return -1;
        // A view counts only while it exists and is active through all its parents, so a view
        // hidden after its piece was taken drops out of the count.
        return static_cast<int>(
            std::count_if(dish->viewMeats.begin(), dish->viewMeats.end(),
                          [](const Ref<Object>& v) { return v.Get() && v->ActiveInHierarchy(); }));
    }
};

TEST_F(DartsScene, TheChallengeHangsItsBoardBeforeTheSeatAndStartsAnElevenThrowSeries) {
    LoadDarts();
    vr::GameController_MeatDarts* mode = Mode();
    ASSERT_NE(mode, nullptr);
    vr::VRDartBoard* board = vr::VRDartBoard::ForScene(&SceneManager::Active());
    ASSERT_NE(board, nullptr);
    // The mode and the board have to share one game; otherwise throws caught by the board would
    // land on a sheet the mode does not read.
    ASSERT_EQ(mode->Game(), board->Game());
    EXPECT_TRUE(board->Game()->IsChallenge());
    EXPECT_TRUE(board->Game()->IsActive());
    EXPECT_EQ(board->Game()->Sheet().MaxThrows(), 11);
    EXPECT_EQ(mode->GetLeaderBoardId(), "meatdarts");
    const Vec3 at = board->GetTransform().Position();
    EXPECT_NEAR(at.y, 0.8f, 1e-4f);
    EXPECT_NEAR(at.z, 2.27f - 0.285f, 0.01f) << "0.285 m before the wall the seat faces, as in free play";
    ASSERT_NE(board->Game()->Scoreboard(), nullptr);
    EXPECT_TRUE(board->Game()->Scoreboard()->IsPowered());
    // The challenge keeps its score on its own board: no bin beside the table, and no monitor.
    Frames(2);
    EXPECT_EQ(World::FindFirst<vr::VRTrashCan>(true), nullptr);
    EXPECT_EQ(World::FindFirst<vr::VRWallGameBoard>(true), nullptr);
}

TEST_F(DartsScene, APieceThrownByHandSticksFlatOnTheBoardAndIsScored) {
    LoadDarts();
    vr::GameController_MeatDarts* mode = Mode();
    vr::VRDartsGame* game = mode->Game();
    EXPECT_EQ(OnTheDish(), 11) << "the dish shows every throw";
    // The count falls when the piece is taken, not when it lands: 11 becomes 10 here, before
    // anything is thrown.
    ASSERT_NE(TakeFromDish(), nullptr);
    EXPECT_EQ(mode->MeatViewCount(), 10);
    EXPECT_EQ(OnTheDish(), 10);
    // The flight's target is read before Fly, while the controller still exists; a piece that
    // sticks is ended and takes its controller with it.
    vr::MeatThrowController* flight = Throw(0.05f, 0.09f);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->AimTarget(), static_cast<vr::IVRThrowTarget*>(game->Board())) << "aimed at the board";
    Fly();
    ASSERT_EQ(game->Sheet().Count(), 1);
    EXPECT_EQ(game->StuckCount(), 1);
    EXPECT_GT(game->Sheet().Total(), 0);
    EXPECT_EQ(mode->Score(), game->Sheet().Total());
    EXPECT_EQ(mode->BoardHitCount(), 1);
    EXPECT_EQ(mode->ConsumedCount(), 1);
    EXPECT_TRUE(Pieces().empty()) << "the real piece ended when its copy stuck";
}

TEST_F(DartsScene, AMissIsGivenBackOnceEvenWhenThePieceIsDroppedAfterwards) {
    LoadDarts();
    vr::GameController_MeatDarts* mode = Mode();
    int misses = 0;
    // The handler writes to a local of this test, so it is unsubscribed as soon as the flight is
    // over.
    const int subscription = vr::VRDartsGame::Missed().Subscribe([&](vr::VRDartsGame*, Meat*) { ++misses; });
    Meat* piece = TakeFromDish();
    ASSERT_NE(piece, nullptr);
    // The Ref turns null when the piece ends, so the checks after the flight can ask whether it
    // still exists; the raw pointer could not tell them.
    Ref<Meat> thrown(*piece);
    Throw(0.05f, 0.09f, 0.12f);  // far to the right of the board, onto the wall
    Fly();
    vr::VRDartsGame::Missed().Unsubscribe(subscription);
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(mode->Game()->Sheet().Count(), 0);
    EXPECT_EQ(mode->RefundedCount(), 1);
    EXPECT_EQ(mode->MeatViewCount(), 11) << "the throw came back to the dish";
    EXPECT_EQ(OnTheDish(), 11);
    // Whatever became of the piece, it is given back no second time: a drop after the miss adds nothing.
    if (Meat* still = thrown.Get()) mode->OnMeatDropped(still);
    // Eight more seconds give the piece time to end by itself, so a second refund at its end would
    // show in the counts below.
    Run(8.0f);
    EXPECT_FALSE(thrown.Get()) << "the piece has ended";
    EXPECT_EQ(mode->RefundedCount(), 1);
    // One throw was consumed and one refunded, so 1 - 1 = 0 throws are spent.
    EXPECT_EQ(mode->ConsumedCount() - mode->RefundedCount(), 0) << "the player has all eleven throws";
    EXPECT_FALSE(mode->IsOutOfMeat());
}

TEST_F(DartsScene, AWholeChallengeIsThrownToItsResultAndLeaderboard) {
    // Declared before the application starts, so that the application runs in this world and the
    // world lasts to the end of the test.
    ShellWorld world{true};
    StartApplication();
    LoadDarts();
    vr::GameController_MeatDarts* mode = Mode();
    vr::VRDartsGame* game = mode->Game();
    int throws = 0;
    // Misses are given back, so the number of throws is not fixed; the cap of 20 leaves room for
    // nine misses and ends the loop if the sheet never fills.
    while (!game->Sheet().IsComplete() && throws < 20) {
        ASSERT_NE(TakeFromDish(), nullptr) << "throw " << throws;
        // Across the board from left to right, and once well beside it.
        const float aside = throws == 3 ? -0.14f : -0.016f + 0.004f * static_cast<float>(throws % 6);
        // The rise cycles through 0.045, 0.048, 0.051 and 0.054 while the sideways step cycles
        // through six values from -0.016 to 0.004. Cycles of four and six repeat together only
        // after 12 throws, which spreads the pieces over the board.
        const float rise = 0.045f + 0.003f * static_cast<float>(throws % 4);
        Throw(rise, 0.09f, aside);
        Fly();
        ++throws;
    }
    ASSERT_TRUE(game->Sheet().IsComplete());
    // At least one, not exactly one: the throw with index 3 is meant to miss, but another may miss
    // as well.
    EXPECT_GE(mode->RefundedCount(), 1) << "the throw beside the board was given back";
    // With one refund, for example, the loop makes 12 throws: 11 on the sheet and one given back.
    EXPECT_EQ(throws, 11 + mode->RefundedCount()) << "every throw that missed came back, and only those";
    EXPECT_EQ(game->StuckCount(), 11);
    EXPECT_EQ(mode->Score(), game->Sheet().Total());
    EXPECT_EQ(mode->BoardHitCount(), 11);
    // A full sheet takes no more: a piece that reaches the board is not caught.
    Meat* extra = TakeFromDish();
    // The dish may have nothing to give once the sheet is full, so the refusal is tested only if
    // the hand did get a piece.
    if (extra) {
        RaycastHit hit;
        // The hit is put at the board's own position, facing straight out, so that the refusal
        // comes from the full sheet and not from a hit on the rim.
        hit.point = game->Board()->GetTransform().Position();
        hit.normal = game->Board()->GetTransform().Forward();
        EXPECT_FALSE(game->TryCapture(extra, hit));
        EXPECT_FALSE(game->LastCaptureGlanced());
        EXPECT_EQ(game->StuckCount(), 11);
        Grip(Hand::Right, false);
    }
    EXPECT_FALSE(manager->IsGameOver());
    // The challenge does not end with its last throw: it is still running after 2.4 s and is over
    // 0.2 s later, which leaves the player time to see the final score.
    Run(2.4f);
    EXPECT_FALSE(manager->IsGameOver());
    Run(0.2f);
    EXPECT_TRUE(manager->IsGameOver());
    EXPECT_EQ(manager->gameController->OnResult(), game->Sheet().Total());
    Frames(2);
    ExpectResultOnBoard("meatdarts", game->Sheet().Total());
}

TEST_F(DartsScene, APieceOnTheRimGlancesOffAndLeavesNothingOnTheBoard) {
    LoadDarts();
    vr::VRDartsGame* game = Mode()->Game();
    Meat* piece = TakeFromDish();
    ASSERT_NE(piece, nullptr);
    Transform& face = game->Board()->GetTransform();
    RaycastHit hit;
    // The offset is given in the face's own space, so it follows the board's position, rotation
    // and scale.
    hit.point = face.TransformPoint({0.352f, 0, 0});  // just beyond the face's edge
    hit.normal = face.Forward();
    // TryCapture also returns false for a full sheet; LastCaptureGlanced is what tells a glance
    // off the rim from that plain refusal.
    EXPECT_FALSE(game->TryCapture(piece, hit));
    EXPECT_TRUE(game->LastCaptureGlanced());
    EXPECT_EQ(game->StuckCount(), 0);
    EXPECT_EQ(game->Sheet().Count(), 0);
    Frames(1);
    int copies = 0;
    // The search covers everything below the face, and a copy already marked for destruction
    // counts as gone.
    for (Transform* t : face.GetObject().GetComponentsInChildren<Transform>(true))
        if (t->GetObject().Name() == "StuckMeat" && !t->GetObject().IsBeingDestroyed()) ++copies;
    EXPECT_EQ(copies, 0) << "the measuring copy is gone";
    EXPECT_FALSE(piece->GetObject().IsBeingDestroyed()) << "the real piece flies on";
}

}  // namespace qz::testing
