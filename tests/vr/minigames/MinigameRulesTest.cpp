/*
 * Checks the scoring and simulation rules of darts and pachinko on plain values, with no scene
 * loaded. Darts hits go in as points or footprints and come out as rings, points and labels; a
 * pachinko seed becomes a layout, on which pucks are stepped frame by frame until they end. The
 * program's global operator new is replaced so that allocations can be counted while a flag is
 * set, which one test does around its stepping loop. Recorded figures pin the seeded results, so a
 * change to the generator or to the order of the arithmetic shows up here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "vr/minigames/MeatDartsScoring.h"
#include "vr/minigames/MeatPachinkoScoring.h"
#include "vr/minigames/PachinkoSim.h"
#include "vr/minigames/ThrowScoreSheet.h"

namespace {
// Off except while a test measures, so that the allocations of the test framework and of the setup
// are not counted. Atomic, because operator new may be called from any thread.
std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};
}  // namespace

// Replaces the global operator for the whole test program, and the default array form ends up here
// as well.
void* operator new(size_t size) {
    if (countAllocations) ++allocations;
    // malloc may answer a request for 0 bytes with null, which would be taken for a lack of
    // memory; asking for 1 byte avoids that.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so it has to go back through free. Both delete
// forms are replaced to keep that pairing.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace qz::vr {
namespace {

using Ring = MeatDartsScoring::Ring;

TEST(ThrowScoreSheetTest, BestRisesOnlyWhenASeriesEndsHigher) {
    ThrowScoreSheet sheet(3);
    EXPECT_TRUE(sheet.Add("a", 40, false));
    EXPECT_TRUE(sheet.Add("b", 40, false));
    EXPECT_EQ(sheet.Best(), 0);  // a high running total is no best yet
    EXPECT_TRUE(sheet.Add("c", 20, true));
    // The third throw completes the series of three, and only then does 40 + 40 + 20 = 100 become
    // the best.
    EXPECT_EQ(sheet.Best(), 100);
    // A complete sheet refuses the throw and its total stays at 100.
    EXPECT_FALSE(sheet.Add("d", 5, false));
    EXPECT_EQ(sheet.Total(), 100);
    // Reset begins a new series but keeps the best, so the next three throws have 100 to beat.
    sheet.Reset();
    for (int i = 0; i < 3; ++i) sheet.Add("e", 33, false);
    EXPECT_EQ(sheet.Best(), 100);  // 99 is not higher
    // A sheet for no throws is complete from the start and refuses even its first one.
    ThrowScoreSheet empty(0);
    EXPECT_TRUE(empty.IsComplete());
    EXPECT_FALSE(empty.Add("x", 1, false));
}

TEST(MeatDartsTest, RingsAndSegmentsAtTheirBoundaries) {
    // Hits are measured from the board's centre with y up. Straight up at 0.16 is the triple ring
    // of the 20, so 60; to the right at 0.28 is the double ring of the 6, so 12; at 0.3 the hit is
    // already off the scoring area.
    const auto& vr = MeatDartsScoring::VR;
    struct Case {
        Vec2 hit;
        int points;
        Ring ring;
    };
    for (Case c : {Case{{0, 0.025f}, 25, Ring::OuterBull}, Case{{0, 0.3f}, 0, Ring::Miss},
                   Case{{0, 0.16f}, 60, Ring::Triple}, Case{{0.28f, 0}, 12, Ring::Double},
                   Case{{0, -0.1f}, 3, Ring::Single}, Case{{-0.1f, 0}, 11, Ring::Single},
                   Case{{0, 0.01f}, 50, Ring::InnerBull}}) {
        auto result = MeatDartsScoring::Score(c.hit, vr);
        EXPECT_EQ(result.Points, c.points) << c.hit.x << "," << c.hit.y;
        EXPECT_EQ(result.ring, c.ring) << c.hit.x << "," << c.hit.y;
    }
    // Angles are in degrees clockwise from straight up, and a segment is 18 degrees wide. The 20
    // spans -9 to 9 and owns its lower edge: -9 is still 20, while 9 already belongs to the 1.
    EXPECT_EQ(MeatDartsScoring::SegmentAt(9.0f), 1);
    EXPECT_EQ(MeatDartsScoring::SegmentAt(-9.0f), 20);
    EXPECT_EQ(MeatDartsScoring::SegmentAt(90.0f), 6);
}

TEST(MeatDartsTest, AFootprintScoresEachSegmentOnceAndIsLabelled) {
    const auto& vr = MeatDartsScoring::VR;
    // Over the triple 20 and, beside it, the single 5 (just left of straight up).
    std::vector<Vec2> points = {
        {-0.03f, 0.155f}, {0.01f, 0.155f}, {0.01f, 0.175f}, {-0.03f, 0.175f}, {-0.03f, 0.19f}};
    // The point (-0.03, 0.175) lies on the hull's left edge between 0.155 and 0.19, so it adds no
    // corner.
    auto hull = MeatDartsAreaScoring::ConvexHull(points);
    EXPECT_EQ(hull.size(), 4u);  // the collinear point goes
    // The border between 20 and 5 runs nine degrees left of straight up. At height 0.155 that is x
    // of about -0.025, so the hull's edge at -0.03 reaches into the 5.
    auto result = MeatDartsAreaScoring::Evaluate(hull, vr, MeatDartsAreaScoring::CellSize);
    ASSERT_TRUE(result.IsHit());
    EXPECT_EQ(result.Points, 60 + 15);  // triple 20 and triple 5
    EXPECT_EQ(MeatDartsAreaScoring::Label(result), "75\n<size=55%>20x3+5x3</size>");
    EXPECT_EQ(MeatDartsAreaScoring::Breakdown(result, "×", true),
              "20<size=70%>×3</size><size=70%>+</size>5<size=70%>×3</size>");

    // Smaller than a cell: its centre alone, with the whole share.
    std::vector<Vec2> tiny = {{0.2f, 0.001f}, {0.2004f, 0.001f}, {0.2f, 0.0014f}};
    auto small = MeatDartsAreaScoring::Evaluate(tiny, vr, MeatDartsAreaScoring::CellSize);
    ASSERT_EQ(small.Regions.size(), 1u);
    EXPECT_FLOAT_EQ(small.Regions[0].Ratio, 1.0f);
    // Entirely off the board.
    std::vector<Vec2> off = {{0.5f, 0.5f}, {0.52f, 0.5f}, {0.52f, 0.52f}};
    auto miss = MeatDartsAreaScoring::Evaluate(off, vr, MeatDartsAreaScoring::CellSize);
    // The flag is set by hand on a result without a hit, to show that the label is still MISS.
    miss.IsLemon = true;
    EXPECT_EQ(MeatDartsAreaScoring::Label(miss), "MISS");
    // Both bulls: the inner one only.
    std::vector<Vec2> bull = {{-0.03f, -0.03f}, {0.03f, -0.03f}, {0.03f, 0.03f}, {-0.03f, 0.03f}};
    auto bulls = MeatDartsAreaScoring::Evaluate(bull, vr, MeatDartsAreaScoring::CellSize);
    int bullRegions = 0;
    // Both bulls carry segment 0. The square reaches 0.03 from the centre and so covers both, yet
    // one region has to remain, the one worth 50.
    for (auto& r : bulls.Regions) bullRegions += r.Score.Segment == 0;
    EXPECT_EQ(bullRegions, 1);
    EXPECT_EQ(bulls.Regions[0].Score.Points, 50);
}

TEST(PachinkoLayoutTest, SeedZeroGivesTheKnownBoard) {
    PachinkoRandom random(0);
    // These raw values pin the generator itself. If they change, the layout figures below change
    // with them, so a failure here explains the others.
    EXPECT_EQ(random.NextRaw(), 1559595546);
    EXPECT_EQ(random.NextRaw(), 1755192844);
    EXPECT_EQ(random.NextRaw(), 1649316166);
    // The smallest 32-bit integer has no positive counterpart, so a seed made positive by negation
    // would overflow. Drawing one number shows that the generator takes this seed.
    PachinkoRandom extreme(std::numeric_limits<int32_t>::min());
    extreme.NextRaw();

    auto layout = PachinkoLayout::Generate(0);
    EXPECT_EQ(layout.PatternIndex, 2);
    EXPECT_NEAR(layout.WindmillSpeed, 2.98079f, 1e-5);
    EXPECT_NEAR(layout.BarAmplitude, 0.233762f, 1e-6);
    EXPECT_NEAR(layout.BarPeriod, 3.06979f, 1e-5);
    EXPECT_NEAR(layout.BarPhase, 1.29454f, 1e-5);
    EXPECT_NEAR(layout.Windmills[0].x, -0.241178f, 1e-6);
    EXPECT_NEAR(layout.Windmills[0].y, -0.131879f, 1e-6);
    EXPECT_NEAR(layout.Windmills[1].x, 0.238844f, 1e-6);
    EXPECT_NEAR(layout.Windmills[1].y, -0.130449f, 1e-6);
    ASSERT_FALSE(layout.Pegs.empty());
    EXPECT_EQ(layout.Pegs[0], Vec2(-0.35999998f, 0.32f));
    EXPECT_EQ(layout.Pegs.size(), 13u);
    ASSERT_EQ(layout.Guards.size(), 8u);
    const float ys[] = {0.14f, -0.1f, -0.22f, -0.34f};
    for (int i = 0; i < 8; ++i) {
        // The eight guards run through the same four heights twice, at the same distance of 0.433
        // from the middle.
        EXPECT_FLOAT_EQ(std::abs(layout.Guards[i].x), 0.433f);
        EXPECT_NEAR(layout.Guards[i].y, ys[i % 4], 1e-5);
    }

    // For these seeds no figures are recorded; the rules are checked instead. Equal seeds give
    // equal pegs, and pegs keep their distance from the sides, from each other and from the
    // windmills.
    for (int seed : {1, 42, 77777, -5, 123456789}) {
        auto a = PachinkoLayout::Generate(seed), b = PachinkoLayout::Generate(seed);
        EXPECT_EQ(a.Pegs, b.Pegs);
        for (size_t i = 0; i < a.Pegs.size(); ++i) {
            EXPECT_LE(std::abs(a.Pegs[i].x), 0.36f);
            // Running j only up to i compares each pair of pegs once and never a peg with itself.
            for (size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(a.Pegs[i], a.Pegs[j]), 0.095f);
            for (Vec2 w : a.Windmills) EXPECT_GE(glm::distance(a.Pegs[i], w), 0.14999999f);
        }
    }
}

TEST(PachinkoLayoutTest, PocketsByPosition) {
    const auto& d = PachinkoSpec::DividerX();
    // A puck exactly on a divider belongs to the pocket on the side of larger x. Positions beyond
    // either end are clamped to the first or last pocket, 0 or 6.
    EXPECT_EQ(PachinkoSpec::PocketAt(d[0]), 1);
    EXPECT_EQ(PachinkoSpec::PocketAt(5.0f), 6);
    EXPECT_EQ(PachinkoSpec::PocketAt(-5.0f), 0);
    EXPECT_EQ(PachinkoSpec::PocketCenterX(-3), PachinkoSpec::PocketCenterX(0));
    EXPECT_NEAR(PachinkoSpec::PocketCenterX(9), 0.4075f, 1e-5);
    EXPECT_EQ(MeatPachinkoScoring::Score(3, 2).Points, 50);
    // Seven pockets are numbered 0 to 6, so 7 and -1 are misses, and a miss does not keep the meat
    // type passed in.
    EXPECT_FALSE(MeatPachinkoScoring::Score(7, 3).IsHit());
    EXPECT_EQ(MeatPachinkoScoring::Score(-1, 3).MeatType, 0);
    auto jackpot = MeatPachinkoScoring::ScoreHole(4, PachinkoLayout::FixedHoles()[4], 1);
    EXPECT_EQ(MeatPachinkoScoring::Label(jackpot), "<size=55%>JACKPOT!</size>\n1000");
    EXPECT_TRUE(jackpot.IsHit() && jackpot.IsHole());
    EXPECT_EQ(MeatPachinkoScoring::Label(MeatPachinkoScoring::Miss()), "MISS");
}

TEST(PachinkoSimTest, CollisionsPushOutAndBounceAsTheRulesSay) {
    Vec2 p{0.2f, 0.1f}, v{0.0f, -1.0f};
    // The two centres coincide, so there is no direction from one to the other; the rule is then
    // to push straight up.
    EXPECT_TRUE(PachinkoSim::Resolve(p, v, {0.2f, 0.1f}, 0.005f, {0, 0}));
    EXPECT_EQ(p, Vec2(0.2f, 0.1f + 0.04f));  // straight up by the two radii
    EXPECT_NEAR(v.y, 0.18f, 1e-6);           // what the restitution keeps of the approach
    Vec2 leaving{0.3f, 0.5f};
    // The distance of 0.03 is less than the 0.04 of both radii, so the two overlap although the
    // puck is already moving up and away. Reflecting that velocity would send it back in.
    Vec2 q{0.0f, 0.03f};
    EXPECT_TRUE(PachinkoSim::Resolve(q, leaving, {0, 0}, 0.005f, {0, 0}));
    EXPECT_EQ(leaving, Vec2(0.3f, 0.5f));  // moving away: pushed out, velocity kept

    PachinkoLayout::Layout empty;
    auto puck = PachinkoSim::Puck::Create({0, 0}, {0, 0}, 1);
    // A step of no time changes nothing, not even the age, and here it needs no random source.
    PachinkoSim::Step(puck, empty, 0, 0, nullptr);
    EXPECT_EQ(puck.Age, 0.0f);
}

// Sixteen pucks dropped across a board and stepped for fifteen seconds at 90 frames a second.
std::vector<PachinkoSim::Puck> DropSixteen(const PachinkoLayout::Layout& layout, int seed) {
    // All sixteen pucks draw from this one generator, so the order in which they are stepped is
    // part of the result; swapping the two loops below would change the paths.
    PachinkoRandom random(seed);
    std::vector<PachinkoSim::Puck> pucks;
    // The pucks start at x from -0.4 to 0.35 in steps of 0.05, with sideways speeds of -0.1, 0 and
    // 0.1 in turn.
    for (int i = 0; i < 16; ++i)
        pucks.push_back(PachinkoSim::Puck::Create({-0.4f + 0.05f * i, 0.45f}, {0.1f * (i % 3 - 1), 0}, 1));
    float time = 0;
    for (int frame = 0; frame < 90 * 15; ++frame, time += 1.0f / 90)
        for (auto& puck : pucks) PachinkoSim::Step(puck, layout, time, 1.0f / 90, &random);
    return pucks;
}

// FNV-1a over the exact bits, so that one changed rounding anywhere changes the figure.
struct Fingerprint {
    // The recorded figure depends on this start value, on the multiplier and on the order of the
    // Add calls.
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    }
    void Add(float f) { Add(&f, sizeof f); }
    void Add(int32_t i) { Add(&i, sizeof i); }
    // The coordinates go in one after the other, so y is mixed into the value that x has left.
    void Add(Vec2 v) { Add(v.x), Add(v.y); }
};

TEST(PachinkoSimTest, SeedsGiveTheRecordedBoardsAndPuckPathsInEveryBuild) {
    // The same figure comes from an optimised and an unoptimised build.
    Fingerprint print;
    for (int seed : {0, 1, 42, -5, 20261229}) {
        const auto layout = PachinkoLayout::Generate(seed);
        print.Add(layout.PatternIndex);
        for (float f : {layout.WindmillSpeed, layout.BarAmplitude, layout.BarPeriod, layout.BarPhase})
            print.Add(f);
        for (Vec2 p : layout.Pegs) print.Add(p);
        for (Vec2 p : layout.Guards) print.Add(p);
        for (Vec2 p : layout.Windmills) print.Add(p);
        // The pucks get a seed of their own derived from the board's: seed 0 gives 7, and seed 1
        // gives 6.
        for (const auto& puck : DropSixteen(layout, seed ^ 7)) {
            print.Add(puck.Position), print.Add(puck.Velocity), print.Add(puck.Age);
            print.Add(static_cast<int32_t>(puck.state)), print.Add(puck.Pocket), print.Add(puck.Hole);
            print.Add(puck.Nudges);
        }
    }
    // The figure covers each field added above, in that order and for those seeds. Adding a field,
    // reordering them or changing a rule on purpose calls for recording it anew.
    EXPECT_EQ(print.value, 0x165637510035d88full);
}

TEST(PachinkoSimTest, PucksEndInAPocketAHoleOrStuckTheSameWayEveryTimeWithoutAllocating) {
    auto layout = PachinkoLayout::Generate(20261229);
    // Each call starts a new generator and new pucks, so two runs with the same seed share nothing
    // but the layout.
    auto run = [&](int seed) {
        PachinkoRandom random(seed);
        std::vector<PachinkoSim::Puck> pucks;
        for (int i = 0; i < 16; ++i)
            pucks.push_back(
                PachinkoSim::Puck::Create({-0.4f + 0.05f * i, 0.45f}, {0.1f * (i % 3 - 1), 0}, 1));
        float time = 0;
        // Reset only now, because filling the vector above allocates; just the stepping itself has
        // to do without.
        allocations = 0;
        countAllocations = true;
        for (int frame = 0; frame < 90 * 15; ++frame, time += 1.0f / 90)
            for (auto& puck : pucks) PachinkoSim::Step(puck, layout, time, 1.0f / 90, &random);
        // Switched off before the check, since the test framework may allocate while it reports.
        countAllocations = false;
        EXPECT_EQ(allocations.load(), 0);
        return pucks;
    };
    auto first = run(7), second = run(7);
    for (size_t i = 0; i < first.size(); ++i) {
        // Fifteen simulated seconds have to be enough for each puck to come to an end.
        EXPECT_NE(first[i].state, PachinkoSim::State::Falling);
        EXPECT_EQ(first[i].Position, second[i].Position);
        EXPECT_EQ(first[i].Pocket, second[i].Pocket);
        EXPECT_EQ(first[i].Hole, second[i].Hole);
    }
}

}  // namespace
}  // namespace qz::vr
