// Meat pachinko in the real headset scene: the board built from its layout, its decor, and a whole
// challenge thrown by the scripted headset's hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/vr/pachinko/PachinkoContent.h"
#include "engine/core/Assets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "foundation/core/GameDeltaTime.h"
#include "tests/shell/ShellFixture.h"
#include "tests/vr/minigames/ThrowGameFixture.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/minigames/pachinko/GameController_MeatPachinko.h"
#include "vr/minigames/pachinko/PachinkoMeshes.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoDecor.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/wall/VRGuideContent.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/scene/wall/VRWallScoreboard.h"
#include "vr/table/VRMeatOrphanWatch.h"

namespace qz::testing {

using namespace engine;
using vr::PachinkoSim;
using vr::VRPachinkoBoard;
using xr::Hand;

namespace {

// The board's list also keeps pucks that have finished, so its size is not the number still in
// play.
int LivePucks(const VRPachinkoBoard& board) {
    return static_cast<int>(std::count_if(board.Pucks().begin(), board.Pucks().end(),
                                          [](const auto& p) { return !p->Finished; }));
}

}  // namespace

TEST(PachinkoMeshes, TwoSidedPiecesLightEachSideByItsOwnNormal) {
    // A quad in the xy plane: one side's vertices face +z, the other's -z; none is left pointing up.
    const MeshData quad = vr::PachinkoMeshes::Quad(0.022f, 0.04f);
    // Four corners, each with one vertex for the front and one for the back. Sharing a vertex
    // would leave it a single normal for two opposite sides.
    ASSERT_EQ(quad.VertexCount(), 8u);
    int front = 0, back = 0;
    for (const Vec3& n : quad.normals) {
        if (glm::dot(n, Math::Forward) > 0.99f) ++front;
        if (glm::dot(n, Math::Forward) < -0.99f) ++back;
    }
    EXPECT_EQ(front, 4);
    EXPECT_EQ(back, 4);
    // A box: each corner has one vertex a side, and the two normals point opposite ways, never
    // cancelled to a default.
    const MeshData box = vr::PachinkoMeshes::Box(0.1f, 0.01f, 0.03f);
    ASSERT_EQ(box.VertexCount(), 16u);
    // The second side's vertices follow the first eight in the same order, so corner i has its
    // twin at i + 8: the same position with the opposite normal.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(box.positions[i], box.positions[i + 8]);
        EXPECT_LT(glm::dot(box.normals[i], box.normals[i + 8]), -0.99f) << "corner " << i;
    }
    // One-sided pieces face the player, along +z.
    for (const MeshData& mesh :
         {vr::PachinkoMeshes::Disc(0.02f, 24), vr::PachinkoMeshes::Ring(0.02f, 0.03f, 24)})
        for (const Vec3& n : mesh.normals) EXPECT_GT(n.z, 0.99f) << mesh.name;
}

// LoadPachinko fills in mode and board, and the tests and Settle use them unchecked, so it has to
// come first in each test.
class PachinkoScene : public ThrowGameScene {
protected:
    // The challenge's scene through its countdown, until the series has begun.
    void LoadPachinko() {
        LoadScene("GameMeatPachinko");
        mode =
            manager ? dynamic_cast<vr::GameController_MeatPachinko*>(manager->gameController.Get()) : nullptr;
        ASSERT_NE(mode, nullptr);
        board = VRPachinkoBoard::ForScene(&SceneManager::Active());
        ASSERT_NE(board, nullptr);
        // The game may not exist yet while the countdown runs, so both its presence and its state
        // are asked each frame, for 600 frames at the most.
        for (int i = 0; i < 600 && !(mode->Game() && mode->Game()->IsActive()); ++i) Frames(1);
        ASSERT_NE(mode->Game(), nullptr);
    }

    // Counts 60 frames to the second, so the default is at most 960 frames, and stops early once
    // no puck is live. Reaching the limit is not reported; the caller's checks have to notice it.
    void Settle(float seconds = 16) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && LivePucks(*board) > 0; ++i) Frames(1);
    }

    vr::GameController_MeatPachinko* mode = nullptr;
    VRPachinkoBoard* board = nullptr;
};

TEST_F(PachinkoScene, TheChallengeStandsItsLitBoardBeforeTheSeatWithAFreshLayout) {
    LoadPachinko();
    vr::VRPachinkoGame* game = mode->Game();
    EXPECT_EQ(game, board->Game());
    EXPECT_TRUE(game->IsChallenge());
    EXPECT_EQ(game->Sheet().MaxThrows(), 15);
    EXPECT_EQ(mode->GetLeaderBoardId(), "meatpachinko");
    ASSERT_NE(board->Layout(), nullptr);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the prefix, whatever vertex count follows.
    EXPECT_EQ(board->PegVisual().rfind("combined(verts=", 0), 0u) << board->PegVisual();
    EXPECT_EQ(board->Windmills().size(), 2u);
    EXPECT_NE(board->Bar(), nullptr);
    ASSERT_NE(game->Scoreboard(), nullptr);
    EXPECT_TRUE(game->Scoreboard()->IsPowered());
    // The scoreboard hangs on the wall beside the board, not inside the wall behind it.
    const Vec3 led = game->Scoreboard()->GetTransform().Position(), at = board->GetTransform().Position();
    EXPECT_LT(led.z, 2.30f);
    EXPECT_GT(led.z, at.z);
    // The board's half width of 0.49 at a scale of 1.2 is 0.588, so the scoreboard's centre lies
    // beyond the board's edge.
    EXPECT_GT(std::abs(led.x - at.x), 0.49f * 1.2f);
    ASSERT_NE(game->SpotLight(), nullptr);
    EXPECT_FLOAT_EQ(game->SpotLight()->intensity, 2.5f);

    // The pockets read 500 300 100 50 100 300 500 from the player's left to right.
    const Vec3 seat = HeadPosition();
    std::vector<std::pair<float, std::string>> labels;
    // The player's right follows from up and the direction of view. Measuring the labels along it
    // gives the order the player sees, even if that runs against the board's own x.
    const Vec3 right = glm::cross(Math::Up, glm::normalize(board->AimPoint() - seat));
    for (const auto& label : board->PocketLabels())
        labels.emplace_back(glm::dot(label->GetTransform().Position(), right), label->Text());
    // Pairs compare by their first member, so this sorts by position, and the text only travels
    // along.
    std::sort(labels.begin(), labels.end());
    std::string order;
    for (auto& [x, text] : labels) order += text + " ";
    EXPECT_EQ(order, "500 300 100 50 100 300 500 ");

    vr::VRPachinkoDecor* decor = board->Decor();
    ASSERT_NE(decor, nullptr);
    EXPECT_EQ(decor->Bulbs().size(), 36u);
    EXPECT_EQ(decor->Holes().size(), 6u);
    EXPECT_EQ(decor->Bumpers().size(), 4u);
    // Hole 4 is the jackpot and has a colour of its own; hole 1 stands for the ordinary ones.
    EXPECT_EQ(decor->HoleLabels()[4]->color, vr::VRPachinkoDecor::BulbGold) << "the jackpot's label is gold";
    EXPECT_EQ(decor->HoleLabels()[1]->color, vr::VRPachinkoDecor::HoleLabelColor);
}

TEST_F(PachinkoScene, TheRulesPosterHangsBesideTheBoardAndItsScoreboard) {
    LoadPachinko();
    Frames(2);  // the posters come up on the frame after the first
    vr::VRWallGuidePoster* rules = nullptr;
    // Several posters hang in the scene, so the rules poster is picked out by its object's name.
    for (vr::VRWallGuidePoster* poster : vr::VRWallGuidePoster::Live())
        if (poster->GetObject().Name() == "VRWallRulesPoster") rules = poster;
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->Title(), vr::VRMiniGameTexts::RulesPosterTitle());
    const std::vector<std::string> wanted{
        vr::VRGuideContent::MeatPachinkoLabel(), vr::VRMiniGameTexts::RuleThrows(15),
        vr::VRMiniGameTexts::PachinkoRule(), vr::VRMiniGameTexts::PachinkoRuleHoles()};
    EXPECT_EQ(rules->Lines(), wanted);
    EXPECT_EQ(World::Find("VRWallRulesPoster/Print/Canvas/Notice")->GetComponent<Label>()->Text(), "")
        << "the challenge needs no word on how to start";
    // Along the wall, clear of the board, its scoreboard and the controls poster.
    const Vec3 along = glm::normalize(glm::cross(board->FrontNormal(), Math::Up));
    // Projects a centre onto the line along the wall and returns the stretch the thing covers
    // there, so that overlap becomes a comparison of numbers.
    const auto span = [&](Vec3 centre, float half) {
        const float s = glm::dot(along, centre);
        return std::pair{s - half, s + half};
    };
    const auto [lo, hi] = span(rules->GetTransform().Position(), rules->Width() / 2);
    // The board's 0.49 is in its own units and needs the world scale; the scoreboard's and the
    // posters' sizes are used as they are.
    std::vector<std::pair<float, float>> others{
        span(board->GetTransform().Position(), 0.49f * board->GetTransform().LossyScale().x),
        span(mode->Game()->Scoreboard()->GetTransform().Position(), vr::VRWallScoreboard::Size.x / 2)};
    for (vr::VRWallGuidePoster* poster : vr::VRWallGuidePoster::Live())
        if (poster != rules) others.push_back(span(poster->GetTransform().Position(), poster->Width() / 2));
    // Two stretches are clear of each other when one ends before the other begins. The 1e-3 lets
    // neighbours touch, with a millimetre for rounding.
    for (auto [a, b] : others) EXPECT_TRUE(hi <= a + 1e-3f || b <= lo + 1e-3f) << a << ".." << b;
}

TEST_F(PachinkoScene, ASeedGivesTheSameBoardAndTheSamePuckPaths) {
    LoadPachinko();
    // Builds the board for a seed, enters one puck from a fixed point at rest and records where it
    // is after each frame. With no throw involved, the seed alone sets one call apart from
    // another.
    auto path = [&](int32_t seed) {
        board->Build(seed);
        // A copy, because the next call builds a new board over this one.
        std::vector<Vec2> pegs = board->PegPositions();
        Meat* piece = TakeFromDish();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to
        // return a pair.
        EXPECT_NE(piece, nullptr);
        std::vector<Vec2> trail;
        if (!piece) return std::pair{pegs, trail};
        // The hand lets go first, so that it does not hold on to a piece that now belongs to the
        // board.
        Grip(Hand::Right, false);
        board->Enter(piece, board->BoardToWorld({0.05f, 0.4f}, 0.04f), Vec3(0.0f), nullptr);
        const auto& puck = *board->Pucks().back();
        for (int i = 0; i < 900 && !puck.Finished; ++i) {
            Frames(1);
            trail.push_back(puck.State.Position);
        }
        // The pocket and the hole are appended as a last point, so comparing two trails also
        // compares where the pucks ended.
        trail.push_back(Vec2(static_cast<float>(puck.State.Pocket), static_cast<float>(puck.State.Hole)));
        return std::pair{pegs, trail};
    };
    const auto first = path(20240613);
    const auto second = path(20240613);
    const auto other = path(7);
    EXPECT_EQ(first.first, second.first);
    // Two empty trails would be equal as well; asking for more than 30 points makes sure that a
    // real fall is compared.
    ASSERT_GT(first.second.size(), 30u);
    EXPECT_EQ(first.second, second.second) << "the same frames give the same path";
    EXPECT_NE(first.first, other.first) << "another seed, another board";
}

TEST_F(PachinkoScene, ThrownMeatBecomesAPuckThatFallsToAScoreOnTheSheet) {
    LoadPachinko();
    vr::VRPachinkoGame* game = mode->Game();
    Meat* piece = TakeFromDish();
    ASSERT_NE(piece, nullptr);
    // Lets the test see the piece end; the raw pointer would no longer be valid by then.
    Ref<Meat> thrown(*piece);
    Throw(0.05f, 0.09f, 0.0f);
    Fly();
    ASSERT_EQ(game->Entered(), 1) << "the piece reached the board";
    ASSERT_EQ(board->Pucks().size(), 1u);
    EXPECT_NE(board->Pucks().back()->Visual.Get(), nullptr);
    Settle();
    EXPECT_FALSE(thrown.Get()) << "the piece ended with its puck";
    // None or one: a puck that gets stuck gives its throw back and leaves no entry, so an empty
    // sheet is a valid outcome here.
    EXPECT_LE(game->Sheet().Count(), 1);
    EXPECT_EQ(mode->Score(), game->Sheet().Total());
}

// A thrown piece rides its puck hidden and still marked as moved by the hand; the table's watchdog for
// stray pieces must leave it to the board however long the puck takes.
TEST_F(PachinkoScene, APieceRidingAPuckIsLeftToTheBoardByTheStrayMeatWatchdog) {
    LoadPachinko();
    // Without a watchdog in the scene the piece would be left alone in any case, and the test
    // would show nothing.
    ASSERT_NE(World::FindFirst<vr::VRMeatOrphanWatch>(), nullptr) << "the solo table watches its pieces";
    Meat* piece = TakeFromDish();
    ASSERT_NE(piece, nullptr);
    const Ref<Meat> riding(*piece);
    Throw(0.05f, 0.09f, 0.0f);
    Fly();
    ASSERT_EQ(board->Pucks().size(), 1u);
    board->Pucks().back()->State.Hold = 60;  // caught high on the board for a minute
    Run(5.0f);                               // past both the orphan's 2 s and the stuck piece's 4 s
    EXPECT_TRUE(riding.Get()) << "the piece is still the board's";
    EXPECT_FALSE(board->Pucks().back()->Finished);
}

TEST_F(PachinkoScene, TheTulipOpensOnOnePuckAndClosesOnTheNext) {
    LoadPachinko();
    vr::VRPachinkoGame* game = mode->Game();
    std::vector<std::string> tags;
    // Scored is shared by all games, so the handler stays subscribed until it is removed below; it
    // writes to a local vector of this test.
    const int subscription = vr::VRPachinkoGame::Scored().Subscribe(
        [&](vr::VRPachinkoGame*, const vr::MeatPachinkoScoring::Result& r, Meat*) { tags.push_back(r.Tag); });
    auto [left, right] = board->Decor()->TulipLeaves(0);
    ASSERT_NE(left, nullptr);
    // A point just in front of the first hole. Entering there at rest drops the puck into the
    // tulip without depending on a throw.
    const Vec3 tulip = board->BoardToWorld(board->Layout()->Holes[0].Center, 0.02f);
    for (int n = 0; n < 2; ++n) {
        Meat* piece = TakeFromDish();
        ASSERT_NE(piece, nullptr);
        Grip(Hand::Right, false);
        ASSERT_TRUE(game->TryCapture(piece, tulip, Vec3(0.0f), nullptr));
        Settle();
        // The first puck opens the tulip and the second closes it, so the flag is true for n = 0
        // and false for n = 1.
        EXPECT_EQ(board->Layout()->TulipOpen[0], n == 0);
        // The leaf leans 75 degrees when open and 25 when closed. The absolute value leaves out
        // the direction in which it turns.
        EXPECT_NEAR(std::abs(Math::EulerAngles(right->LocalRotation()).z), n == 0 ? 75.0f : 25.0f, 0.1f);
    }
    vr::VRPachinkoGame::Scored().Unsubscribe(subscription);
    EXPECT_EQ(tags, (std::vector<std::string>{"TULIP!", "TULIP!"}));
    // The sheet's label has no exclamation mark, unlike the tag sent with the event.
    EXPECT_EQ(game->Sheet().Entries()[0].Label, "TULIP");
    EXPECT_TRUE(game->Sheet().Entries()[0].Highlight);
    EXPECT_EQ(mode->HoleCount(), 2);
    // The two tulip hits make 600 together, and both count as holes.
    EXPECT_EQ(mode->Score(), 600);
    // The lights chased in pink, and a fresh series closes the tulip again.
    EXPECT_EQ(board->Decor()->EventColor(), vr::VRPachinkoDecor::BulbPink);
    game->StartRound();
    EXPECT_FALSE(board->Layout()->TulipOpen[0]);
}

TEST_F(PachinkoScene, PausedBoardsStandStill) {
    LoadPachinko();
    Meat* piece = TakeFromDish();
    ASSERT_NE(piece, nullptr);
    Grip(Hand::Right, false);
    ASSERT_TRUE(
        mode->Game()->TryCapture(piece, board->BoardToWorld({0.2f, 0.4f}, 0.02f), Vec3(0.0f), nullptr));
    // The puck gets ten frames to start falling, so that standing still afterwards can only come
    // from the pause.
    Frames(10);
    const Vec2 at = board->Pucks().back()->State.Position;
    const float time = board->BoardTime();
    // The flag is global and outlives the test, so it is cleared again below; left set, it would
    // hold up later tests too.
    GameDeltaTime::IsPause = true;
    Frames(30);
    // Compared exactly, without a tolerance: a paused board must not move by even a rounding step.
    EXPECT_EQ(board->Pucks().back()->State.Position, at);
    EXPECT_EQ(board->BoardTime(), time);
    GameDeltaTime::IsPause = false;
    Frames(5);
    EXPECT_NE(board->Pucks().back()->State.Position, at);
}

TEST_F(PachinkoScene, SixteenLivePucksAtMostAndAStuckPuckGivesItsThrowBack) {
    LoadPachinko();
    vr::VRPachinkoGame* game = mode->Game();
    int stuck = 0;
    const int subscription =
        VRPachinkoBoard::StuckOnBoard().Subscribe([&](VRPachinkoBoard*, Meat*) { ++stuck; });
    // Fifteen pucks held still high on the board: the sixteenth throw is refused.
    auto hold = [&] { board->Pucks().back()->State.Hold = 60; };
    for (int n = 0; n < 15; ++n) {
        Meat* piece = TakeFromDish();
        ASSERT_NE(piece, nullptr) << n;
        Grip(Hand::Right, false);
        // The pucks start 0.04 apart, from x = -0.3 for the first to 0.26 for the fifteenth.
        const float x = -0.3f + 0.04f * static_cast<float>(n);
        ASSERT_TRUE(game->TryCapture(piece, board->BoardToWorld({x, 0.42f}, 0.02f), Vec3(0.0f), nullptr))
            << n;
        hold();
    }
    Meat* extra = TakeFromDish();
    ASSERT_NE(extra, nullptr);
    Grip(Hand::Right, false);
    // No puck has scored yet, but the fifteen on the board already use up the fifteen throws, so
    // the game refuses another.
    EXPECT_FALSE(game->TryCapture(extra, board->BoardToWorld({0, 0.42f}, 0.02f), Vec3(0.0f), nullptr));
    // Entering straight onto the board: sixteen may be live, a seventeenth gives up the oldest.
    board->Enter(extra, board->BoardToWorld({0, 0.42f}, 0.02f), Vec3(0.0f), nullptr);
    hold();
    EXPECT_EQ(LivePucks(*board), 16);
    EXPECT_EQ(stuck, 0);
    Meat* more = TakeFromDish();
    ASSERT_NE(more, nullptr);
    Grip(Hand::Right, false);
    board->Enter(more, board->BoardToWorld({0.1f, 0.42f}, 0.02f), Vec3(0.0f), nullptr);
    // The seventeenth puck comes in and the oldest goes out, so sixteen remain live.
    EXPECT_EQ(LivePucks(*board), 16);
    EXPECT_EQ(stuck, 1);
    // Pucks are added at the back, so the front one is the oldest and the one given up.
    EXPECT_EQ(board->Pucks().front()->State.state, PachinkoSim::State::Stuck);
    EXPECT_TRUE(board->Pucks().front()->Finished);
    // The game counted fifteen captures. The two pieces entered straight onto the board were not
    // counted, and the one given up takes one off: 15 - 1 = 14.
    EXPECT_EQ(game->Entered(), 14) << "the stuck puck gave its throw back";
    EXPECT_GT(board->Pucks().front()->Linger, 19.0f) << "a stuck puck lingers where it stopped";
    VRPachinkoBoard::StuckOnBoard().Unsubscribe(subscription);
}

TEST_F(PachinkoScene, TheFreeCornerPutsAwayItsBoardsAndTheirOwnStandsWhilePachinkoIsOff) {
    LoadPachinko();
    Object& corner = Object::Create("MiniGameCorner");
    auto templ = Assets::LoadNow(content::PachinkoBoardTemplateAddress).Result<Template>();
    Object& standing = templ->Instantiate(&corner);
    standing.SetName("Pachinko");
    // A stand belongs to the board whose name precedes the underscore, here Pachinko. The next one
    // has an extra letter at the end, so a match on the beginning of the name alone would wrongly
    // take it.
    Object& stand = Object::Create("Pachinko_PachinkoStand", &corner);
    Object& other = Object::Create("Pachinko_PachinkoStandX", &corner);
    Object& lone = templ->Instantiate(&corner);
    lone.SetName("PachinkoNoStand");
    // Added last, because it looks for boards and stands as it comes up; the checks follow without
    // a frame in between.
    corner.AddComponent<vr::VRFreeMiniGames>();
    EXPECT_FALSE(standing.ActiveSelf());
    EXPECT_FALSE(stand.ActiveSelf());
    EXPECT_TRUE(other.ActiveSelf()) << "a stand named for no board stays";
    EXPECT_FALSE(lone.ActiveSelf()) << "a board without a stand is put away too";
    EXPECT_TRUE(board->GetObject().ActiveSelf()) << "the challenge's own board is not in the corner";
}

TEST_F(PachinkoScene, AWholeChallengeIsThrownByHandToItsResultAndLeaderboard) {
    // The world comes first and the application before the scene, since the result at the end is
    // sent to the leaderboard through that application.
    ShellWorld world{true};
    StartApplication();
    LoadPachinko();
    vr::VRPachinkoGame* game = mode->Game();
    int throws = 0;
    while (!game->Sheet().IsComplete() && throws < 40) {
        // While pucks are still falling, all fifteen throws can be in use with the sheet not yet
        // full, and a further throw would be refused. Settling lets them score or get stuck; a
        // stuck one gives its throw back and the loop throws again. This round does not count as a
        // throw.
        if (game->Entered() >= game->Sheet().MaxThrows()) {
            Settle();
            continue;
        }
        ASSERT_NE(TakeFromDish(), nullptr) << "throw " << throws;
        // Across the board from left to right.
        const float aside = -0.012f + 0.004f * static_cast<float>(throws % 7);
        // The sideways step takes seven values from -0.012 to 0.012 and the rise three from 0.048
        // to 0.052, so the same throw returns only after 21.
        Throw(0.048f + 0.002f * static_cast<float>(throws % 3), 0.09f, aside);
        Fly();
        ++throws;
    }
    ASSERT_TRUE(game->Sheet().IsComplete())
        << "entered " << game->Entered() << " after " << throws << " throws";
    EXPECT_EQ(mode->Score(), game->Sheet().Total());
    // Stuck pucks do not count, so a full sheet means exactly fifteen here, however many throws it
    // took.
    EXPECT_EQ(mode->PocketCount(), 15);
    EXPECT_GT(mode->Score(), 0);
    // A full sheet takes no more: the next piece at the board is refused.
    if (Meat* extra = TakeFromDish()) {
        // Aimed at the board's own aim point, so the place cannot be the reason for the refusal.
        EXPECT_FALSE(game->TryCapture(extra, board->AimPoint(), Vec3(0.0f), nullptr));
        Grip(Hand::Right, false);
    }
    EXPECT_FALSE(manager->IsGameOver());
    // The challenge runs on for a moment after the last score, so the end is looked for only after
    // 2.6 s.
    Run(2.6f);
    EXPECT_TRUE(manager->IsGameOver());
    Frames(2);
    ExpectResultOnBoard("meatpachinko", game->Sheet().Total());
    // Prints the outcome for whoever reads the test log; nothing is checked here.
    std::printf("pachinko challenge: %d throws, score %d, %d pockets, %d top, %d holes\n", throws,
                mode->Score(), mode->PocketCount(), mode->TopCount(), mode->HoleCount());
}

}  // namespace qz::testing
