// Where a board that drops from the ceiling comes to hang before the player: far enough to read, clear
// of the ceiling and the table, under the lanterns and ducts in the line of sight, and with a drop
// column that passes nothing. Scene-free: the scene is measured into an Input first. It also tells
// whether a box hides behind the board as the player sees it and how far that box must slide aside,
// and holds the curves of the board's drop and of the button stand's arrival.
#pragma once

#include <array>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace qz::vr {

class VRResultBoardLayout {
public:
    struct Input {
        engine::Vec3 Eye{0.0f};
        engine::Vec3 Forward{0, 0, 1};
        float WallDistance = INFINITY;
        float CeilingY = 2.28f;
        float TableTopY = 0;
        engine::Vec2 BoardSize{1, 1};
        std::vector<engine::Bounds> SightBlockers;
        std::vector<engine::Bounds> ColumnBlockers;
    };

    struct Placement {
        engine::Vec3 Position{0.0f};                     // the centre of the board's top edge
        engine::Quat Rotation = engine::Math::Identity;  // the front faces the eye
        float Scale = 1;
        float Distance = 0;  // horizontal, from the eye
        float CeilingY = 0;
        std::string Note;
        bool ColumnBlocked = false;
    };

    static constexpr float PreferredDistance = 2.3f, MinDistance = 1.5f, WallMargin = 0.4f;
    static constexpr float CeilingGap = 0.15f, TableGap = 0.12f, MaxTopAboveEye = 1.25f, SightMargin = 0.03f;
    static constexpr float ColumnMargin = 0.08f, MinScale = 0.75f, DistanceStep = 0.1f;
    static constexpr float ColumnHalfDepth = 0.14f;
    static constexpr float AsideStep = 0.05f, AsideMaxEdgeYaw = 62, AsideMarginDeg = 3;
    static constexpr float DropDuration = 2, BobAmplitude = 0.012f, BobPortion = 0.18f;
    static constexpr float PlaceFallPortion = 0.72f, PlaceBounce = 0.035f;
    static constexpr float PlaceTouchdown = PlaceFallPortion;
    // Turns (degrees) tried, in order, when the board must keep clear of a game board in the room.
    static constexpr std::array<float, 9> AvoidYawSteps{0, 20, -20, 30, -30, 40, -40, 50, -50};

    struct AngleSpan {
        float minYaw = INFINITY, maxYaw = -INFINITY, minPitch = INFINITY, maxPitch = -INFINITY;
    };

    static Placement Solve(const Input& input);
    // The top and scale of a board `distance` ahead, and what limited them.
    static std::tuple<float, float, std::string> Fit(const Input& input, engine::Vec3 eye,
                                                     engine::Vec3 forward, engine::Vec3 right,
                                                     float distance);
    static bool ColumnClear(const Input& input, engine::Vec3 centre, engine::Vec3 forward, engine::Vec3 right,
                            float top, float scale);
    static bool LateralOverlap(const engine::Bounds& box, engine::Vec3 eye, engine::Vec3 right,
                               float halfWidth);
    static float ProjectedFar(const engine::Bounds& box, engine::Vec3 eye, engine::Vec3 forward);
    // The horizontal part of a vector, normalised; the world forward when it has none.
    static engine::Vec3 HorizontalDirection(engine::Vec3 v);

    // The yaw and pitch (degrees) under which the points are seen from `eye`, yaw from `baseForward`.
    static AngleSpan AngleRange(std::span<const engine::Vec3> points, engine::Vec3 eye,
                                engine::Vec3 baseForward);
    // Whether the board at `placement` and `box` cover each other as seen from `eye`, within a margin.
    static bool Overlaps(const Placement& placement, const engine::Bounds& box, engine::Vec2 boardSize,
                         engine::Vec3 eye, engine::Vec3 baseForward, float marginDeg);
    // The least slide of `box` along `direction`, in steps of AsideStep up to `maxShift`, that clears
    // it of the board; false when none does or the slid box ends too far round to the side.
    static bool SolveAside(const Placement& placement, const engine::Bounds& box, float& shift,
                           engine::Vec2 boardSize, engine::Vec3 eye, engine::Vec3 baseForward,
                           engine::Vec3 direction, float maxShift);

    // Curves over normalised time: the board's drop with a dying bob; the stand's fall onto the grill
    // (1 at the drop height, 0 down) with a small bounce; the stand's rise out of the table, overshooting.
    static float EvaluateDrop(float t, float startY, float endY);
    static float EvaluatePlace(float t);
    static float EvaluateRise(float t);
};

}  // namespace qz::vr
