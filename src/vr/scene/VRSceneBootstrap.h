// Prepares a headset scene and owns the seat. When created it makes sure the black fade exists, picks
// the headset's rendering quality, gives the room its wall colliders and tunes the rays and the lights;
// from its first frame it waits for a tracked head (at most 2 s) and moves the rig so that the head sits
// at the seat in front of the table, and it does that again whenever the tracking origin moves. Every
// seat-relative placement of the headset layer reads the seat from here, and `Recentered` tells the
// HUDs, panels and the fade that the player has been moved.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Frame.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/xr/XrRig.h"

namespace qz::engine {
class EventSystem;
}

namespace qz::vr {

class VRSceneBootstrap : public engine::Component {
public:
    static constexpr float TableHeightOffsetMin = -0.3f, TableHeightOffsetMax = 0.3f;
    static constexpr float TableHeightOffsetStep = 0.02f;
    static constexpr float TableDepthOffsetMin = -0.2f, TableDepthOffsetMax = 0.2f;
    static constexpr float TableDepthOffsetStep = 0.02f;
    static constexpr uint32_t WallLayerBit = 1u << 10;  // the room's colliders, which rays pass through

    // ---- Scene data ----
    engine::Ref<engine::xr::XrRig> xrOrigin;
    engine::Ref<engine::EventSystem> xrEventSystem;
    int vrQualityLevelIndex = 6;
    float tableTopY = 0;                        // m, world height of the table top
    float desiredHeadHeightAboveTable = 0.48f;  // m, eyes over the table at height offset 0
    float legacyEventSystemCleanupDuration = 10;
    float recenterTrackingWaitTimeout = 2;
    float trackingOriginRecenterDebounce = 0.5f;
    float cameraNearClip = 0.03f;
    std::shared_ptr<engine::Template> trashCanTemplate;
    bool enableDuctLightShadow = false;
    std::string ductLightName = "VR_DuctLight";
    float ductLightSpotAngle = 75;
    float ductLightShadowStrength = 0.85f;
    bool enableTableShadowTuning = true;
    std::string tableSpotName = "Spot Light";
    float ductLightIntensity = 0.5f;
    float tableSpotRange = 2.5f;
    float tableSpotAngle = 85;
    float tableSpotIntensity = 2;
    engine::Vec4 ambientLight{0.24f, 0.21f, 0.19f, 1.0f};
    float reflectionIntensity = 0.2f;

    // ---- Seat and offsets ----
    engine::Vec3 SeatPosition();
    engine::Vec3 SeatForward();
    engine::Vec3 SeatEye();
    void SetSeatAnchor(engine::Vec3 position, engine::Quat rotation);
    bool HasSeatAnchor() const { return hasSeatAnchor; }
    // Moves and turns the rig so that the head is at the seat, then raises Recentered.
    void Recenter();
    float TableHeightOffset() const { return ResolveSavedTableHeightOffset(); }
    float TableDepthOffset() const { return ResolveSavedTableDepthOffset(); }
    void SetTableHeightOffset(float value);
    void SetTableDepthOffset(float value);
    std::shared_ptr<engine::Template> TrashCanTemplate() const { return trashCanTemplate; }

    // ---- Class-wide ----
    // After every recentre and every effective change of a table offset. Outlives scenes.
    static engine::Event<>& Recentered();
    static float ResolveSavedTableHeightOffset();
    static float ResolveSavedTableDepthOffset();
    static float ClampTableHeightOffset(float value);
    static float ClampTableDepthOffset(float value);
    static float SolveTargetHeadY(float tableTopY, float desiredHeadHeightAboveTable,
                                  float tableHeightOffset);
    // The rig's new pose that puts the head over the seat, looking along the seat's forward.
    static std::pair<engine::Vec3, engine::Quat> SolveRecenter(
        engine::Vec3 rigPosition, engine::Quat rigRotation, engine::Vec3 headPosition,
        engine::Quat headRotation, engine::Vec3 seatAnchorPosition, engine::Quat seatAnchorRotation,
        float targetHeadY, float tableDepthOffset);
    static engine::Transform* FindChildByName(engine::Transform* root, std::string_view childName);
    // The first bootstrap of the loaded scenes, inactive ones included.
    static VRSceneBootstrap* Find();

    // The tracking system moved its origin; a burst of changes leads to one recentre.
    void OnTrackingOriginChanged();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;

private:
    engine::Task<> RecenterWhenTrackedAsync();
    engine::Task<> DisableOtherEventSystemsAsync();
    engine::Task<> RecenterAfterOriginChangeAsync();
    void Subscribe();
    void Unsubscribe();
    void CaptureSeatAnchorIfNeeded();
    void RepairControllers();
    void TameRays();
    void TuneLights();

    int originSubscription = -1;
    int recenterOnOriginUpdateRoutine = 0;
    engine::Vec3 seatAnchorPosition{0.0f};
    engine::Quat seatAnchorRotation = engine::Math::Identity;
    bool hasSeatAnchor = false;
};

}  // namespace qz::vr
