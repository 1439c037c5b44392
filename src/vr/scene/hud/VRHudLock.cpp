/*
 * Holds a canvas at a fixed distance in front of the head, turned exactly as the head is. Callers
 * obtain it from GetOrCreate and hand over content with AttachContent; OnLateStep then moves the
 * canvas and treats the attached labels every frame.
 */
#include "vr/scene/hud/VRHudLock.h"

#include <cmath>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "vr/scene/hud/VRHeadPose.h"
#include "vr/scene/hud/VRHud.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

namespace qz::vr {

using namespace engine;

float VRHudLock::CanvasUnitsForAngle(float degrees) {
    // Measured from the centre of the view: the tangent gives metres at the canvas, and the scale
    // turns them into canvas units.
    return std::tan(degrees * Math::Deg2Rad) * Distance / CanvasScale;
}

VRHudLock& VRHudLock::GetOrCreate() {
    if (VRHudLock* found = World::FindFirst<VRHudLock>(true)) return *found;
    Object& o = Object::Create("VRHudLock");
    MakeHudCanvas(o, SortingOrder);
    // Not meant to be pressed: controller rays pass through it.
    o.AddComponent<CanvasGroup>().blocksRaycasts = false;
    return o.AddComponent<VRHudLock>();
}

void VRHudLock::AttachContent(RectTransform* content) {
    if (!content) return;
    Object& object = content->GetObject();
    object.SetParent(&GetObject(), false);
    object.GetTransform().SetLocalScale(Vec3(1.0f));
    object.GetTransform().SetLocalRotation(Math::Identity);
    content->SetAnchoredPosition({0, 0});
    // Anchoring sets x and y; any depth left over is cleared so the content lies in the canvas
    // plane.
    Vec3 local = object.GetTransform().LocalPosition();
    object.GetTransform().SetLocalPosition({local.x, local.y, 0});
    // Labels are gathered once, inactive ones included; those added under the content later are
    // not tracked.
    for (Label* text : object.GetComponentsInChildren<Label>(true)) trackedTexts.emplace_back(text);
}

void VRHudLock::OnLateStep() {
    if (!head) head = Ref<Transform>(VRHeadPose::FindHead());
    Transform* h = head.Get();
    if (!h) return;
    const Quat rotation = h->Rotation();
    GetTransform().SetPositionAndRotation(h->Position() + rotation * Vec3(0, 0, Distance), rotation);
    for (const auto& ref : trackedTexts)
        if (Label* text = ref.Get(); text && text->IsActiveAndEnabled()) VRTextZTest::ApplyAlways(text);
}

}  // namespace qz::vr
