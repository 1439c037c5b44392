/*
 * Measures the panel's lowest active corner in world space each late step, compares it with the
 * height it must keep, and turns the gap into a shift of the anchored position. That height is the
 * higher of two limits, one from the head and one from the table top. The shift is counted from a
 * resting position stored once, which is put back when the component is disabled.
 */
#include "vr/scene/hud/VRMenuTableClearance.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "vr/scene/hud/VRHeadPose.h"

namespace qz::vr {

using namespace engine;

VRMenuTableClearance* VRMenuTableClearance::Attach(RectTransform* target) {
    if (!target) return nullptr;
    return &target->GetObject().GetOrAddComponent<VRMenuTableClearance>();
}

float VRMenuTableClearance::CurrentLiftUi() const {
    const RectTransform* r = rect.Get();
    if (!r) return 0;
    return std::max(0.0f, r->AnchoredPosition().y - baseAnchoredPosition.y);
}

Renderer* VRMenuTableClearance::FindNearestTableRenderer(const Transform* head) {
    Renderer* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Object* table : World::FindAllWithTag("table")) {
        Renderer* renderer = table->GetComponent<Renderer>();
        if (!renderer)
            for (Renderer* r : table->GetComponentsInChildren<Renderer>())
                if (&r->GetObject() != table) {
                    renderer = r;
                    break;
                }
        if (!renderer) continue;
        // Without a head every distance is 0, and as 0 < 0 is false the first table found stays
        // the best.
        const Vec3 offset = head ? renderer->WorldBounds().Center() - head->Position() : Vec3(0.0f);
        const float distance = glm::dot(offset, offset);
        if (!best || distance < bestDistance) {
            best = renderer;
            bestDistance = distance;
        }
    }
    return best;
}

void VRMenuTableClearance::OnCreated() {
    rect = Ref<RectTransform>(&AddRect(GetObject()));
    // The resting position has to be read before any lift, or the lift would become part of it.
    baseAnchoredPosition = rect->AnchoredPosition();
}

void VRMenuTableClearance::Resolve() {
    head = Ref<Transform>(VRHeadPose::FindHead());
    tableRenderer = Ref<Renderer>(FindNearestTableRenderer(head.Get()));
    // Also set when nothing was found, which keeps the scene search to once per interval. Once
    // both references are held, no new search is made until one of them is lost.
    nextResolveTime = Time::UnscaledSinceStart() + ResolveInterval;
}

void VRMenuTableClearance::OnEnabled() {
    if (!rect) OnCreated();
    Resolve();
}

void VRMenuTableClearance::OnDisabled() {
    if (RectTransform* r = rect.Get()) r->SetAnchoredPosition(baseAnchoredPosition);
}

void VRMenuTableClearance::OnLateStep() {
    RectTransform* r = rect.Get();
    if (!r) return;
    if ((!head || !tableRenderer) && Time::UnscaledSinceStart() >= nextResolveTime) Resolve();

    // The lowest visible point of the panel.
    bool any = false;
    float lowest = std::numeric_limits<float>::infinity();
    for (Graphic* graphic : GetObject().GetComponentsInChildren<Graphic>(true)) {
        if (!graphic->IsActiveAndEnabled()) continue;
        any = true;
        for (const Vec3& corner : graphic->GetRect().WorldCorners()) lowest = std::min(lowest, corner.y);
    }
    // With nothing visible the lowest point is still infinite and no lift can be worked out, so
    // the panel rests.
    if (!any) {
        r->SetAnchoredPosition(baseAnchoredPosition);
        return;
    }
    const Transform* h = head.Get();
    const Renderer* table = tableRenderer.Get();
    if (!h && !table) return;
    float required = -std::numeric_limits<float>::infinity();
    if (h) required = std::max(required, h->Position().y + DefaultBottomOffsetFromHead);
    if (table) required = std::max(required, table->WorldBounds().max.y + DefaultTableClearance);

    Object* parent = GetObject().Parent();
    if (!parent || !parent->GetComponent<RectTransform>()) return;
    // The gap is in metres and the anchored position in parent units; this factor converts between
    // them and takes in the scale and tilt of the parent.
    const float up = parent->GetTransform().TransformVector(Math::Up).y;  // metres per parent unit upward
    // Written as a negated test so that a NaN is turned away too, along with a parent that is
    // flat, on its side or upside down.
    if (!(up > std::numeric_limits<float>::min())) return;
    const Vec2 current = r->AnchoredPosition();
    // The measured corners already include the present lift, so the gap is added to it. With a
    // lift of 100, a factor of 0.001 and an edge 0.05 m too low, the lift becomes 150; with 0.1 m
    // to spare it then falls to 50. The clamp keeps the panel from sinking below its resting
    // place.
    const float lift =
        std::clamp((current.y - baseAnchoredPosition.y) + (required - lowest) / up, 0.0f, MaxLiftUi);
    r->SetAnchoredPosition({current.x, baseAnchoredPosition.y + lift});
}

}  // namespace qz::vr
