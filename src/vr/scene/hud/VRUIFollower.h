// Keeps a menu canvas in front of the head at a fixed pitch: it turns after the head once the head has
// turned past a dead zone and rises or sinks once the head's height has moved more than 0.2 m, smoothly
// and on game time; the head's pitch and roll never move it. `VRLogoPresenter` puts one on the title
// logo's canvas.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "vr/scene/hud/VRHeadPose.h"

namespace qz::vr {

class VRUIFollower : public engine::Component {
public:
    float distance = 1.4f;       // metres, horizontally from the head
    float heightOffset = 0.24f;  // metres from the head's height
    float pitchDeg = 0;
    float yawDeadZoneDeg = 30;
    float yawSmoothTime = 0.35f;  // seconds
    float heightDeadZone = 0.2f;  // metres
    float heightSmoothTime = 0.5f;
    float validPoseTimeout = 2;  // seconds to wait for a first head pose

    static VRUIFollower* Attach(engine::Canvas* canvas, float distance, float heightOffset,
                                float yawDeadZoneDeg, float pitchDeg);

    bool HasSnapped() const { return wait.snapped; }
    float CurrentYaw() const { return currentYaw; }
    float CurrentHeight() const { return currentHeight; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;
    int ExecutionOrder() const override { return 100; }

private:
    void Snap(const engine::Transform& head);
    void Place(const engine::Transform& head);

    engine::Ref<engine::Transform> head;
    VRPoseWait wait;
    float currentYaw = 0, yawVel = 0;
    bool yawChasing = false;
    float currentHeight = 0, heightVel = 0;
    bool heightChasing = false;
    int recenterSubscription = -1;
};

class VRLogoPresenter : public engine::Component {
public:
    static constexpr float Distance = 2, HeightOffset = 0, YawDeadZoneDeg = 25;

protected:
    void OnCreated() override;
};

}  // namespace qz::vr
