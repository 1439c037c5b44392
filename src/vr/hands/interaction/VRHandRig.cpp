/*
 * Equips a headset rig for play: each controller present gets a tip child, an interactor that
 * reaches through it and a highlighter, and the rig object gets one trigger box that is moved with
 * the head. The pointers in the result belong to components on the rig's own objects.
 */
#include "vr/hands/interaction/VRHandRig.h"

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/Object.h"
#include "match/table/EatAreaCollider.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/interaction/WristRollFlip.h"

namespace qz::vr {

using namespace engine;

namespace {

// Made on the first call and shared from then on, so a change to it shows on both hands.
std::shared_ptr<Material> HighlightMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto made = Material::Create("lit", "VRGrabHighlight");
        made->blend = BlendMode::Alpha;
        const Vec4 warm{1.0f, 0.85f, 0.45f, 0.3f};
        made->SetVector("_BaseColor", warm);
        made->SetColor(warm);
        return made;
    }();
    return material;
}

// A missing controller gives null, so `left` or `right` may be null in the finished rig.
VRMeatInteractor* AttachHand(Transform* controller) {
    if (!controller) return nullptr;
    Object& tip = Object::Create("ToolTip", &controller->GetObject());
    tip.GetTransform().SetLocalPosition(VRHandRig::ToolTip);
    auto& hand = controller->GetObject().AddComponent<VRMeatInteractor>();
    hand.attachPoint = Ref<Transform>(tip.GetTransform());
    auto& highlighter = controller->GetObject().AddComponent<VRGrabHighlighter>();
    highlighter.highlightMaterial = HighlightMaterial();
    return &hand;
}

}  // namespace

VRHandRig VRHandRig::Attach(xr::XrRig& rig) {
    VRHandRig made;
    made.left = AttachHand(rig.leftController.Get());
    made.right = AttachHand(rig.rightController.Get());

    // The mouth is an eat area of its own, so the table's release probe meets it too.
    Object& mouth = Object::Create("Mouth", &rig.GetObject());
    mouth.SetTag("eat_area");
    mouth.SetLayer(TableLayers::Area);
    auto& box = mouth.AddComponent<BoxCollider>();
    box.isTrigger = true;
    mouth.AddComponent<EatAreaCollider>().id = 0;
    made.mouth = &mouth.AddComponent<VRHeadFollower>();
    if (rig.head) made.mouth->head = rig.head;
    // Called after the head is assigned, so that this first placement can already use it.
    made.mouth->Follow();
    return made;
}

}  // namespace qz::vr
