/*
 * Keeps a list of the enabled bins and answers, from plain geometry, whether a released or flying
 * piece enters one of them. The static searches walk that list and hand back the first bin that
 * matches. Consume then animates a piece into the mouth, with a guard component on the piece
 * marking it as taken. The guard finishes the piece when the shrink ends, when starting the
 * effects throws, or when its deadline passes.
 */
#include "vr/table/VRTrashCan.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz::vr {

using namespace engine;

namespace {

float HorizontalDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// The list holds raw pointers, so enabling adds a bin once and disabling must take it out again.
void VRTrashCan::OnEnabled() {
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
}

void VRTrashCan::OnDisabled() {
    std::erase(active, this);
}

Vec3 VRTrashCan::RimCenter() const {
    return GetTransform().Position() + Vec3(0.0f, RimHeight, 0.0f);
}

// With the base at y = 0 the rim is at 0.58, so a release counts from y = 0.53 to 1.03 and within
// 0.19 m of the axis. When bins overlap, the one enabled first wins.
bool VRTrashCan::TryFindDropAbove(Vec3 position, VRTrashCan*& can) {
    can = nullptr;
    for (VRTrashCan* candidate : active) {
        if (candidate->GetObject().IsBeingDestroyed()) continue;
        const Vec3 rim = candidate->RimCenter();
        const float dy = position.y - rim.y;
        if (HorizontalDistance(position, rim) <= CaptureRadius && dy >= -DropBelowRim && dy <= DropAboveRim) {
            can = candidate;
            return true;
        }
    }
    return false;
}

bool VRTrashCan::TryCapture(Vec3 from, Vec3 to, VRTrashCan*& can) {
    can = nullptr;
    for (VRTrashCan* candidate : active) {
        if (candidate->GetObject().IsBeingDestroyed()) continue;
        // Takes the base position, not RimCenter(), because SolveCapture adds the rim height
        // itself.
        if (SolveCapture(from, to, candidate->GetTransform().Position(), RimHeight, CaptureRadius,
                         CaptureDepth)) {
            can = candidate;
            return true;
        }
    }
    return false;
}

// Tests the step as a segment, so a fast piece that jumps past the mouth in one frame is still
// caught. With the rim at 0.58, a step from y = 0.78 to 0.38 gives t = 0.5; if x runs from 0.1 to
// 0.3 off the axis, it crosses at 0.2, outside the 0.19 radius, and misses.
bool VRTrashCan::SolveCapture(Vec3 from, Vec3 to, Vec3 baseCenter, float rimHeight, float radius,
                              float depth) {
    const float rim = baseCenter.y + rimHeight;
    if (from.y >= rim && to.y < rim) {
        const float t = std::clamp((from.y - rim) / std::max(from.y - to.y, 1e-6f), 0.0f, 1.0f);
        const Vec3 crossing = from + (to - from) * t;
        if (HorizontalDistance(crossing, baseCenter) <= radius) return true;
    } else if (to.y >= rim) {
        // A step ending at or above the rim has not entered, even directly over the mouth.
        return false;
    }
    // Catches a step that is already below the rim: both ends must lie within the radius and above
    // the depth limit, so a piece coming in through the side wall does not count.
    const float floor = rim - depth;
    return from.y >= floor && to.y >= floor && HorizontalDistance(from, baseCenter) <= radius &&
           HorizontalDistance(to, baseCenter) <= radius;
}

VRTrashCan* VRTrashCan::FromCollider(const Collider* collider) {
    if (!collider) return nullptr;
    return collider->GetObject().GetComponentInParent<VRTrashCan>(true);
}

// A cast radius of 0.05 reaches 0.28 m from the axis. Height has a lower limit, 0.36 m above the
// base, but no upper one.
bool VRTrashCan::IsNearMouth(Vec3 meatCenter, Vec3 baseCenter, float castRadius) {
    return HorizontalDistance(meatCenter, baseCenter) <= castRadius + CaptureRadius + MouthMargin &&
           meatCenter.y >= baseCenter.y + RimHeight - MouthBand;
}

Vec3 VRTrashCan::PushOutside(Vec3 meatCenter, Vec3 baseCenter, float castRadius) {
    Vec3 d{meatCenter.x - baseCenter.x, 0.0f, meatCenter.z - baseCenter.z};
    // A piece right on the axis has no direction to normalize, so it is pushed towards +x.
    d = glm::dot(d, d) < 1e-6f ? Math::Right : glm::normalize(d);
    const float reach = castRadius + CaptureRadius + 0.02f;
    return {baseCenter.x + d.x * reach, meatCenter.y, baseCenter.z + d.z * reach};
}

Vec3 VRTrashCan::SolvePlacement(const Bounds& tabletopBounds, float floorY, float gapFromTableEdge,
                                float forwardOffset) {
    const Vec3 c = tabletopBounds.Center(), e = tabletopBounds.Extents();
    // A table centred on x = 0 with a half-width of 0.5 and a gap of 0.45 puts the bin at x =
    // 0.95.
    return {c.x + e.x + gapFromTableEdge, floorY, c.z + forwardOffset};
}

VRTrashCan* VRTrashCan::PlaceBesideTable(const Template& bin, const Bounds& tabletopBounds, float floorY,
                                         float gapFromTableEdge, float forwardOffset) {
    Vec3 at = SolvePlacement(tabletopBounds, floorY, gapFromTableEdge, forwardOffset);
    // Starting 1 m above `floorY` and reaching 3 m, the ray finds a floor up to 1 m higher or 2 m
    // lower than expected.
    const Ray down(at + Vec3(0.0f, 1.0f, 0.0f), -Math::Up);
    // Only a floor counts: a wall or a shelf edge met on the way down leaves the can at `floorY`.
    if (auto floor = Physics::Raycast(down, 3.0f, Physics::LayerBit(TableLayers::Room), TriggerQuery::Ignore);
        floor && floor->normal.y > 0.5f)
        at.y = floor->point.y;
    Object& made = bin.Instantiate();
    made.SetName("VRTrashCan");
    made.GetTransform().SetPosition(at);
    return made.GetComponent<VRTrashCan>();
}

void VRTrashCan::Consume(Meat* meat, const MeatThrowSettings* settings) {
    // An existing guard means disposal has begun, so a second call for the same piece does
    // nothing.
    if (!meat || meat->GetObject().IsBeingDestroyed() || meat->GetComponent<ConsumeGuard>()) return;
    auto& guard = meat->GetObject().AddComponent<ConsumeGuard>();
    // The deadline is the longer tween plus the grace: 0.22 + 0.5 = 0.72 s.
    guard.Begin(meat, std::max(ConsumeMoveDuration, ConsumeShrinkDuration) + ConsumeGrace);
    if (auto* flight = meat->GetComponent<MeatThrowController>()) flight->Detach("trash can");
    Object& object = meat->GetObject();
    // Must come before the new tweens start, or it would cancel those too.
    Tween::Cancel(object);
    // The callback holds a Ref because the guard lives on the piece and may be gone when the tween
    // ends.
    Ref<ConsumeGuard> keep(guard);
    try {
        if (settings && settings->playHitSE)
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlaySE(settings->hitSE, settings->hitSEPitch * 0.8f, 0, false);
        Transform& piece = meat->GetTransform();
        Tween::Move(piece, RimCenter() + Vec3(0.0f, -SinkDepth, 0.0f), ConsumeMoveDuration, Ease::InQuad);
        // Completion hangs on the shrink because it outlasts the move, 0.22 s against 0.18 s.
        Tween::Scale(piece, Vec3(0.0f), ConsumeShrinkDuration, Ease::InBack).OnComplete([keep] {
            if (ConsumeGuard* g = keep.Get()) g->Finish();
        });
    } catch (const std::exception& error) {
        Log::Error("[VRTrashCan] {}", error.what());
        // Without the tweens no callback would come, so the piece is finished at once instead of
        // waiting for the deadline.
        guard.Finish();
    }
}

void VRTrashCan::ConsumeGuard::Begin(Meat* target, float timeout) {
    meat = Ref<Meat>(target);
    deadline = Time::UnscaledSinceStart() + timeout;
}

void VRTrashCan::ConsumeGuard::Finish() {
    if (finished) return;
    // Set before Done(), so a call that comes back here during it returns at once.
    finished = true;
    if (Meat* piece = meat.Get(); piece && !piece->GetObject().IsBeingDestroyed()) piece->Done();
}

void VRTrashCan::ConsumeGuard::OnStep() {
    if (finished || Time::UnscaledSinceStart() < deadline) return;
    Log::Warning("[VRTrashCan] 吸い込みの演出が完了しなかったので片付けます");
    // Stops tweens still running on the piece before it is finished.
    if (Meat* piece = meat.Get()) Tween::Cancel(piece->GetObject());
    Finish();
}

}  // namespace qz::vr
