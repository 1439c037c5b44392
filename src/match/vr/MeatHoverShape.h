// A cheap, tight shape of a piece of meat for measuring how far a tool tip is from it: the outline of
// the mesh flattened along its thinnest axis, as a convex polygon of at most 16 corners, extruded over
// the mesh's thickness. Hulls are built once per mesh and shared by every piece of that cut.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace qz {
class Meat;
}
namespace qz::engine {
class Collider;
class Mesh;
}  // namespace qz::engine

namespace qz::vr {

class MeatHoverShape {
public:
    static constexpr int MaxHullVertices = 16;
    static constexpr float SimplifyToleranceRatio = 0.01f;

    struct HullData {
        std::vector<engine::Vec2> hull;  // counter-clockwise, in the plane of the two other axes
        float centerT = 0, halfThickness = 0;
        int thicknessAxis = 1;  // 0 x, 1 y, 2 z
    };

    // A hull placed in the world.
    struct Instance {
        std::shared_ptr<const HullData> data;
        engine::Vec3 position{0.0f};
        engine::Quat rotation = engine::Math::Identity;
        engine::Vec3 scale{1.0f};

        int ColumnCount() const { return data ? static_cast<int>(data->hull.size()) : 0; }
        void GetWorldColumn(int index, engine::Vec3& top, engine::Vec3& bottom) const;
        // World distance from the point to the prism's surface, 0 inside.
        float SurfaceDistance(engine::Vec3 worldPoint, engine::Vec3& worldClosestPoint) const;
        // In the unit space of an ellipsoid given by its mapping into that space.
        template <typename Volume>
        float UnitSurfaceDistance(const Volume& volume, engine::Vec3& unitClosest) const {
            return UnitSurfaceDistanceImpl(
                volume.Center(), [&](engine::Vec3 p) { return volume.ToUnit(p); }, unitClosest);
        }
        float UnitSurfaceDistanceImpl(engine::Vec3 center,
                                      const std::function<engine::Vec3(engine::Vec3)>& toUnit,
                                      engine::Vec3& unitClosest) const;
    };

    static Instance Resolve(const Meat* meat, const engine::Collider* fallbackCollider);
    static void ClearCache();
    static std::shared_ptr<const HullData> BuildHullData(std::span<const engine::Vec3> vertices,
                                                         const engine::Bounds& localBounds);
    static std::shared_ptr<const HullData> BuildRectHullData(const engine::Bounds& localBounds,
                                                             int axis = -1);
    static int ThicknessAxis(const engine::Bounds& bounds);
    static void SimplifyHull(std::vector<engine::Vec2>& hull, float tolerance);
    // Distance from a point to a convex polygon, with the closest point; 0 inside.
    static float DistanceToConvexPolygon(engine::Vec2 point, std::span<const engine::Vec2> polygon,
                                         engine::Vec2& closest);
};

}  // namespace qz::vr
