/*
 * TrySnapToPan finds the pan's capsule, measures the pan and the piece's reach along the line
 * between them, and lets SolveSnap work out the new spot from plain numbers. Distances are
 * horizontal and the piece keeps its height and rotation. The pan is held in a static cache that
 * IsOverPan shares through ResolvePan.
 */
#include "vr/table/VRPanPlacementAssist.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/meat/Meat.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::vr {

using namespace engine;

namespace {

float HorizontalLength(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

// True only if the piece was moved; a piece already far enough inside, or beyond the margin, gives
// false and stays put.
bool VRPanPlacementAssist::TrySnapToPan(Meat* meat, float margin) {
    if (!meat || margin <= 0) return false;
    CapsuleCollider* pan = ResolvePan();
    if (!pan) return false;
    Transform& piece = meat->GetTransform();
    const Vec3 p = piece.Position();
    // Where the scene has a layout, a piece more than 0.03 m under the cooking height is not
    // lifted or pulled, however near it is sideways.
    if (VRShichirinLayout::ForScene(meat->GetObject().GetScene()) &&
        p.y < VRShichirinLayout::CookingY - BelowGrateTolerance)
        return false;
    const Vec3 c = pan->WorldBounds().Center();
    const float r = GetWorldRadius(*pan);
    const float hole = r * TableHoleRadiusRatio;
    const float extent = GetRadialExtent(*meat, p.x - c.x, p.z - c.z);
    const auto target = SolveSnap(p, c, r, hole, extent, margin);
    if (!target) return false;
    piece.SetPosition(*target);
    return true;
}

// The centre may lie no farther out than `inner`, the tighter of the pan limit and the hole limit.
// With pan 0.13, hole 0.175 and piece 0.05 these are 0.126 and 0.115, so a piece at 0.15 with
// margin 0.05 is pulled to 0.115. One at 0.12 is pulled too, though its centre is over the pan. If
// the piece is too big for the hole, `inner` is 0 and it goes to the centre.
std::optional<Vec3> VRPanPlacementAssist::SolveSnap(Vec3 meatPosition, Vec3 panCenter, float panRadius,
                                                    float containmentRadius, float meatRadius, float margin) {
    const Vec3 d{meatPosition.x - panCenter.x, 0.0f, meatPosition.z - panCenter.z};
    const float distance = HorizontalLength(d);
    const float inner = std::min(std::max(panRadius - PanInsideMargin, 0.0f),
                                 std::max(containmentRadius - meatRadius - EdgeClearance, 0.0f));
    if (distance <= inner || distance > panRadius + margin || distance <= std::numeric_limits<float>::min())
        return std::nullopt;
    const float k = inner / distance;
    return Vec3(panCenter.x + d.x * k, meatPosition.y, panCenter.z + d.z * k);
}

// The rim itself counts as over the pan, and a negative margin is treated as zero.
bool VRPanPlacementAssist::IsOverPan(Vec3 point, float margin) {
    CapsuleCollider* pan = ResolvePan();
    if (!pan) return false;
    return HorizontalLength(point - pan->WorldBounds().Center()) <=
           GetWorldRadius(*pan) + std::max(margin, 0.0f);
}

// Takes the larger sideways scale and ignores the vertical one: radius 0.1 under scale (2, 5, 1)
// gives 0.2.
float VRPanPlacementAssist::GetWorldRadius(const CapsuleCollider& capsule) {
    const Vec3 s = capsule.GetTransform().LossyScale();
    return capsule.radius * std::max(std::abs(s.x), std::abs(s.z));
}

// Projects the piece's turned box onto the radial direction. Half sizes 0.05 and 0.02 lying flat
// at 45 degrees reach about 0.049.
float VRPanPlacementAssist::GetRadialExtent(const Meat& meat, float radialX, float radialZ) {
    Vec3 e;
    if (!TryGetLocalExtents(meat, e)) return FallbackMeatRadius;
    // A piece exactly over the centre has no radial direction, so world z stands in and
    // normalising a zero vector is avoided.
    Vec3 u{0.0f, 0.0f, 1.0f};
    if (radialX * radialX + radialZ * radialZ > std::numeric_limits<float>::min())
        u = glm::normalize(Vec3(radialX, 0.0f, radialZ));
    const Transform& t = meat.GetTransform();
    const float extent = std::abs(glm::dot(t.Right(), u)) * e.x + std::abs(glm::dot(t.Up(), u)) * e.y +
                         std::abs(glm::dot(t.Forward(), u)) * e.z;
    return extent <= 0 ? FallbackMeatRadius : extent;
}

// A component with a near-zero denominator becomes 1, so a flattened root leaves that axis
// unscaled instead of infinite.
Vec3 VRPanPlacementAssist::DivideSafe(Vec3 numerator, Vec3 denominator) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = Math::Approximately(denominator[i], 0.0f) ? 1.0f : numerator[i] / denominator[i];
    return out;
}

// Merges the meshes in the root's local space, so the box doesn't grow as the piece turns. Without
// any mesh the collider's world bounds are used; false means there was neither.
bool VRPanPlacementAssist::TryGetLocalExtents(const Meat& meat, Vec3& extents) {
    extents = Vec3(0.0f);
    const Transform& root = meat.GetTransform();
    const Vec3 rootScale = root.LossyScale();
    bool any = false;
    Bounds box;
    for (MeshRenderer* renderer : meat.GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (!renderer->mesh) continue;
        const Bounds local = renderer->mesh->LocalBounds();
        const Transform& rt = renderer->GetTransform();
        const Vec3 center = root.InverseTransformPoint(rt.TransformPoint(local.Center()));
        const Vec3 half = local.Extents() * glm::abs(DivideSafe(rt.LossyScale(), rootScale));
        const Bounds part{center - half, center + half};
        if (!any)
            box = part;
        else
            box.Encapsulate(part);
        any = true;
    }
    if (any) {
        // Back to world size along the root's own axes, the ones GetRadialExtent projects.
        extents = box.Extents() * glm::abs(rootScale);
        return true;
    }
    if (const auto* collider = meat.GetComponent<Collider>()) {
        extents = collider->WorldBounds().Extents();
        return true;
    }
    return false;
}

CapsuleCollider* VRPanPlacementAssist::ResolvePan() {
    // Once the cached capsule is gone, the tag is looked up again.
    if (cachedPan) return cachedPan.Get();
    Object* pan = World::FindWithTag("pan_area");
    if (!pan) {
        WarnOnce("pan_area タグのオブジェクトが見つかりません。網への配置補助を無効にします。");
        return nullptr;
    }
    auto* capsule = pan->GetComponent<CapsuleCollider>();
    if (!capsule) {
        WarnOnce("pan_area(" + pan->Name() +
                 ")に CapsuleCollider がありません。網への配置補助を無効にします。");
        return nullptr;
    }
    cachedPan = Ref<CapsuleCollider>(capsule);
    // Finding a pan rearms the warning, so losing it later is logged once more.
    warnedMissingPan = false;
    return capsule;
}

void VRPanPlacementAssist::WarnOnce(const std::string& message) {
    if (warnedMissingPan) return;
    warnedMissingPan = true;
    Log::Warning("[VRPanPlacementAssist] {}", message);
}

}  // namespace qz::vr
