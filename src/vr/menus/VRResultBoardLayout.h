// Where a board that drops from the ceiling comes to hang before the player: far enough to read, clear
// of the ceiling and the table, under the lanterns and ducts in the line of sight, and with a drop
// column that passes nothing. Scene-free: the scene is measured into an Input first.
#pragma once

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
};

}  // namespace qz::vr
