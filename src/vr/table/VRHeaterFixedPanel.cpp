/*
 * Hangs a flat interface widget on a world canvas above the table, between the grill and the
 * player and turned toward the head. TryAttach builds the canvas and adds the component; the late
 * step then waits for a usable head pose and calls Place once. While `placed` holds, the panel
 * does not follow the head; the bootstrap's recentred event calls Unplace. The pan and table
 * lookups are shared with the heat box.
 */
#include "vr/table/VRHeaterFixedPanel.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/XrRig.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "match/vr/VRTabletop.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

namespace qz::vr {

using namespace engine;

CapsuleCollider* VRHeaterFixedPanel::ResolvePan() {
    Object* pan = World::FindWithTag("pan_area");
    return pan ? pan->GetComponent<CapsuleCollider>() : nullptr;
}

Collider* VRHeaterFixedPanel::FindWidestTable(std::span<Collider* const> candidates) {
    Collider* best = nullptr;
    // Starting below zero lets even a table collider of no area win over none. Area is seen from
    // above, and the first of equals is kept.
    float bestArea = -1;
    for (Collider* c : candidates) {
        if (!c || c->isTrigger || c->GetObject().Layer() != TableLayers::Table) continue;
        const Vec3 size = c->WorldBounds().Size();
        if (const float area = size.x * size.z; area > bestArea) {
            best = c;
            bestArea = area;
        }
    }
    return best;
}

Collider* VRHeaterFixedPanel::ResolveTable() {
    if (CapsuleCollider* pan = ResolvePan()) {
        // Tables under the pan's own root come first, so a wider one elsewhere in the world is
        // taken only when that root has none.
        const std::vector<Collider*> near = pan->GetObject().Root().GetComponentsInChildren<Collider>(true);
        if (Collider* table = FindWidestTable(near)) return table;
    }
    const std::vector<Collider*> all = World::FindAll<Collider>(true);
    return FindWidestTable(all);
}

bool VRHeaterFixedPanel::IsTabletopSpotFree(Vec3 position, float lift, Vec3 halfSize, Vec3 toPlayer,
                                            const Collider* table) {
    std::array<Ref<Collider>, 32> found;
    // Leaves out layers 2, 5, 6 and 7. Of the remaining solid hits, the table itself, meat and the
    // player's rig do not occupy the spot.
    const uint32_t mask = ~((1u << 2) | (1u << 5) | (1u << 6) | (1u << 7));
    const int n =
        Physics::OverlapBox(position + Math::Up * lift, halfSize, Math::LookRotation(toPlayer, Math::Up),
                            found, mask, TriggerQuery::Ignore);
    for (int i = 0; i < n; ++i) {
        Collider* hit = found[static_cast<size_t>(i)].Get();
        if (!hit || hit == table) continue;
        if (hit->GetObject().GetComponentInParent<Meat>(true)) continue;
        if (hit->GetObject().GetComponentInParent<xr::XrRig>(true)) continue;
        return false;
    }
    return true;
}

// The forward points from the head to the panel, since a canvas is read from behind its forward. A
// head 0.5 above and 0.5 away along -z gives yaw 0 and a tilt of 45 degrees before clamping.
Quat VRHeaterFixedPanel::SolveRotation(Vec3 position, Vec3 headPosition, Vec3 toPlayer) {
    Vec3 d = position - headPosition;
    d.y = 0;
    // With the head within 1 cm of straight above there is no usable yaw, so the panel faces the
    // given player direction.
    if (glm::dot(d, d) < 1e-4f) d = -toPlayer;
    const float yaw = std::atan2(d.x, d.z) * Math::Rad2Deg;
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    const float tilt = std::clamp(std::atan2(headPosition.y - position.y, horizontal) * Math::Rad2Deg,
                                  MinTiltDeg, MaxTiltDeg);
    return Math::Euler(tilt, yaw, 0);
}

// Half extents on world x and z of the turned panel. With halves 0.2 and 0.1 and a 45 degree tilt
// about x, they are 0.2 and about 0.07.
Vec2 VRHeaterFixedPanel::HorizontalFootprint(Quat r, float halfWidth, float halfHeight) {
    const Vec3 a = r * Vec3(halfWidth, 0, 0), b = r * Vec3(0, halfHeight, 0);
    return {std::abs(a.x) + std::abs(b.x), std::abs(a.z) + std::abs(b.z)};
}

float VRHeaterFixedPanel::ClampInside(float value, float min, float max, float extent) {
    const float lo = min + extent, hi = max - extent;
    // std::clamp needs ordered limits, so a panel too large for the span is centred. In a span of
    // 0 to 1, an extent of 0.2 holds 0.95 at 0.8, while 0.6 gives 0.5.
    if (lo > hi) return (min + max) * 0.5f;
    return std::clamp(value, lo, hi);
}

bool VRHeaterFixedPanel::TryAttach(Object* widget) {
    if (!widget || !ResolvePan() || !ResolveTable()) return false;
    Object& root = Object::Create("VRHeaterFixedPanel");
    root.SetLayer(TableLayers::UI);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvas.sortingOrder = SortingOrder;
    canvas.trackedDeviceRays = true;  // the controller rays click its buttons
    canvas.SetWorldSize(CanvasSize);
    root.GetTransform().SetLocalScale(Vec3(CanvasScale));
    widget->SetParent(&root, false);
    widget->SetLayerRecursively(TableLayers::UI);
    if (auto* rect = widget->GetComponent<RectTransform>()) {
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
    }
    widget->GetTransform().SetLocalPositionAndRotation({ContentOffsetX, 0, 0}, Math::Identity);
    widget->GetTransform().SetLocalScale(Vec3(1.0f));
    root.AddComponent<VRHeaterFixedPanel>();
    VRUIAlwaysOnTop::Attach(&root);
    return true;
}

void VRHeaterFixedPanel::OnEnabled() {
    recenteredSubscription = VRSceneBootstrap::Recentered().Subscribe(this, [this] { Unplace(); });
}

void VRHeaterFixedPanel::OnDisabled() {
    // The callback captures `this`, so it must not outlast the enabled time; -1 marks no
    // subscription.
    if (recenteredSubscription >= 0) VRSceneBootstrap::Recentered().Unsubscribe(recenteredSubscription);
    recenteredSubscription = -1;
}

void VRHeaterFixedPanel::OnLateStep() {
    if (placed) return;
    if (!head) {
        Camera* camera = Camera::Main();
        if (!camera) return;
        head = Ref<Transform>(camera->GetTransform());
    }
    poseWaitTimer += Time::UnscaledDeltaTime();
    const Vec3 local = head->LocalPosition();
    // A local position within 1 cm of zero is taken as a headset not yet tracked. The timer ends
    // the wait for a head that stays there.
    if (glm::dot(local, local) <= 1e-4f && poseWaitTimer < ValidPoseTimeout) return;
    Place(head->Position());
    placed = true;
}

bool VRHeaterFixedPanel::Place(Vec3 headPosition) {
    CapsuleCollider* pan = ResolvePan();
    Collider* table = ResolveTable();
    if (!pan || !table) return false;
    const Vec3 c = pan->WorldBounds().Center();
    const Bounds b = table->WorldBounds();
    Vec3 p = headPosition - c;
    p.y = 0;
    // A head straight over the pan gives no direction, so -z stands in and the normalizing stays
    // defined.
    if (glm::dot(p, p) < 1e-4f) p = {0, 0, -1};
    p = glm::normalize(p);
    const Vec3 s = glm::normalize(glm::cross(p, Math::Up));
    // Overshooting toward the player and clamping lands on the table's edge; `o` is the distance
    // to it along `p`, less the inset.
    const Vec3 e = glm::clamp(c + p * 100.0f, b.min, b.max);
    const float o = glm::dot(p, e - c) - InsetFromEdge;
    Vec3 q = c + p * o + s * LateralOffset;
    const float w = CanvasSize.x * 0.5f * CanvasScale, h = CanvasSize.y * 0.5f * CanvasScale;
    Quat r = Math::Identity;
    const Scene* scene = GetObject().GetScene();
    // Rotation depends on position, the footprint on rotation, and clamping moves the position
    // again, so three passes bring them toward agreement.
    for (int i = 0; i < 3; ++i) {
        r = SolveRotation(q, headPosition, p);
        const Vec2 footprint = HorizontalFootprint(r, w, h);
        q.x = ClampInside(q.x, b.min.x, b.max.x, footprint.x + SideMargin);
        q.z = ClampInside(q.z, b.min.z, b.max.z, footprint.y + SideMargin);
        // The first term is the tilted panel's vertical half height, so its lower edge, not its
        // centre, clears the displayed table top by `HeightAboveTable`.
        q.y = h * std::abs((r * Math::Up).y) +
              VRTabletopPresentation::ToDisplay(scene, {q.x, b.max.y, q.z}).y + HeightAboveTable;
    }
    GetTransform().SetPositionAndRotation(q, r);
    return true;
}

}  // namespace qz::vr
