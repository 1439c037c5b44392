// The fallback heat control of a headset table: the flat heat dial itself, moved onto a small
// world-space panel lying tilted on the table's near edge to the player's right, where the controller
// rays click it. Also the look-ups of the pan and the table that the table's props share.
#pragma once

#include <span>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace qz::vr {

class VRHeaterFixedPanel : public engine::Component {
public:
    static constexpr float InsetFromEdge = 0.03f;
    static constexpr float SideMargin = 0.02f;
    static constexpr float LateralOffset = 0.7f;
    static constexpr float HeightAboveTable = 0.004f;
    static constexpr float CanvasScale = 0.0006f;
    static constexpr float MinTiltDeg = 20.0f;
    static constexpr float MaxTiltDeg = 55.0f;
    static constexpr float ContentOffsetX = -48.0f;
    static constexpr float ValidPoseTimeout = 2.0f;
    static constexpr int SortingOrder = 88;
    static inline const engine::Vec2 CanvasSize{440.0f, 140.0f};

    static bool TryAttach(engine::Object* heaterWidget);
    // The capsule of the object tagged "pan_area", looked up on every call.
    static engine::CapsuleCollider* ResolvePan();
    // The widest solid table collider under the pan's root, else in the loaded scenes.
    static engine::Collider* ResolveTable();
    static engine::Collider* FindWidestTable(std::span<engine::Collider* const> candidates);
    // Whether a prop may stand on the table at `position`: a box of `halfSize`, its centre `lift` above
    // the spot and turned to face `toPlayer`, meets nothing but the table, meat or the player's own rig.
    // Supports, interface, area triggers and meat layers are not asked.
    static bool IsTabletopSpotFree(engine::Vec3 position, float lift, engine::Vec3 halfSize,
                                   engine::Vec3 toPlayer, const engine::Collider* table);
    static engine::Quat SolveRotation(engine::Vec3 position, engine::Vec3 headPosition,
                                      engine::Vec3 toPlayer);
    static engine::Vec2 HorizontalFootprint(engine::Quat rotation, float halfWidth, float halfHeight);
    static float ClampInside(float value, float min, float max, float extent);

    bool IsPlaced() const { return placed; }
    // Places the panel for a head at `headPosition`; false without a pan or a table.
    bool Place(engine::Vec3 headPosition);
    // Places it again at the next late step, as after a recentring.
    void Unplace() {
        placed = false;
        poseWaitTimer = 0;
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;

private:
    int recenteredSubscription = -1;
    engine::Ref<engine::Transform> head;
    float poseWaitTimer = 0;
    bool placed = false;
};

}  // namespace qz::vr
