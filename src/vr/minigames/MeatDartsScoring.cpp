/*
 * Turns the outline of a stuck piece into points and text without keeping any state. ConvexHull
 * makes the outline, Evaluate lays a grid of samples over it and scores each one as a single
 * point, then keeps the best area of each segment and adds those up. The text functions read the
 * finished result, whose regions are already sorted.
 */
#include "vr/minigames/MeatDartsScoring.h"

#include <algorithm>
#include <cmath>

namespace qz::vr {

// The limits must rise from the inner bull to the outer double edge. A radius equal to a limit
// belongs to the next ring outward, so with the VR board 0.16 is a triple and 0.30 a miss.
MeatDartsScoring::Ring MeatDartsScoring::RingAt(float r, const BoardSpec& spec) {
    if (r < spec.BullInner) return Ring::InnerBull;
    if (r < spec.BullOuter) return Ring::OuterBull;
    if (r < spec.TripleInner) return Ring::Single;
    if (r < spec.TripleOuter) return Ring::Triple;
    if (r < spec.DoubleInner) return Ring::Single;
    if (r < spec.DoubleOuter) return Ring::Double;
    return Ring::Miss;
}

int MeatDartsScoring::SegmentAt(float angle) {
    // Segments are 18 degrees wide and the first is centred on straight up, hence the shift by
    // half a width. For -90 degrees, -81 wraps to 279, 279 / 18 gives index 15, and the segment is
    // 11.
    float a = angle + 9.0f;
    a = a - std::floor(a / 360.0f) * 360.0f;
    a = std::clamp(a, 0.0f, 360.0f);
    // Rounding can turn a tiny negative angle into exactly 360, which would give index 20, past
    // the end of the table.
    int index = std::clamp(static_cast<int>(std::floor(a / 18.0f)), 0, 19);
    return SegmentOrder[index];
}

MeatDartsScoring::Result MeatDartsScoring::Score(Vec2 hit, const BoardSpec& spec) {
    float r = std::sqrt(hit.x * hit.x + hit.y * hit.y);
    if (r < spec.BullInner) return {0, 1, InnerBullPoints, Ring::InnerBull};
    if (r < spec.BullOuter) return {0, 1, OuterBullPoints, Ring::OuterBull};
    Ring ring = RingAt(r, spec);
    if (ring == Ring::Miss) return Miss;
    int multiplier = ring == Ring::Triple ? 3 : ring == Ring::Double ? 2 : 1;
    // With x passed before y, atan2 measures clockwise from straight up. On the VR board a hit at
    // (0.16, 0) is at 90 degrees, in the triple of segment 6, for 18 points.
    int segment = SegmentAt(std::atan2(hit.x, hit.y) * engine::Math::Rad2Deg);
    return {segment, multiplier, multiplier * segment, ring};
}

// Uses the same limits as RingAt but tells the inner single (2) from the outer single (4). The two
// must agree, since Evaluate combines a band from here with a score from there.
int MeatDartsAreaScoring::BandAt(float r, const BoardSpec& spec) {
    if (r < spec.BullInner) return 0;
    if (r < spec.BullOuter) return 1;
    if (r < spec.TripleInner) return 2;
    if (r < spec.TripleOuter) return 3;
    if (r < spec.DoubleInner) return 4;
    if (r < spec.DoubleOuter) return 5;
    return -1;
}

// The inverse of BandAt. Any band outside 0 to 4, -1 included, gets the double ring's radii.
std::pair<float, float> MeatDartsAreaScoring::BandRadii(int band, const BoardSpec& spec) {
    switch (band) {
        case 0: return {0.0f, spec.BullInner};
        case 1: return {spec.BullInner, spec.BullOuter};
        case 2: return {spec.BullOuter, spec.TripleInner};
        case 3: return {spec.TripleInner, spec.TripleOuter};
        case 4: return {spec.TripleOuter, spec.DoubleInner};
        default: return {spec.DoubleInner, spec.DoubleOuter};
    }
}

namespace {

// Positive when the path from o through a to b turns left, zero when the three lie on one line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

// Sorts the points, walks left to right for the lower edge and back for the upper one, dropping
// each point that does not make a left turn. One or two points come back merely sorted; points on
// one line shrink to its two ends.
std::vector<Vec2> MeatDartsAreaScoring::ConvexHull(std::span<const Vec2> points) {
    std::vector<Vec2> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (sorted.size() <= 2) return sorted;
    std::vector<Vec2> chain;
    for (Vec2 p : sorted) {
        while (chain.size() >= 2 && Cross(chain[chain.size() - 2], chain.back(), p) <= 0) chain.pop_back();
        chain.push_back(p);
    }
    // Keeps the way back from removing points of the finished lower edge.
    size_t t = chain.size() + 1;
    // Starts at the last point but one, because the last already ends the lower edge.
    for (size_t i = sorted.size() - 1; i-- > 0;) {
        Vec2 p = sorted[i];
        while (chain.size() >= t && Cross(chain[chain.size() - 2], chain.back(), p) <= 0) chain.pop_back();
        chain.push_back(p);
    }
    // The way back ends on the starting point, which is already first in the chain.
    chain.pop_back();
    return chain;
}

// Needs a counter-clockwise outline, as ConvexHull gives: the point must lie to the left of every
// edge or on it. An empty outline contains every point.
bool MeatDartsAreaScoring::Contains(std::span<const Vec2> hull, Vec2 p) {
    size_t n = hull.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = hull[i], b = hull[(i + 1) % n];
        if ((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y) < 0) return false;
    }
    return true;
}

// The cell size must be positive, because the sampling loops advance by it. An empty outline gives
// a result without regions, which is a miss.
MeatDartsAreaScoring::AreaResult MeatDartsAreaScoring::Evaluate(std::span<const Vec2> hull,
                                                                const BoardSpec& spec, float cellSize) {
    AreaResult result;
    if (hull.empty()) return result;
    Vec2 min = hull[0], max = hull[0];
    for (Vec2 p : hull) min = glm::min(min, p), max = glm::max(max, p);
    Vec2 center = (min + max) * 0.5f;

    int total = 0;
    struct Tally {
        int key, count;
        Result score;
    };
    std::vector<Tally> tallies;  // in the order keys were first seen
    auto take = [&](Vec2 sample) {
        // Samples off the board count as well, so each ratio is a share of the whole footprint.
        ++total;
        Result score = MeatDartsScoring::Score(sample, spec);
        if (!score.IsHit()) return;
        float r = std::sqrt(sample.x * sample.x + sample.y * sample.y);
        // Band and segment share one number: triple 20 is 3 * 100 + 20 = 320, and dividing by 100
        // gives the band back.
        int key = BandAt(r, spec) * 100 + score.Segment;
        auto it =
            std::find_if(tallies.begin(), tallies.end(), [key](const Tally& t) { return t.key == key; });
        if (it == tallies.end())
            tallies.push_back({key, 1, score});
        else
            ++it->count, it->score = score;
    };
    // Samples lie at cell centres. An outline of fewer than three points has no inside to test, so
    // its whole bounding box is sampled.
    for (float y = min.y + cellSize / 2; y < max.y; y += cellSize)
        for (float x = min.x + cellSize / 2; x < max.x; x += cellSize)
            if (hull.size() < 3 || Contains(hull, {x, y})) take({x, y});
    // A footprint too small or thin to hold a cell centre is scored by its middle alone.
    if (total == 0) take(center);

    std::vector<Region> bySegment;
    for (const Tally& t : tallies) {
        float ratio = static_cast<float>(t.count) / static_cast<float>(total);
        if (ratio < MinRatio) continue;
        Region candidate{t.score, t.key / 100, ratio};
        // One region a segment: more points win, then the larger share. A piece over single 20,
        // triple 20 and single 1 scores 60 + 1 = 61. Both bulls have segment 0, so 50 replaces 25.
        auto it = std::find_if(bySegment.begin(), bySegment.end(),
                               [&](const Region& r) { return r.Score.Segment == t.score.Segment; });
        if (it == bySegment.end())
            bySegment.push_back(candidate);
        else if (candidate.Score.Points > it->Score.Points ||
                 (candidate.Score.Points == it->Score.Points && candidate.Ratio > it->Ratio))
            *it = candidate;
    }
    // Points, then share; full ties keep the order the areas were first met in.
    std::vector<size_t> order(bySegment.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        const Region &a = bySegment[i], &b = bySegment[j];
        if (a.Score.Points != b.Score.Points) return a.Score.Points > b.Score.Points;
        if (a.Ratio != b.Ratio) return a.Ratio > b.Ratio;
        // std::sort is not stable, so the index has to settle full ties.
        return i < j;
    });
    for (size_t i : order) result.Regions.push_back(bySegment[i]);
    for (const Region& r : result.Regions) result.BasePoints += r.Score.Points;
    result.Points = result.BasePoints;
    return result;
}

// With "x" as the times sign, a triple 20 reads 20x3 and a single 20 just 20; smallMarks shrinks
// only the x3.
std::string MeatDartsAreaScoring::RegionName(const Result& score, std::string_view times, bool smallMarks) {
    switch (score.ring) {
        case MeatDartsScoring::Ring::Single: return std::to_string(score.Segment);
        case MeatDartsScoring::Ring::Double:
        case MeatDartsScoring::Ring::Triple: {
            std::string mark = std::string(times) + std::to_string(score.Multiplier);
            if (smallMarks) mark = std::string("<size=") + SmallMarkSize + ">" + mark + "</size>";
            return std::to_string(score.Segment) + mark;
        }
        case MeatDartsScoring::Ring::OuterBull: return "25";
        case MeatDartsScoring::Ring::InnerBull: return "50";
        default: return "MISS";
    }
}

// Joins the names in region order, best first, as in 20x3+1.
std::string MeatDartsAreaScoring::Breakdown(const AreaResult& result, std::string_view times,
                                            bool smallMarks) {
    if (result.Regions.empty()) return "MISS";
    std::string joiner = smallMarks ? std::string("<size=") + SmallMarkSize + ">+</size>" : "+";
    std::string out;
    for (size_t i = 0; i < result.Regions.size(); ++i) {
        if (i > 0) out += joiner;
        out += RegionName(result.Regions[i].Score, times, smallMarks);
    }
    return out;
}

std::string MeatDartsAreaScoring::ExtraLine(const AreaResult& result) {
    return result.IsLemon && !result.Regions.empty() ? "LEMON" : "";
}

// Puts the total on the first line and the breakdown below it. That line is already shrunk as a
// whole, so small marks are off.
std::string MeatDartsAreaScoring::Label(const AreaResult& result) {
    if (result.Regions.empty()) return "MISS";
    std::string label =
        std::to_string(result.Points) + "\n<size=55%>" + Breakdown(result, "x", false) + "</size>";
    if (std::string extra = ExtraLine(result); !extra.empty()) label += "\n<size=55%>" + extra + "</size>";
    return label;
}

}  // namespace qz::vr
