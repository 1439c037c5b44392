// The dart board's own rules: where it hangs, how its highlight flashes and what it draws, and how much
// of a footprint lies on the face.
#include <gtest/gtest.h>

#include <cmath>

#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/VRDartsHanger.h"

namespace qz::vr {
namespace {

using engine::Vec2;
using engine::Vec3;
using Region = MeatDartsAreaScoring::Region;

TEST(DartBoard, HangsBeforeTheSeatAtAFixedHeight) {
    // 3 m to the wall: 0.285 m before it; far walls stop at the longest throw.
    const Vec3 near = VRDartBoard::WallMountPoint({1, 0.4f, -0.7f}, {0, -0.3f, 2}, 3.0f);
    EXPECT_NEAR(near.x, 1, 1e-5f);
    EXPECT_NEAR(near.y, 0.8f, 1e-6f);
    EXPECT_NEAR(near.z, -0.7f + 2.715f, 1e-5f);
    const Vec3 far = VRDartBoard::WallMountPoint({0, 0, 0}, {1, 0, 0}, 9.0f);
    EXPECT_NEAR(far.x, VRDartBoard::MaxFaceDistance, 1e-5f);
    // Looking straight up or down gives no direction: the point over the seat.
    for (Vec3 up : {Vec3(0, 1, 0), Vec3(0, -2, 0)}) {
        const Vec3 p = VRDartBoard::WallMountPoint({0.3f, 1.2f, -0.5f}, up, 3.0f);
        EXPECT_FLOAT_EQ(p.x, 0.3f);
        EXPECT_FLOAT_EQ(p.y, 0.8f);
        EXPECT_FLOAT_EQ(p.z, -0.5f);
    }
}

TEST(DartBoard, TheHighlightPulsesThreeTimesAndRestsFaint) {
    EXPECT_FLOAT_EQ(VRDartBoardHighlight::AlphaAt(0), 0.7f);
    for (float dark : {0.2f, 0.6f, 1.0f}) EXPECT_NEAR(VRDartBoardHighlight::AlphaAt(dark), 0.11f, 1e-5f);
    for (float bright : {0.4f, 0.8f}) EXPECT_NEAR(VRDartBoardHighlight::AlphaAt(bright), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(VRDartBoardHighlight::AlphaAt(1.2f), 0.22f);
    EXPECT_FLOAT_EQ(VRDartBoardHighlight::AlphaAt(30), 0.22f);
}

TEST(DartBoard, TheHighlightDrawsBullsAsRingsAndSegmentsAsSectors) {
    const auto& spec = MeatDartsScoring::VR;
    engine::Mesh mesh;
    const Region innerBull{{0, 1, 50, MeatDartsScoring::Ring::InnerBull}, 0, 1};
    const Region outerBull{{0, 1, 25, MeatDartsScoring::Ring::OuterBull}, 1, 1};
    const Region triple20{{20, 3, 60, MeatDartsScoring::Ring::Triple}, 3, 1};
    const Region double3{{3, 2, 6, MeatDartsScoring::Ring::Double}, 5, 1};

    const Region disc[] = {innerBull};
    VRDartBoardHighlight::BuildMesh(mesh, disc, spec);
    ASSERT_EQ(mesh.Data().positions.size(), 74u);  // 37 step boundaries, an inner and an outer vertex
    EXPECT_EQ(mesh.Data().TriangleCount(), 72u);
    for (size_t i = 0; i < 74; i += 2)
        EXPECT_LT(glm::length(mesh.Data().positions[i]), 1e-6f) << "a full disc";

    const Region ring[] = {outerBull};
    VRDartBoardHighlight::BuildMesh(mesh, ring, spec);
    EXPECT_NEAR(glm::length(mesh.Data().positions[0]), spec.BullInner, 1e-6f);
    EXPECT_NEAR(glm::length(mesh.Data().positions[1]), spec.BullOuter, 1e-6f);

    const Region sectors[] = {triple20, double3};
    VRDartBoardHighlight::BuildMesh(mesh, sectors, spec);
    const auto& p = mesh.Data().positions;
    ASSERT_EQ(p.size(), 28u);  // two sectors of six steps
    // Segment 20 runs from 9 degrees left of straight up to 9 right, as the thrower sees it (board -x).
    const Vec3 first = p[1], last = p[13];
    EXPECT_NEAR(std::atan2(-first.x, first.y), glm::radians(-9.0f), 1e-5f);
    EXPECT_NEAR(std::atan2(-last.x, last.y), glm::radians(9.0f), 1e-5f);
    EXPECT_NEAR(glm::length(first), spec.TripleOuter, 1e-6f);
    // Segment 3 is straight down, in the double ring.
    const Vec3 mid = p[14 + 7];
    EXPECT_NEAR(mid.y, -spec.DoubleOuter, 1e-5f);

    VRDartBoardHighlight::BuildMesh(mesh, {}, spec);
    EXPECT_EQ(mesh.Data().VertexCount(), 0u);
}

TEST(DartBoard, FaceCoverageCountsTheHullsSamplesOnTheFace) {
    const std::vector<Vec2> inside{{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.05f}, {-0.05f, 0.05f}};
    EXPECT_FLOAT_EQ(VRDartsGame::FaceCoverage(inside, 0.345f), 1.0f);
    // Half across the rim at x = 0.345.
    const std::vector<Vec2> rim{{0.325f, -0.01f}, {0.365f, -0.01f}, {0.365f, 0.01f}, {0.325f, 0.01f}};
    EXPECT_NEAR(VRDartsGame::FaceCoverage(rim, 0.345f), 0.5f, 0.07f);
    const std::vector<Vec2> off{{0.5f, 0}, {0.6f, 0}, {0.6f, 0.1f}};
    EXPECT_FLOAT_EQ(VRDartsGame::FaceCoverage(off, 0.345f), 0.0f);
    const std::vector<Vec2> line{{0, 0}, {0.1f, 0}};
    EXPECT_FLOAT_EQ(VRDartsGame::FaceCoverage(line, 0.345f), 0.0f);
    // Either winding of the outline holds its inside.
    const std::vector<Vec2> clockwise(inside.rbegin(), inside.rend());
    EXPECT_TRUE(VRDartsGame::InsideConvex(clockwise, {0.01f, 0.02f}));
    EXPECT_TRUE(VRDartsGame::InsideConvex(inside, {0.01f, 0.02f}));
    EXPECT_FALSE(VRDartsGame::InsideConvex(inside, {0.06f, 0.0f}));
}

}  // namespace
}  // namespace qz::vr

namespace qz::vr {
namespace {

TEST(DartsHanger, TheBoardTravelsFirstAndTheScoreboardFollowsAFractionLater) {
    struct Case {
        float total;
        float board, scoreboard;
    };
    // 2.35 s in all: the board moves in the first two seconds, the scoreboard in the last two.
    const Case cases[] = {{0, 0, 0},
                          {0.1f, 0.1175f, 0},
                          {0.35f / 2.35f, 0.175f, 0},
                          {0.5f, 0.5875f, 0.4125f},
                          {2 / 2.35f, 1, 0.825f},
                          {0.999f, 1, 0.99882f},
                          {1, 1, 1},
                          {-0.5f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(VRDartsHanger::PieceProgress(c.total, 0), c.board, 1e-4f) << c.total;
        EXPECT_NEAR(VRDartsHanger::PieceProgress(c.total, 1), c.scoreboard, 1e-4f) << c.total;
    }
}

TEST(DartsHanger, ALandingDipsAboutANineMillimetresAndFadesOut) {
    EXPECT_FLOAT_EQ(VRDartsHanger::BobOffset(0), 0);
    EXPECT_FLOAT_EQ(VRDartsHanger::BobOffset(0.4), 0);
    EXPECT_FLOAT_EQ(VRDartsHanger::BobOffset(5), 0);
    float lowest = 0;
    for (int i = 1; i < 40; ++i) lowest = std::min(lowest, VRDartsHanger::BobOffset(0.01 * i));
    EXPECT_NEAR(lowest, -0.0088f, 0.0008f);
    EXPECT_GT(VRDartsHanger::BobOffset(0.3), 0) << "and a small rebound";
}

}  // namespace
}  // namespace qz::vr
