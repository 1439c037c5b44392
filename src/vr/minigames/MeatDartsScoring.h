// Dart-board scoring of a thrown piece: one point of the board face by rings and numbered segments, and
// a whole footprint (the convex outline of the stuck piece) by every area it covers, one region a
// segment. Board coordinates: origin at the bull, +y up, +x to the right as the thrower sees it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace qz::vr {

using engine::Vec2;

class MeatDartsScoring {
public:
    enum class Ring : int32_t { Miss = 0, Single = 1, Double = 2, Triple = 3, OuterBull = 4, InnerBull = 5 };

    struct BoardSpec {
        float BullInner, BullOuter, TripleInner, TripleOuter, DoubleInner, DoubleOuter;
    };

    struct Result {
        int Segment = 0;     // 1 to 20; 0 for the bulls and a miss
        int Multiplier = 0;  // 1 single (and both bulls), 2 double, 3 triple, 0 miss
        int Points = 0;
        Ring ring = Ring::Miss;
        bool IsHit() const { return ring != Ring::Miss; }
    };

    static constexpr std::array<int, 20> SegmentOrder = {20, 1,  18, 4,  13, 6,  10, 15, 2,  17,
                                                         3,  19, 7,  16, 8,  11, 14, 9,  12, 5};
    static constexpr int InnerBullPoints = 50;
    static constexpr int OuterBullPoints = 25;
    static constexpr Result Miss{0, 0, 0, Ring::Miss};
    static constexpr BoardSpec VR{0.025f, 0.05f, 0.15f, 0.18f, 0.27f, 0.30f};
    // Regulation dimensions in metres; kept beside the game's board for reference.
    static constexpr BoardSpec Standard{0.00635f, 0.0159f, 0.099f, 0.107f, 0.162f, 0.170f};

    static Result Score(Vec2 hit, const BoardSpec& spec);
    // The segment number at an angle measured clockwise from straight up, in degrees.
    static int SegmentAt(float angleDegrees);
    static Ring RingAt(float radius, const BoardSpec& spec);
};

class MeatDartsAreaScoring {
public:
    using Result = MeatDartsScoring::Result;
    using BoardSpec = MeatDartsScoring::BoardSpec;

    struct Region {
        Result Score;
        int Band = -1;
        float Ratio = 0;  // the share of the footprint's samples in this area
    };

    struct AreaResult {
        std::vector<Region> Regions;
        int BasePoints = 0;
        bool Miracle = false;
        int Points = 0;
        bool IsLemon = false;
        bool IsHit() const { return !Regions.empty(); }
    };

    static constexpr float CellSize = 0.005f;
    static constexpr float MinRatio = 0.0f;
    static constexpr const char* SmallMarkSize = "70%";

    static AreaResult Evaluate(std::span<const Vec2> hull, const BoardSpec& spec, float cellSize);
    // Counter-clockwise, from the lowest x, without collinear points.
    static std::vector<Vec2> ConvexHull(std::span<const Vec2> points);
    static bool Contains(std::span<const Vec2> hull, Vec2 point);
    // Radial bands: 0 inner bull, 1 outer bull, 2 inner single, 3 triple, 4 outer single, 5 double, -1 off.
    static int BandAt(float radius, const BoardSpec& spec);
    static std::pair<float, float> BandRadii(int band, const BoardSpec& spec);

    static std::string RegionName(const Result& score, std::string_view times, bool smallMarks);
    static std::string Breakdown(const AreaResult& result, std::string_view times, bool smallMarks);
    static std::string Label(const AreaResult& result);
    static std::string ExtraLine(const AreaResult& result);
};

}  // namespace qz::vr
