/*
 * Feeds the local player's networked avatar by pull: the driver looks up the rig and hand anchors
 * at creation, searches step by step until a local avatar exists, registers itself there as pose
 * source and from then on answers TryGetPose. Separately, the coal component eases two global
 * shader values toward targets taken from a static flag and the heat dial. Because the flag is
 * static, Extinguish works without an instance, but the shader values move only once Boot has
 * created the component. A scene load relights coals that were out.
 */
#include "vr/hands/rig/VRAvatarPose.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/ShaderProperty.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/table/HeatController.h"
#include "match/vr/VRTabletop.h"
#include "online/player/PlayerAvatarSync.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/table/VRSeatTableware.h"

namespace qz::vr {

using namespace engine;

// ---- The local avatar's poses ----

Transform* VRAvatarDriver::FindChildByName(Transform* root, std::string_view name) {
    // Depth-first: the root is tested before its children, and a child's whole subtree before the
    // next sibling, so the first match in that order wins when names repeat. Null if nothing
    // matches.
    if (!root) return nullptr;
    if (root->GetObject().Name() == name) return root;
    Object& object = root->GetObject();
    for (size_t i = 0; i < object.ChildCount(); ++i)
        if (Transform* found = FindChildByName(&object.Child(i).GetTransform(), name)) return found;
    return nullptr;
}

void VRAvatarDriver::OnCreated() {
    // References assigned beforehand are kept; the lookups fill only the empty ones. The scene
    // comparison keeps the driver from binding to a rig of another loaded scene.
    if (!xrOrigin)
        for (xr::XrRig* rig : World::FindAll<xr::XrRig>(true))
            if (rig->GetObject().GetScene() == GetObject().GetScene()) {
                xrOrigin = Ref<xr::XrRig>(*rig);
                break;
            }
    if (xr::XrRig* rig = xrOrigin.Get()) {
        if (!leftHandAttach)
            leftHandAttach = Ref<Transform>(FindChildByName(&rig->GetTransform(), "Left Controller"));
        if (!rightHandAttach)
            rightHandAttach = Ref<Transform>(FindChildByName(&rig->GetTransform(), "Right Controller"));
    }
}

Camera* VRAvatarDriver::HeadCamera() const {
    // The rig's own camera comes first; the main camera is the fallback when there is no rig or it
    // has none.
    if (const xr::XrRig* rig = xrOrigin.Get(); rig && rig->camera) return rig->camera.Get();
    return Camera::Main();
}

bool VRAvatarDriver::TryGetPose(AvatarPose& head, AvatarPose& leftHand, AvatarPose& rightHand) {
    // Reset before the checks, so a false return leaves default poses and not the caller's old
    // values.
    head = leftHand = rightHand = {};
    Camera* camera = HeadCamera();
    if (!camera || !leftHandAttach || !rightHandAttach) return false;
    const Scene* scene = GetObject().GetScene();
    auto pose = [scene](const Transform& t) {
        return AvatarPose{VRTabletopPresentation::ToLogical(scene, t.Position()), t.Rotation()};
    };
    head = pose(camera->GetTransform());
    leftHand = pose(*leftHandAttach);
    rightHand = pose(*rightHandAttach);
    // A hand at a dish served within this seat's reach reaches, for the others, for the dish itself.
    VRSeatTableware::ToTable(scene, leftHandAttach->TransformPoint(VRHandRig::ToolTip), leftHand.position,
                             leftHand.rotation);
    VRSeatTableware::ToTable(scene, rightHandAttach->TransformPoint(VRHandRig::ToolTip), rightHand.position,
                             rightHand.rotation);
    return true;
}

void VRAvatarDriver::OnStep() {
    // Polls because the networked avatar may appear long after this component. Once connected, the
    // search is skipped for as long as the reference holds.
    if (connectedSync) return;
    for (PlayerAvatarSync* sync : World::FindAll<PlayerAvatarSync>())
        if (sync->IsLocalPlayer()) {
            sync->SetPoseSource(this);
            connectedSync = Ref<PlayerAvatarSync>(*sync);
            return;
        }
}

void VRAvatarDriver::OnDestroyed() {
    // Clears the source only if it is still this driver, so one registered later by another driver
    // stays in place.
    if (PlayerAvatarSync* sync = connectedSync.Get(); sync && sync->PoseSource() == this)
        sync->SetPoseSource(nullptr);
}

// ---- The coals ----

float VRCoalGlow::TargetHeat() {
    // Maps the dial to 0..1 in fifths: level 3, also the default without a controller, gives 0.6,
    // and levels above 5 stay at 1. Out coals aim for 0 whatever the dial says.
    if (extinguished) return 0;
    const HeatController* heat = HeatController::Instance();
    const int level = heat ? heat->HeatLevel() : DefaultLevel;
    return std::clamp(static_cast<float>(level) / 5.0f, 0.0f, 1.0f);
}

void VRCoalGlow::Boot() {
    extinguished = false;
    // One for the process: a second start-up (a test's, the tour's next stop) keeps the first.
    VRCoalGlow* glow = instance.Get();
    if (!glow) {
        Object& object = Object::Create("VRCoalGlow");
        object.KeepAcrossLoads();
        glow = &object.AddComponent<VRCoalGlow>();
        instance = Ref<VRCoalGlow>(*glow);
    }
    // Both values jump straight to their targets, so a new start shows no leftover fade.
    glow->outAmount = 0;
    glow->current = TargetHeat();
    ShaderProperty::Globals().Set(CoalHeatName, glow->current);
    ShaderProperty::Globals().Set(CoalOutName, 0.0f);
}

void VRCoalGlow::OnEnabled() {
    sceneSubscription = SceneManager::Loaded().Subscribe(this, [this](Scene&) {
        if (extinguished) Relight();
    });
}

void VRCoalGlow::OnDisabled() {
    if (sceneSubscription >= 0) SceneManager::Loaded().Unsubscribe(sceneSubscription);
    sceneSubscription = -1;
}

void VRCoalGlow::Relight() {
    // The flag must be cleared before TargetHeat is called, which would otherwise return 0.
    extinguished = false;
    outAmount = 0;
    current = TargetHeat();
    ShaderProperty::Globals().Set(CoalOutName, 0.0f);
    ShaderProperty::Globals().Set(CoalHeatName, current);
}

void VRCoalGlow::OnStep() {
    const float target = TargetHeat();
    const float dt = Time::DeltaTime();
    const float tau = target > current ? RiseSeconds : FallSeconds;
    // Exponential easing that does not depend on the frame rate: after one time constant (0.8 s
    // rising, 2.5 s falling) about 63% of the gap is closed. With a zero delta time the glow
    // stands still.
    current += (target - current) * std::clamp(1.0f - std::exp(-dt / tau), 0.0f, 1.0f);
    ShaderProperty::Globals().Set(CoalHeatName, current);
    const float out = extinguished ? 1.0f : 0.0f;
    if (outAmount == out) return;
    // Unscaled time lets the coals go out even while game time is slowed or stopped, unlike the
    // heat above.
    const float c = std::clamp(1.0f - std::exp(-Time::UnscaledDeltaTime() / OutSeconds), 0.0f, 1.0f);
    float v = outAmount + (out - outAmount) * c;
    // Pure easing would only creep toward its end. The extra 0.002 per step and the snap within
    // 0.002 make it arrive exactly, which the equality test above needs to stop further writes.
    v = std::abs(out - v) <= 0.002f ? out : v + (out > v ? 0.002f : -0.002f);
    outAmount = v;
    ShaderProperty::Globals().Set(CoalOutName, v);
}

}  // namespace qz::vr
