/*
 * Keeps a canvas at a fixed distance from the head along a stored yaw and pitch, which trail the
 * real head angles. Nothing is placed until a head pose is ready and the first snap has run; from
 * then on each late step lets the two angles chase the head separately and places the canvas anew.
 * A recenter snaps it straight to the view. Attached content is sorted once into labels, whose
 * depth setting is applied again each late step, and other graphics, which are set up on the spot.
 */
#include "vr/scene/hud/VRLazyHud.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRHud.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

namespace qz::vr {

using namespace engine;

namespace {

// One axis of the catch-up: starts past the dead zone, eases toward the target, ends exactly on it.
void Chase(float& current, float& velocity, bool& chasing, float target, float deadZone, float dt) {
    // The signed difference is added to the current angle, so the chase takes the short way round:
    // from 350 toward 30 it is 40, and the easing aims at 390 instead of running back through 320
    // degrees.
    const float d = VRHeadPose::DeltaAngle(current, target);
    // The dead zone matters only for starting. A chase under way goes on inside it, otherwise the
    // canvas would stop at its edge and never get back to the centre.
    if (!chasing && std::abs(d) > deadZone) chasing = true;
    if (!chasing) return;
    current = Math::SmoothDamp(current, current + d, velocity, VRLazyHud::SmoothTime, dt);
    // Easing alone only creeps closer, so the last half degree is jumped. Taking over the target
    // also brings an angle such as 390 back to 30.
    if (std::abs(VRHeadPose::DeltaAngle(current, target)) < 0.5f) {
        current = target;
        velocity = 0;
        chasing = false;
    }
}

}  // namespace

// Inactive canvases count too, so a hidden layer is found again and not built twice. The canvas is
// made before Configure runs, because Configure sets the sorting order on it.
VRLazyHud& VRLazyHud::GetOrCreate(HudLayer layer) {
    for (VRLazyHud* hud : World::FindAll<VRLazyHud>(true))
        if (hud->Layer() == layer) return *hud;
    Object& o = Object::Create(layer == HudLayer::Gameplay ? "VRGameplayHud" : "VRPopupHud");
    MakeHudCanvas(o, 0).trackedDeviceRays = true;  // its widgets are pressed with the controller rays
    auto& hud = o.AddComponent<VRLazyHud>();
    hud.Configure(layer);
    return hud;
}

void VRLazyHud::Configure(HudLayer value) {
    layer = value;
    distance = layer == HudLayer::Gameplay ? GameplayDistance : PopupDistance;
    if (auto* canvas = GetComponent<Canvas>())
        canvas->sortingOrder = layer == HudLayer::Gameplay ? GameplaySortingOrder : PopupSortingOrder;
}

// Anchors and pivot go to the centre before the position is set, since an anchored position is
// measured from them. The depth is zeroed last, keeping the x and y just set, so that the content
// lies in the plane of the canvas.
void VRLazyHud::AttachAt(RectTransform* content, Vec2 position) {
    if (!content) return;
    Object& object = content->GetObject();
    object.SetParent(&GetObject(), false);
    content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    content->SetPivot({0.5f, 0.5f});
    object.GetTransform().SetLocalScale(Vec3(1.0f));
    object.GetTransform().SetLocalRotation(Math::Identity);
    content->SetAnchoredPosition(position);
    const Vec3 local = object.GetTransform().LocalPosition();
    object.GetTransform().SetLocalPosition({local.x, local.y, 0});
    RegisterGraphics(object);
}

void VRLazyHud::AttachOverlay(RectTransform* content) {
    if (!content) return;
    Object& object = content->GetObject();
    object.SetParent(&GetObject(), false);
    content->SetAnchors({0, 0}, {1, 1});
    content->SetPivot({0.5f, 0.5f});
    // With the anchors in opposite corners, zero offsets make the content exactly as large as the
    // canvas.
    content->SetOffsetMin({0, 0});
    content->SetOffsetMax({0, 0});
    object.GetTransform().SetLocalScale(Vec3(1.0f));
    object.GetTransform().SetLocalRotation(Math::Identity);
    const Vec3 local = object.GetTransform().LocalPosition();
    object.GetTransform().SetLocalPosition({local.x, local.y, 0});
    RegisterGraphics(object);
}

// Covers inactive children as well, so parts shown later are ready. Graphics added under the
// content after this call are not picked up.
void VRLazyHud::RegisterGraphics(Object& content) {
    for (Graphic* graphic : content.GetComponentsInChildren<Graphic>(true)) {
        if (auto* text = dynamic_cast<Label*>(graphic)) {
            bool known = false;
            // Content may be attached more than once; a label already in the list is not added
            // again.
            for (const auto& t : trackedTexts) known = known || t.Get() == text;
            if (!known) trackedTexts.emplace_back(text);
            continue;
        }
        // The interface's own material has a twin that draws over geometry; other materials are copied.
        if (!graphic->material) {
            graphic->drawOverGeometry = true;
            continue;
        }
        if (!graphic->material->Values().Has(MaterialProperty::DepthTest)) continue;
        // The change goes into a copy because the material may be shared with graphics elsewhere,
        // which must keep their own depth test.
        auto copy = graphic->material->Copy();
        copy->SetInt(MaterialProperty::DepthTest, VRTextZTest::AlwaysZTest);
        graphic->material = copy;
        ownedMaterials.push_back(std::move(copy));
    }
}

void VRLazyHud::OnEnabled() {
    recenterSubscription = VRSceneBootstrap::Recentered().Subscribe([this] {
        // Before the first snap a recenter is ignored, as the wait for a ready pose still has to
        // end in a snap of its own.
        if (wait.snapped)
            if (Transform* h = head.Get()) Snap(*h);
    });
}

void VRLazyHud::OnDisabled() {
    VRSceneBootstrap::Recentered().Unsubscribe(recenterSubscription);
    recenterSubscription = -1;
}

void VRLazyHud::OnDestroyed() {
    ownedMaterials.clear();
}

void VRLazyHud::Snap(const Transform& h) {
    currentYaw = h.EulerAngles().y;
    currentPitch = VRHeadPose::NormalizedPitch(h.EulerAngles().x);
    // Speeds and chase flags are reset with the angles; a leftover speed would carry into the next
    // chase.
    yawVelocity = pitchVelocity = 0;
    yawChasing = pitchChasing = false;
    wait.snapped = true;
    Place(h);
}

// Roll is fixed at zero, so the canvas stays level when the head tilts. The head's position is
// used directly, so walking moves the canvas at once and only turning has the delay.
void VRLazyHud::Place(const Transform& h) {
    const Quat rotation = Math::Euler(currentPitch, currentYaw, 0);
    GetTransform().SetPositionAndRotation(h.Position() + rotation * Math::Forward * distance, rotation);
}

void VRLazyHud::OnLateStep() {
    if (!head) head = Ref<Transform>(VRHeadPose::FindHead());
    Transform* h = head.Get();
    if (!h) return;
    // Unscaled time keeps the catch-up running while game time is slowed or stopped.
    const float dt = Time::UnscaledDeltaTime();
    if (!wait.snapped) {
        if (wait.Ready(*h, dt, ValidPoseTimeout)) Snap(*h);
        return;
    }
    Chase(currentYaw, yawVelocity, yawChasing, h->EulerAngles().y, YawDeadZoneDeg, dt);
    Chase(currentPitch, pitchVelocity, pitchChasing, VRHeadPose::NormalizedPitch(h->EulerAngles().x),
          PitchDeadZoneDeg, dt);
    Place(*h);
    for (const auto& ref : trackedTexts)
        if (Label* text = ref.Get(); text && text->IsActiveAndEnabled()) VRTextZTest::ApplyAlways(text);
}

}  // namespace qz::vr
