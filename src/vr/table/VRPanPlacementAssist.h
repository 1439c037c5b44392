// Forgives a hand that lays a piece down just outside the grill's rim: a piece let go in a ring around
// the pan is pulled straight toward the pan's centre until it lies on the grate, its far edge kept inside
// the table's hole. Also says whether a point is over the pan and how far a piece reaches sideways.
#pragma once

#include <optional>
#include <string>

#include "engine/physics/Collider.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class VRPanPlacementAssist {
public:
    static constexpr float EdgeClearance = 0.01f;     // m between a snapped piece's far edge and the hole
    static constexpr float PanInsideMargin = 0.004f;  // m a snapped centre stays inside the pan
    static constexpr float BelowGrateTolerance = 0.03f;
    static constexpr float FallbackMeatRadius = 0.04f;
    static constexpr float TableHoleRadiusRatio = 1.346f;

    static bool TrySnapToPan(Meat* meat, float margin);
    static bool IsOverPan(engine::Vec3 point, float margin);
    static float GetWorldRadius(const engine::CapsuleCollider& capsule);
    static float GetRadialExtent(const Meat& meat, float radialX, float radialZ);
    static engine::CapsuleCollider* ResolvePan();
    static std::optional<engine::Vec3> SolveSnap(engine::Vec3 meatPosition, engine::Vec3 panCenter,
                                                 float panRadius, float containmentRadius, float meatRadius,
                                                 float margin);
    static bool TryGetLocalExtents(const Meat& meat, engine::Vec3& extents);
    static engine::Vec3 DivideSafe(engine::Vec3 numerator, engine::Vec3 denominator);

private:
    static void WarnOnce(const std::string& message);

    static inline engine::Ref<engine::CapsuleCollider> cachedPan;
    static inline bool warnedMissingPan = false;
};

}  // namespace qz::vr
