/*
 * Turns a hand's pointing pose into a world ray each step, cuts it short at blocking colliders and
 * gives it to the event system as a pointer whose button is the trigger. OnStep stores the ray,
 * the blocked distance and the interface hit, and OnLateStep draws the line from those stored
 * values. A lost pose, interaction switched off and a disabled component all end in Forget, which
 * drops the pointer and clears the hit. Enabled interactors stand in a shared list that For
 * searches.
 */
#include "engine/xr/XrRayInteractor.h"

#include <algorithm>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::xr {
namespace {

std::vector<XrRayInteractor*> liveRays;

}  // namespace

XrRayInteractor& XrRayInteractor::Attach(Object& controller, Hand hand) {
    // An interactor that is already there comes back unchanged: `hand` counts only when one is
    // made.
    if (auto* existing = controller.GetComponent<XrRayInteractor>()) return *existing;
    LineRenderer* line = controller.GetComponent<LineRenderer>();
    if (!line) {
        line = &controller.AddComponent<LineRenderer>();
        // A thin beam that fades out toward its end.
        line->startWidth = 0.004f;
        line->endWidth = 0.0015f;
        line->startColor = {1.0f, 1.0f, 1.0f, 0.85f};
        line->endColor = {1.0f, 1.0f, 1.0f, 0.15f};
    }
    line->SetEnabled(false);
    auto& ray = controller.AddComponent<XrRayInteractor>();
    ray.hand = hand;
    ray.line = Ref<LineRenderer>(line);
    return ray;
}

XrRayInteractor* XrRayInteractor::For(Hand hand) {
    for (XrRayInteractor* ray : liveRays)
        if (ray->hand == hand) return ray;
    return nullptr;
}

void XrRayInteractor::SetUiInteraction(bool on) {
    if (uiInteraction == on) return;
    uiInteraction = on;
    if (!on) Forget();
}

void XrRayInteractor::SetLineVisible(bool on) {
    if (LineRenderer* l = line.Get()) l->SetEnabled(on);
}

bool XrRayInteractor::LineVisible() const {
    const LineRenderer* l = line.Get();
    return l && l->Enabled();
}

void XrRayInteractor::OnEnabled() {
    liveRays.push_back(this);
}

void XrRayInteractor::OnDisabled() {
    // Leaves the list before Forget raises the hover exit, so a handler that calls For no longer
    // finds this ray.
    std::erase(liveRays, this);
    Forget();
    hasRay = false;
}

std::optional<Ray> XrRayInteractor::ComputeRay() const {
    if (XrSystem::IsActive()) {
        const HandState& state = XrSystem::GetHand(hand);
        if (!state.valid) return std::nullopt;
        if (const XrRig* rig = XrRig::Current()) {
            // Without a separate pointing pose the ray follows the grip pose. Both are in tracking
            // space, hence the rig's origin below.
            const Pose& pose = state.aimValid ? state.aim : state.pose;
            const Transform& origin = rig->GetTransform();
            return Ray(origin.TransformPoint(pose.position),
                       origin.Rotation() * pose.rotation * Math::Forward);
        }
    }
    return Ray(GetTransform().Position(), GetTransform().Forward());
}

void XrRayInteractor::SetHit(std::optional<UiHit> hit) {
    const bool was = uiHit.has_value();
    // Stored before the events are raised, so handlers read the new hit. Moving straight from one
    // graphic to another raises neither event.
    uiHit = hit;
    if (!was && uiHit) uiHoverEntered.Raise();
    if (was && !uiHit) uiHoverExited.Raise();
}

void XrRayInteractor::Forget() {
    if (EventSystem* events = EventSystem::Current()) events->ForgetPointer(PointerId());
    SetHit(std::nullopt);
}

void XrRayInteractor::OnStep() {
    std::optional<Ray> computed = ComputeRay();
    hasRay = computed.has_value();
    if (!computed) {
        Forget();
        return;
    }
    ray = *computed;
    // Infinity means unblocked, so each std::min falls back to its own limit. A collider at 2 m
    // cuts a 10 m ray to 2 m.
    blockedAt = INFINITY;
    if (blockingMask != 0)
        if (auto hit = Physics::Raycast(ray, maxDistance, blockingMask, TriggerQuery::Ignore))
            blockedAt = hit->distance;

    EventSystem* events = EventSystem::Current();
    // Comes after the raycast, so the line still stops at colliders while interaction is off.
    if (!uiInteraction || !events) {
        Forget();
        return;
    }
    PointerSample sample{.pointerId = PointerId(),
                         .ray = ray,
                         .maxDistance = std::min(maxDistance, blockedAt),
                         .trackedDevice = true};
    if (XrSystem::IsActive()) {
        const input::ButtonState& trigger = XrSystem::GetHand(hand).triggerButton;
        sample.pressed = trigger.WasPressedThisFrame();
        sample.released = trigger.WasReleasedThisFrame();
        sample.held = trigger.IsPressed();
    }
    events->ProcessPointer(sample);
    const PointerEventData* data = events->Pointer(PointerId());
    SetHit(data ? data->hit : std::nullopt);
}

void XrRayInteractor::OnLateStep() {
    LineRenderer* l = line.Get();
    if (!l) return;
    if (!hasRay) {
        // Emptied rather than disabled, so the visibility the game chose is kept.
        l->positions.clear();
        return;
    }
    // A hit draws the line to its full distance, even past `lineLength`. Otherwise, with 1.5 m of
    // line, a collider at 0.8 m ends it at 0.8 and one at 2 m leaves it at 1.5.
    const Vec3 end = uiHit ? uiHit->worldPoint : ray.At(std::min(blockedAt, lineLength));
    l->useWorldSpace = true;
    l->SetPositions({ray.origin, end});
}

}  // namespace qz::engine::xr
