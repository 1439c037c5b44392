// The pachinko board: its fixed dimensions and pockets, the seeded generator its layouts come from, and
// the generator of one board's pegs, holes, bumpers, rails, windmills, moving bar and wall guards.
// Board coordinates are metres from the centre of the face, +x right as the player sees it, +y up.
// The same seed gives the same board on every machine and build.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace qz::vr {

using engine::Vec2;

struct PachinkoSpec {
    static constexpr float Width = 0.9f, Height = 1.0f, HalfWidth = 0.45f, HalfHeight = 0.5f, Frame = 0.04f;
    static constexpr int PocketCount = 7;
    static constexpr float DividerThickness = 0.006f, DividerTopY = -0.4f;
    static constexpr float PegRadius = 0.005f, PuckRadius = 0.035f, PegTopY = 0.32f, PegBottomY = -0.2f;
    static constexpr float MinPegDistance = 0.095f, MinPegWallDistance = 0.09f;
    static constexpr float WindmillPegClearance = 0.14999999f;  // 0.15, one float step below
    static constexpr float WindmillRadius = 0.06f, WindmillHubRadius = 0.012f, WindmillBladeThickness = 0.01f;
    static constexpr int WindmillBladeCount = 4;
    static constexpr float BarLength = 0.16f, BarThickness = 0.015f, BarY = -0.3f;
    static constexpr float BumperRadius = 0.022f, BumperKick = 0.6f, RailThickness = 0.01f;
    static constexpr float HoleCaptureSpeed = 0.45f;

    static constexpr std::array<float, 7> PocketWidths = {0.085f, 0.115f, 0.15f, 0.20f,
                                                          0.15f,  0.115f, 0.085f};
    static const std::array<float, 6>& DividerX();

    static float PocketLeft(int pocket);
    static float PocketWidthOf(int pocket);
    static int PocketAt(float x);
    static float PocketCenterX(int pocket);
};

// A subtractive pseudo-random generator whose sequence is fixed by its seed (32-bit, wrapping).
class PachinkoRandom {
public:
    explicit PachinkoRandom(int32_t seed);
    int32_t NextRaw();
    double NextDouble();     // in [0, 1)
    int NextInt(int below);  // in [0, below)

private:
    std::array<int32_t, 56> table{};
    int first = 0, second = 21;
};

class PachinkoLayout {
public:
    struct Pattern {
        float ColumnPitch, RowPitch;
    };
    struct Hole {
        Vec2 Center;
        float Radius = 0, OpenRadius = 0;
        int Points = 0;
        bool IsTulip = false, IsJackpot = false;
        float CaptureSpeed = PachinkoSpec::HoleCaptureSpeed;
        Hole(Vec2 center, float radius, int points, bool isTulip, float openRadius, bool isJackpot,
             float captureSpeed)
            : Center(center),
              Radius(radius),
              OpenRadius(isTulip ? openRadius : radius),
              Points(points),
              IsTulip(isTulip),
              IsJackpot(isJackpot),
              CaptureSpeed(captureSpeed) {}
        float VisualRadius() const { return Radius > OpenRadius ? Radius : OpenRadius; }
    };
    struct Layout {
        int Seed = 0;
        int PatternIndex = 0;
        std::vector<Vec2> Pegs, Guards;
        std::vector<Hole> Holes;
        std::vector<Vec2> Bumpers, RailStart, RailEnd;
        std::vector<bool> TulipOpen;
        std::vector<Vec2> Windmills;
        std::vector<float> WindmillDirection;
        float WindmillSpeed = 0, BarAmplitude = 0, BarPeriod = 0, BarPhase = 0;
    };

    static constexpr float PegJitter = 0.012f;
    static constexpr int WindmillCount = 2;
    static constexpr float GuardPitch = 0.12f, GuardX = 0.433f;
    static constexpr Vec2 WindmillBase{0.24f, -0.14f};
    static constexpr std::array<Pattern, 4> Patterns = {
        {{0.10f, 0.09f}, {0.11f, 0.095f}, {0.12f, 0.085f}, {0.13f, 0.10f}}};
    static constexpr int PatternCount = 4;
    static const std::vector<Hole>& FixedHoles();
    static const std::vector<Vec2>& FixedBumpers();
    static const std::vector<Vec2>& FixedRailStart();
    static const std::vector<Vec2>& FixedRailEnd();

    static Layout Generate(int32_t seed);
    static float Lerp(float a, float b, PachinkoRandom& random);
    // Whether a point keeps `extra` more than the usual distance from the fixed holes, bumpers and rails.
    static bool ClearOfFeatures(float x, float y, float extra);
};

}  // namespace qz::vr
