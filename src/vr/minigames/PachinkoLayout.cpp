/*
 * Works out where the pockets lie, produces a repeatable number sequence, and builds a board from
 * it. Generate passes one generator through each random step, so the number and order of draws
 * decide everything that follows. Windmills are placed before pegs, and guards last, because each
 * peg is checked against the windmills and the pegs already down, and each guard against both. The
 * fixed features are function statics, built on first use and copied into each layout.
 */
#include "vr/minigames/PachinkoLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vr/minigames/PachinkoSim.h"

namespace qz::vr {
namespace {

constexpr int32_t MBig = 2147483647;
constexpr int32_t MSeed = 161803398;

// Wrapping 32-bit subtraction, as the generator's definition needs.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

float Distance(Vec2 a, Vec2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The dividers are running sums of the pocket widths from the left wall: -0.365, -0.25, -0.1, 0.1,
// 0.25 and 0.365. They are summed once, and the collision code and the pocket lookup share them.
const std::array<float, 6>& PachinkoSpec::DividerX() {
    static const std::array<float, 6> dividers = [] {
        std::array<float, 6> d{};
        float x = -HalfWidth;
        for (int i = 0; i < 6; ++i) d[i] = x = x + PocketWidths[i];
        return d;
    }();
    return dividers;
}

// Pocket 0 starts at the wall and pocket n at divider n - 1, so pocket 1 starts at -0.365. Numbers
// past either end are treated as the end pocket.
float PachinkoSpec::PocketLeft(int pocket) {
    if (pocket < 1) return -HalfWidth;
    return DividerX()[std::min(pocket, 6) - 1];
}

float PachinkoSpec::PocketWidthOf(int pocket) {
    return PocketWidths[std::clamp(pocket, 0, 6)];
}

// A point exactly on a divider belongs to the pocket on its right. For x = -0.3 the first divider
// fails the test and -0.25 passes, giving pocket 1; points beyond the last divider give 6.
int PachinkoSpec::PocketAt(float x) {
    const auto& d = DividerX();
    for (int i = 0; i < 6; ++i)
        if (x < d[i]) return i;
    return 6;
}

float PachinkoSpec::PocketCenterX(int pocket) {
    int p = std::clamp(pocket, 0, 6);
    return PocketLeft(p) + PocketWidthOf(p) * 0.5f;
}

PachinkoRandom::PachinkoRandom(int32_t seed) {
    // The lowest 32-bit value has no positive counterpart, so it is replaced before negation could
    // overflow. Seeds 5 and -5 give the same sequence.
    int32_t m = seed == std::numeric_limits<int32_t>::min() ? MBig : (seed < 0 ? -seed : seed);
    int32_t mj = Sub(MSeed, m);
    table[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the slots 21, 42, 8 and so on cover 1 to 54 once each.
        // Slot 55 is set above and slot 0 stays unused.
        int ii = (21 * i) % 55;
        table[ii] = mk;
        mk = Sub(mj, mk);
        // Subtracting -MBig adds MBig, lifting a negative difference back into the non-negative
        // range.
        if (mk < 0) mk = Sub(mk, -MBig);
        mj = table[ii];
    }
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 1; i < 56; ++i) {
            table[i] = Sub(table[i], table[1 + (i + 30) % 55]);
            if (table[i] < 0) table[i] = Sub(table[i], -MBig);
        }
}

// Two cursors walk slots 1 to 55 in a ring, 21 apart at the start, and each result overwrites the
// slot under the first. Each call therefore changes later numbers.
int32_t PachinkoRandom::NextRaw() {
    if (++first >= 56) first = 1;
    if (++second >= 56) second = 1;
    int32_t r = Sub(table[first], table[second]);
    if (r < 0) r = Sub(r, -MBig);
    table[first] = r;
    return r;
}

double PachinkoRandom::NextDouble() {
    return NextRaw() * (1.0 / 2147483647.0);
}

int PachinkoRandom::NextInt(int below) {
    return static_cast<int>(NextDouble() * below);
}

const std::vector<PachinkoLayout::Hole>& PachinkoLayout::FixedHoles() {
    static const std::vector<Hole> holes = {
        Hole({0.0f, 0.28f}, 0.028f, 300, true, 0.06f, false, 0.45f),
        Hole({-0.28f, 0.14f}, 0.044f, 200, false, 0.044f, false, 0.45f),
        Hole({0.28f, 0.14f}, 0.044f, 200, false, 0.044f, false, 0.45f),
        Hole({0.0f, 0.08f}, 0.05f, 100, false, 0.05f, false, 0.7f),
        Hole({-0.38f, -0.25f}, 0.03f, 1000, false, 0.03f, true, 0.45f),
        Hole({0.38f, -0.25f}, 0.03f, 1000, false, 0.03f, true, 0.45f),
    };
    return holes;
}

const std::vector<Vec2>& PachinkoLayout::FixedBumpers() {
    static const std::vector<Vec2> bumpers = {
        {-0.15f, 0.31f}, {0.15f, 0.31f}, {-0.12f, -0.01f}, {0.12f, -0.01f}};
    return bumpers;
}

const std::vector<Vec2>& PachinkoLayout::FixedRailStart() {
    static const std::vector<Vec2> start = {{-0.43f, 0.24f}, {0.43f, 0.24f}};
    return start;
}

const std::vector<Vec2>& PachinkoLayout::FixedRailEnd() {
    static const std::vector<Vec2> end = {{-0.33f, 0.205f}, {0.33f, 0.205f}};
    return end;
}

// Uses exactly one draw. Rounding to float can turn a draw just under 1 into 1, so b itself can
// come out.
float PachinkoLayout::Lerp(float a, float b, PachinkoRandom& random) {
    float t = std::clamp(static_cast<float>(random.NextDouble()), 0.0f, 1.0f);
    float span = b - a;
    float scaled = span * t;
    return scaled + a;
}

bool PachinkoLayout::ClearOfFeatures(float x, float y, float extra) {
    Vec2 p{x, y};
    for (const Hole& hole : FixedHoles()) {
        // The larger of the closed and open radius counts, so an opened tulip still has room. For
        // its 0.06 open radius and no extra, the limit is 0.085; a point exactly at the limit
        // passes.
        float limit = hole.VisualRadius() + 0.005f;
        limit = limit + 0.02f;
        limit = limit + extra;
        if (Distance(p, hole.Center) < limit) return false;
    }
    for (Vec2 bumper : FixedBumpers())
        if (Distance(p, bumper) < extra + 0.107f) return false;
    const auto &start = FixedRailStart(), &end = FixedRailEnd();
    for (size_t i = 0; i < std::min(start.size(), end.size()); ++i)
        if (Distance(p, PachinkoSim::ClosestPointOnSegment(p, start[i], end[i])) < extra + 0.0899999961f)
            return false;
    return true;
}

namespace {

constexpr float WallLimit = PachinkoSpec::HalfWidth - PachinkoSpec::MinPegWallDistance;  // 0.35999998

bool FarFromAll(Vec2 p, const std::vector<Vec2>& others, float limit) {
    for (Vec2 o : others)
        if (Distance(p, o) < limit) return false;
    return true;
}

// Accepts a peg only against what the layout holds so far, so earlier pegs win over later ones.
// The height range is the nominal one widened by the jitter, -0.212 to 0.332.
bool IsValidPeg(Vec2 p, const PachinkoLayout::Layout& layout) {
    if (std::abs(p.x) > WallLimit) return false;
    if (p.y > PachinkoSpec::PegTopY + PachinkoLayout::PegJitter) return false;
    if (p.y < PachinkoSpec::PegBottomY - PachinkoLayout::PegJitter) return false;
    if (!PachinkoLayout::ClearOfFeatures(p.x, p.y, 0.0f)) return false;
    if (!FarFromAll(p, layout.Windmills, PachinkoSpec::WindmillPegClearance)) return false;
    return FarFromAll(p, layout.Pegs, PachinkoSpec::MinPegDistance);
}

// Makes up to four jittered tries at two draws each, then tries the bare grid point without a
// draw, and leaves a gap if that fails too. Since the draw count depends on which try succeeds,
// changing any clearance can alter the rest of the board for the same seed.
void TryPlacePeg(float gx, float gy, PachinkoLayout::Layout& layout, PachinkoRandom& random) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        float jx = PachinkoLayout::Lerp(-PachinkoLayout::PegJitter, PachinkoLayout::PegJitter, random);
        float jy = PachinkoLayout::Lerp(-PachinkoLayout::PegJitter, PachinkoLayout::PegJitter, random);
        Vec2 candidate{gx + jx, gy + jy};
        if (IsValidPeg(candidate, layout)) {
            layout.Pegs.push_back(candidate);
            return;
        }
    }
    if (IsValidPeg({gx, gy}, layout)) layout.Pegs.push_back({gx, gy});
}

}  // namespace

PachinkoLayout::Layout PachinkoLayout::Generate(int32_t seed) {
    PachinkoRandom random(seed);
    Layout layout;
    layout.Seed = seed;
    // This must stay the first draw, and the four values below must keep their order, or existing
    // seeds give other boards.
    layout.PatternIndex = random.NextInt(PatternCount);
    const Pattern pattern = Patterns[layout.PatternIndex];
    layout.WindmillSpeed = Lerp(2.0f, 3.2f, random);
    layout.BarAmplitude = Lerp(0.18f, 0.25f, random);
    layout.BarPeriod = Lerp(2.4f, 3.6f, random);
    layout.BarPhase = Lerp(0.0f, 6.2831855f, random);
    layout.Holes = FixedHoles();
    layout.Bumpers = FixedBumpers();
    layout.RailStart = FixedRailStart();
    layout.RailEnd = FixedRailEnd();
    // One flag per hole, all closed; the simulation looks them up by hole index.
    layout.TulipOpen.assign(layout.Holes.size(), false);

    for (int i = 0; i < WindmillCount; ++i) {
        float jx = Lerp(-0.01f, 0.01f, random);
        float jy = Lerp(-0.01f, 0.01f, random);
        float x = WindmillBase.x + jx;
        // The pair is mirrored left and right, but each has its own jitter, and they turn in
        // opposite directions.
        layout.Windmills.push_back({i == 0 ? -x : x, WindmillBase.y + jy});
        layout.WindmillDirection.push_back(i == 0 ? 1.0f : -1.0f);
    }

    int row = 0;
    for (float y = PachinkoSpec::PegTopY; y >= -0.2001f; y -= pattern.RowPitch, ++row) {
        // Odd rows shift by half a column. The floor then finds the leftmost column inside the
        // wall limit: with pitch 0.10, an even row has 0.36 / 0.10 = 3.6, so it starts at -0.30,
        // and an odd row starts at -0.35.
        float x0 = (row % 2 == 1) ? pattern.ColumnPitch * 0.5f : 0.0f;
        float sum = x0 + WallLimit;
        float quotient = sum / pattern.ColumnPitch;
        float product = pattern.ColumnPitch * std::floor(quotient);
        for (float x = x0 - product; x <= WallLimit + 0.0001f; x += pattern.ColumnPitch)
            TryPlacePeg(x, y, layout, random);
    }

    for (float side : {-1.0f, 1.0f}) {
        // Infinity lets the first height on each side through the spacing test.
        float last = std::numeric_limits<float>::infinity();
        for (float y = 0.32f; y >= -0.355f; y -= 0.03f) {
            // Heights are scanned every 0.03, but a guard needs about 0.12 below the last one
            // placed. A blocked spot is thus retried 0.03 lower instead of a whole pitch lower.
            // The limit sits slightly under 0.12 to absorb rounding from the repeated subtraction.
            if (last - y < 0.1199f) continue;
            Vec2 candidate{side * GuardX, y};
            if (ClearOfFeatures(candidate.x, candidate.y, 0.0f) &&
                FarFromAll(candidate, layout.Pegs, PachinkoSpec::MinPegDistance) &&
                FarFromAll(candidate, layout.Windmills, PachinkoSpec::WindmillPegClearance)) {
                layout.Guards.push_back(candidate);
                last = y;
            }
        }
    }
    return layout;
}

}  // namespace qz::vr
