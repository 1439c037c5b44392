// A lazy heads-up canvas: it hangs in front of the view and catches up only once the view has turned
// past a dead zone (25 degrees of yaw, 12 of pitch), so gameplay widgets stay put while the player
// glances around. One for each layer: `Gameplay` 1.2 m away, `Popup` 0.9 m away and drawn over it. Its
// widgets can be pressed with the controller rays, and everything on it draws over the scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "vr/scene/hud/VRHeadPose.h"

namespace qz::vr {

enum class HudLayer { Gameplay = 0, Popup = 1 };

class VRLazyHud : public engine::Component {
public:
    static constexpr float GameplayDistance = 1.2f, PopupDistance = 0.9f;  // metres from the eyes
    static constexpr float CanvasScale = 0.0006f;
    static constexpr float YawDeadZoneDeg = 25, PitchDeadZoneDeg = 12;
    static constexpr float SmoothTime = 0.35f;       // seconds of the catch-up
    static constexpr float ValidPoseTimeout = 2.0f;  // seconds to wait for a first head pose
    static constexpr int GameplaySortingOrder = 90, PopupSortingOrder = 95;

    static VRLazyHud& GetOrCreate(HudLayer layer);
    void Configure(HudLayer layer);
    HudLayer Layer() const { return layer; }
    float Distance() const { return distance; }

    // Puts a piece of interface at `position` canvas units from the centre.
    void AttachAt(engine::RectTransform* content, engine::Vec2 position);
    // Stretches a piece of interface over the whole canvas.
    void AttachOverlay(engine::RectTransform* content);

    bool HasSnapped() const { return wait.snapped; }
    float CurrentYaw() const { return currentYaw; }
    float CurrentPitch() const { return currentPitch; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;
    void OnDestroyed() override;
    int ExecutionOrder() const override { return 100; }

private:
    void Snap(const engine::Transform& head);
    void Place(const engine::Transform& head);
    void RegisterGraphics(engine::Object& content);

    std::vector<engine::Ref<engine::Label>> trackedTexts;
    std::vector<std::shared_ptr<engine::Material>> ownedMaterials;
    engine::Ref<engine::Transform> head;
    float distance = GameplayDistance;
    VRPoseWait wait;
    float currentYaw = 0, currentPitch = 0;
    float yawVelocity = 0, pitchVelocity = 0;
    bool yawChasing = false, pitchChasing = false;
    HudLayer layer = HudLayer::Gameplay;
    int recenterSubscription = -1;
};

}  // namespace qz::vr
