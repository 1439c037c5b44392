/*
 * Sets up a headset scene around its rig and keeps the player's head at the seat. Creation
 * prepares rendering, walls, controllers, rays and lights; the start launches one routine that
 * recentres once the head is tracked and another that switches off competing event systems. The
 * seat anchor is the fixed reference: recentring moves the rig, never the anchor, so that the head
 * lands over it at a height derived from the table and the saved offsets. Changes of the tracking
 * origin lead back to the same recentring after a quiet spell, and each move of the rig made here
 * raises one shared event.
 */
#include "vr/scene/VRSceneBootstrap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrSystem.h"
#include "match/vr/VRWallColliderInstaller.h"
#include "shell/app/SystemManager.h"
#include "vr/controllers/VRControllerDevicePoseFallback.h"
#include "vr/hands/interaction/VRGrabDebugVisualizer.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/scene/VRRayVisibilityController.h"
#include "vr/scene/VRScreenFader.h"

namespace qz::vr {

using namespace engine;

namespace {

constexpr float UntrackedHeadSqr = 1e-4f;  // m²: an untracked head sits at its parent's origin

// Null until the system is initialized and its save data and settings exist. Readers then take an
// offset of 0, and the setters do nothing.
save::SettingsSaveData* SavedSettings() {
    if (!SystemManager::IsInitialized()) return nullptr;
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return nullptr;
    return &*system->SaveData->settings;
}

// Drops the vertical part without normalizing, so the result gets shorter the more steeply the
// input points up or down. Callers test that length before relying on the direction.
Vec3 Flat(Vec3 v) {
    return v - Math::Up * glm::dot(v, Math::Up);
}

}  // namespace

Event<>& VRSceneBootstrap::Recentered() {
    // One event for all instances, so listeners can subscribe without holding a particular
    // bootstrap.
    static Event<> event;
    return event;
}

float VRSceneBootstrap::ClampTableHeightOffset(float value) {
    return std::clamp(value, TableHeightOffsetMin, TableHeightOffsetMax);
}

float VRSceneBootstrap::ClampTableDepthOffset(float value) {
    return std::clamp(value, TableDepthOffsetMin, TableDepthOffsetMax);
}

float VRSceneBootstrap::ResolveSavedTableHeightOffset() {
    const save::SettingsSaveData* settings = SavedSettings();
    return settings ? ClampTableHeightOffset(settings->vrTableHeightOffset) : 0.0f;
}

float VRSceneBootstrap::ResolveSavedTableDepthOffset() {
    const save::SettingsSaveData* settings = SavedSettings();
    return settings ? ClampTableDepthOffset(settings->vrTableDepthOffset) : 0.0f;
}

float VRSceneBootstrap::SolveTargetHeadY(float top, float desired, float tableHeightOffset) {
    // The table itself never moves: raising it is shown by lowering the head. A top at 0.8 with
    // 0.5 desired above it and an allowed offset of 0.1 gives a head height of 1.2.
    return top + desired - ClampTableHeightOffset(tableHeightOffset);
}

// Works out the rig pose that brings the head to the seat, without touching the scene. The rig
// first turns about its own position, then shifts by whatever the head still lacks. With no turn
// and no depth offset, a rig at the origin with its head at (1, 1.5, 0), a seat at the origin and
// a target height of 1.2 moves to (-1, -0.3, 0), which puts the head at (0, 1.2, 0).
std::pair<Vec3, Quat> VRSceneBootstrap::SolveRecenter(Vec3 rigPosition, Quat rigRotation, Vec3 headPosition,
                                                      Quat headRotation, Vec3 seatPosition, Quat seatRotation,
                                                      float targetHeadY, float tableDepthOffset) {
    const Vec3 headFlat = Flat(headRotation * Math::Forward);
    const Vec3 seatFlat = Flat(seatRotation * Math::Forward);
    const float headSqr = glm::dot(headFlat, headFlat), seatSqr = glm::dot(seatFlat, seatFlat);

    Quat newRotation = rigRotation;
    Vec3 headAfter = headPosition;
    // A flattened length of 0.01 or less means looking within about 0.6 degrees of straight up or
    // down, where the heading is mostly noise. The rig then keeps its rotation and is only
    // shifted.
    if (headSqr > 1e-4f && seatSqr > 1e-4f) {
        // The yaw from where the head looks to where the seat faces; pitch and roll stay the head's own.
        const float lengths = std::sqrt(headSqr) * std::sqrt(seatSqr);
        float yaw = 0;
        if (lengths >= 1e-15f) {
            // Rounding can push the quotient just past 1, for which acos would return NaN.
            const float cosine = std::clamp(glm::dot(headFlat, seatFlat) / lengths, -1.0f, 1.0f);
            yaw = std::acos(cosine) * Math::Rad2Deg;
            // The arc cosine only gives 0 to 180 degrees; the cross product's side tells which way
            // to turn.
            if (glm::dot(Math::Up, glm::cross(headFlat, seatFlat)) < 0) yaw = -yaw;
        }
        const Quat turn = Math::AngleAxis(yaw, Math::Up);
        newRotation = turn * rigRotation;
        // Turning the rig swings the head around the rig's position, so the shift must start from
        // where the head ends up.
        headAfter = rigPosition + turn * (headPosition - rigPosition);
    }
    // The seat gives only x and z here; its own height is ignored in favour of the target.
    Vec3 target{seatPosition.x, targetHeadY, seatPosition.z};
    if (seatSqr > 1e-4f) target += glm::normalize(seatFlat) * ClampTableDepthOffset(tableDepthOffset);
    return {rigPosition + (target - headAfter), newRotation};
}

// Searches depth first, the root included, and returns the first match in child order. A null root
// gives null.
Transform* VRSceneBootstrap::FindChildByName(Transform* root, std::string_view childName) {
    if (!root) return nullptr;
    if (root->GetObject().Name() == childName) return root;
    Object& object = root->GetObject();
    for (size_t i = 0; i < object.ChildCount(); ++i)
        if (Transform* hit = FindChildByName(&object.Child(i).GetTransform(), childName)) return hit;
    return nullptr;
}

VRSceneBootstrap* VRSceneBootstrap::Find() {
    return World::FindFirst<VRSceneBootstrap>(true);
}

// ---- Seat ----

void VRSceneBootstrap::CaptureSeatAnchorIfNeeded() {
    // Taken once only. Recentring moves the rig, so a later capture would mistake the moved pose
    // for the seat.
    if (hasSeatAnchor) return;
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig) return;
    seatAnchorPosition = rig->GetTransform().Position();
    seatAnchorRotation = rig->GetTransform().Rotation();
    hasSeatAnchor = true;
}

Vec3 VRSceneBootstrap::SeatPosition() {
    CaptureSeatAnchorIfNeeded();
    return seatAnchorPosition;
}

Vec3 VRSceneBootstrap::SeatForward() {
    CaptureSeatAnchorIfNeeded();
    const Vec3 flat = Flat(seatAnchorRotation * Math::Forward);
    // An anchor facing almost straight up or down has no usable heading, so the world's forward
    // stands in and the result keeps unit length.
    if (glm::dot(flat, flat) <= 1e-6f) return Math::Forward;
    return glm::normalize(flat);
}

Vec3 VRSceneBootstrap::SeatEye() {
    CaptureSeatAnchorIfNeeded();
    // The same height that recentring aims for, but the depth offset is left out.
    return {seatAnchorPosition.x, tableTopY + desiredHeadHeightAboveTable - ResolveSavedTableHeightOffset(),
            seatAnchorPosition.z};
}

void VRSceneBootstrap::SetSeatAnchor(Vec3 position, Quat rotation) {
    seatAnchorPosition = position;
    seatAnchorRotation = rotation;
    // Marks the anchor as taken, so the rig's own pose no longer replaces it. The rig stays where
    // it is until the next recentring.
    hasSeatAnchor = true;
}

void VRSceneBootstrap::Recenter() {
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig || !rig->head || !rig->camera) return;
    // Must come before the rig is moved below, or the first capture would record the recentred
    // pose.
    CaptureSeatAnchorIfNeeded();
    Transform& origin = rig->GetTransform();
    const float targetHeadY =
        SolveTargetHeadY(tableTopY, desiredHeadHeightAboveTable, ResolveSavedTableHeightOffset());
    auto [position, rotation] =
        SolveRecenter(origin.Position(), origin.Rotation(), rig->head->Position(), rig->head->Rotation(),
                      seatAnchorPosition, seatAnchorRotation, targetHeadY, ResolveSavedTableDepthOffset());
    origin.SetPositionAndRotation(position, rotation);
    // Raised after the move, so listeners read the rig's new pose.
    Recentered().Raise();
}

void VRSceneBootstrap::SetTableHeightOffset(float value) {
    save::SettingsSaveData* settings = SavedSettings();
    if (!settings) return;
    // The old value is clamped as recentring clamps it, so the difference matches the offset the
    // rig was really placed with.
    const float before = ClampTableHeightOffset(settings->vrTableHeightOffset);
    const float after = ClampTableHeightOffset(value);
    settings->vrTableHeightOffset = after;
    const float change = before - after;
    xr::XrRig* rig = xrOrigin.Get();
    // The setting is already stored by now, so without a rig the new value still counts at the
    // next recentring. A change of zero moves nothing and raises no event.
    if (!rig || !std::isfinite(change) || change == 0) return;
    // A higher table lowers the eyes against it.
    rig->GetTransform().SetPosition(rig->GetTransform().Position() + Math::Up * change);
    Recentered().Raise();
}

void VRSceneBootstrap::SetTableDepthOffset(float value) {
    save::SettingsSaveData* settings = SavedSettings();
    if (!settings) return;
    const float before = ClampTableDepthOffset(settings->vrTableDepthOffset);
    const float after = ClampTableDepthOffset(value);
    settings->vrTableDepthOffset = after;
    // The sign is the reverse of the height's: a larger depth offset moves the rig forward along
    // the seat. Going from 0.1 to 0.3, where the limits allow it, shifts the rig by 0.2. Only the
    // difference is applied, so the head keeps its present lean and turn.
    const float change = after - before;
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig || !std::isfinite(change) || change == 0) return;
    rig->GetTransform().SetPosition(rig->GetTransform().Position() + SeatForward() * change);
    Recentered().Raise();
}

// ---- Life ----

void VRSceneBootstrap::OnCreated() {
    VRScreenFader::Ensure();
    if (FrameRenderer* renderer = RenderSystem::Current();
        renderer && renderer->QualityLevel() != vrQualityLevelIndex)
        renderer->SetQualityLevel(vrQualityLevelIndex);
    xr::XrRig* rig = xrOrigin.Get();
    // A near clip of zero or less leaves the camera's own value alone.
    if (rig && rig->camera && cameraNearClip > 0) rig->camera->nearClip = cameraNearClip;
    VRWallColliderInstaller::Install();
    RepairControllers();
    TameRays();
    if (VRGrabDebugVisualizer::Enabled && rig)
        for (VRMeatInteractor* hand : rig->GetObject().GetComponentsInChildren<VRMeatInteractor>(true))
            VRGrabDebugVisualizer::Install(*hand);
    TuneLights();
}

void VRSceneBootstrap::RepairControllers() {
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig) return;
    const std::pair<const char*, int> hands[] = {
        {"Left Controller", VRControllerDevicePoseFallback::LeftHand},
        {"Right Controller", VRControllerDevicePoseFallback::RightHand}};
    for (const auto& [name, node] : hands) {
        Transform* controller = FindChildByName(&rig->GetTransform(), name);
        if (!controller) {
            Log::Warning("[VRSceneBootstrap] {} not found under XR Origin", name);
            continue;
        }
        // Reuses a fallback already on the controller, so running this again does not stack a
        // second one. A missing controller is logged and the other hand is still handled.
        controller->GetObject().GetOrAddComponent<VRControllerDevicePoseFallback>().Configure(node);
    }
}

void VRSceneBootstrap::TameRays() {
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig) return;
    for (xr::XrRayInteractor* ray : rig->GetObject().GetComponentsInChildren<xr::XrRayInteractor>(true)) {
        if (!ray->GetObject().ActiveInHierarchy()) continue;
        // The rays pass through the room's walls, so that they never stand between a hand and a menu.
        ray->blockingMask &= ~WallLayerBit;
        ray->GetObject().GetOrAddComponent<VRRayVisibilityController>();
    }
}

void VRSceneBootstrap::TuneLights() {
    if (enableTableShadowTuning) {
        for (Light* light : Light::Live()) {
            const std::string& name = light->GetObject().Name();
            if (name == ductLightName) {
                light->intensity = ductLightIntensity;
            } else if (light->type == LightType::Spot && name == tableSpotName) {
                light->range = tableSpotRange;
                light->intensity = tableSpotIntensity;
                // Keeps the inner cone within nine tenths of the new outer angle, so a soft edge
                // remains. An outer angle of 60 caps the inner at 54, and a smaller inner angle is
                // kept.
                light->innerSpotAngle = std::min(light->innerSpotAngle, 0.9f * tableSpotAngle);
                light->spotAngle = tableSpotAngle;
            }
        }
        RenderSettings::ambientLight = Vec3(ambientLight);
    }
    // A separate switch from the tuning above. With both on, the duct light keeps the intensity
    // set there and here becomes a shadowed spot; since a spot has a direction, its rotation is
    // replaced too.
    if (enableDuctLightShadow) {
        for (Light* light : Light::Live()) {
            if (light->GetObject().Name() != ductLightName) continue;
            light->type = LightType::Spot;
            light->GetTransform().SetRotation(Math::AngleAxis(90, Math::Right));
            light->spotAngle = ductLightSpotAngle;
            light->shadows = true;
            light->shadowStrength = ductLightShadowStrength;
        }
    }
}

void VRSceneBootstrap::OnEnabled() {
    Subscribe();
}

void VRSceneBootstrap::OnDisabled() {
    Unsubscribe();
    if (recenterOnOriginUpdateRoutine) StopRoutine(recenterOnOriginUpdateRoutine);
    // Cleared so that a later origin change does not try to stop a routine that has already ended.
    recenterOnOriginUpdateRoutine = 0;
}

void VRSceneBootstrap::Subscribe() {
    // Reached both on enabling and after the tracked recentring, so the guard keeps a change of
    // origin from being handled twice.
    if (originSubscription >= 0) return;
    originSubscription = xr::XrSystem::OriginChanged().Subscribe(this, [this] { OnTrackingOriginChanged(); });
}

void VRSceneBootstrap::Unsubscribe() {
    if (originSubscription >= 0) xr::XrSystem::OriginChanged().Unsubscribe(originSubscription);
    originSubscription = -1;
}

void VRSceneBootstrap::OnStart() {
    StartRoutine([this] { return RecenterWhenTrackedAsync(); });
    StartRoutine([this] { return DisableOtherEventSystemsAsync(); });
}

Task<> VRSceneBootstrap::RecenterWhenTrackedAsync() {
    xr::XrRig* rig = xrOrigin.Get();
    if (!rig || !rig->head || !rig->camera) {
        Recenter();
        Subscribe();
        co_return;
    }
    // Wait for the head to leave the tracking origin, where an untracked head sits, or for the timeout.
    float waited = 0;
    while (true) {
        // Looked up again on every pass, because the rig can go away while the routine waits for a
        // frame.
        xr::XrRig* live = xrOrigin.Get();
        if (!live || !live->head) break;
        const Vec3 local = live->head->LocalPosition();
        // The threshold equals 1 cm from the parent's origin: a head 5 cm away gives 0.0025 and
        // ends the wait at once. On a timeout the recentring runs with whatever pose the head has.
        if (glm::dot(local, local) >= UntrackedHeadSqr || waited >= recenterTrackingWaitTimeout) break;
        co_await NextFrame(DestroyToken());
        waited += Time::UnscaledDeltaTime();
    }
    Recenter();
    Subscribe();
}

Task<> VRSceneBootstrap::DisableOtherEventSystemsAsync() {
    float waited = 0;
    std::vector<EventSystem*> systems;  // kept from frame to frame
    while (true) {
        // Searched again each frame, so event systems that turn up during the cleanup period are
        // caught as well. The check on the time comes after the pass, so at least one pass is made
        // even with a duration of zero.
        World::FindAll(systems);
        for (EventSystem* system : systems)
            if (system->Enabled() && system != xrEventSystem.Get()) system->SetEnabled(false);
        if (waited >= legacyEventSystemCleanupDuration) co_return;
        co_await NextFrame(DestroyToken());
        waited += Time::UnscaledDeltaTime();
    }
}

void VRSceneBootstrap::OnTrackingOriginChanged() {
    if (!IsActiveAndEnabled()) return;
    // Each further change drops the pending routine and starts the quiet spell over.
    if (recenterOnOriginUpdateRoutine) StopRoutine(recenterOnOriginUpdateRoutine);
    recenterOnOriginUpdateRoutine = StartRoutine([this] { return RecenterAfterOriginChangeAsync(); });
}

Task<> VRSceneBootstrap::RecenterAfterOriginChangeAsync() {
    // A quiet spell first, of at least one frame, so that a burst of changes recentres once.
    float waited = 0;
    do {
        co_await NextFrame(DestroyToken());
        waited += Time::UnscaledDeltaTime();
    } while (waited < trackingOriginRecenterDebounce);
    co_await RecenterWhenTrackedAsync();
    // Cleared only after the recentring, so a change that arrives while it still waits for
    // tracking can stop it.
    recenterOnOriginUpdateRoutine = 0;
}

}  // namespace qz::vr
