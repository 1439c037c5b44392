/*
 * Each step first drops lowering tweens whose piece is gone or has started moving, then, when
 * unpaused and due, runs a scan. The scan refreshes the layout and the set of managed pieces,
 * which Classify reads, and adds up in `suspects` how long each piece has kept the same reason.
 * Past the limit a floating piece is lowered by a tween, while the other reasons end it with Done.
 * The maps are keyed by raw address and hold a Ref beside it, so an entry of a dead piece isn't
 * mistaken for a new one at the same address.
 */
#include "vr/table/VRMeatOrphanWatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/meat/Meat.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::vr {

using namespace engine;

namespace {

const char* ReasonName(VRMeatOrphanWatch::Reason reason) {
    switch (reason) {
        case VRMeatOrphanWatch::Reason::Orphan: return "Orphan";
        case VRMeatOrphanWatch::Reason::Stuck: return "Stuck";
        case VRMeatOrphanWatch::Reason::Floating: return "Floating";
    }
    return "?";
}

std::string Show(Vec3 v) {
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z);
}

bool IsMoveStart(const Meat& meat) {
    return meat.MoveStateValue() == static_cast<int>(MoveState::MoveStart);
}

}  // namespace

VRMeatOrphanWatch& VRMeatOrphanWatch::Attach(Object& host) {
    return host.GetOrAddComponent<VRMeatOrphanWatch>();
}

float VRMeatOrphanWatch::Limit(Reason reason) {
    return reason == Reason::Stuck    ? StuckSeconds
           : reason == Reason::Orphan ? OrphanSeconds
                                      : FloatingSeconds;
}

// Being held, thrown or consumed outranks everything else. A piece that is both marked as moving
// and uncontrollable counts as Orphan, so the shorter limit applies. Floating never comes from
// here, as it needs the surface probe in Classify.
std::optional<VRMeatOrphanWatch::Reason> VRMeatOrphanWatch::Solve(bool moveStart, bool held, bool thrown,
                                                                  bool consuming, bool controllable,
                                                                  bool tweening) {
    if (held || thrown || consuming) return std::nullopt;
    if (moveStart) return Reason::Orphan;
    if (!controllable && !tweening) return Reason::Stuck;
    return std::nullopt;
}

// The lower bound is included and the upper one is not: a gap of 0.03 floats, 0.01 rests, 0.5 is
// left alone.
bool VRMeatOrphanWatch::IsFloating(float bottomY, float surfaceY) {
    const float gap = bottomY - surfaceY;
    return gap >= FloatingGap && gap < FloatingGapMax;
}

// Depends on `managed` and `layout` as the current scan set them. The flags are judged first, and
// the surface probe runs only for a piece that passes them all.
std::optional<VRMeatOrphanWatch::Reason> VRMeatOrphanWatch::Classify(Meat* meat) {
    if (!meat || !meat->IsActiveAndEnabled() || managed.contains(meat)) return std::nullopt;
    const auto* adapter = meat->GetComponent<MeatVRGrabAdapter>();
    const bool held = adapter && adapter->IsHeld();
    const bool thrown = MeatThrowController::IsThrown(meat);
    const bool consuming = meat->GetComponent<VRTrashCan::ConsumeGuard>() != nullptr;
    const bool moveStart = IsMoveStart(*meat);
    const bool controllable = meat->IsControllable();
    const bool tweening = Tween::IsTweening(meat->GetObject());
    if (auto reason = Solve(moveStart, held, thrown, consuming, controllable, tweening)) return reason;
    // An empty answer from Solve can also mean held, thrown or tweening, so those flags are tested
    // again before the piece may count as floating. A piece already settled once is not considered
    // again.
    if (held || moveStart || thrown || consuming || tweening || !controllable || meat->IsOnPan() ||
        IsSettled(meat) || !layout)
        return std::nullopt;
    Vec3 target;
    return TryFindFloatingDrop(meat, target) ? std::optional(Reason::Floating) : std::nullopt;
}

bool VRMeatOrphanWatch::IsSettled(const Meat* meat) const {
    const auto it = settled.find(meat);
    return it != settled.end() && it->second.Get() == meat;
}

bool VRMeatOrphanWatch::TryFindFloatingDrop(Meat* meat, Vec3& target) const {
    const VRShichirinLayout* here = layout.Get();
    if (!here || !meat || meat->IsNetworkSpawned()) return false;
    const Vec3 p = meat->GetTransform().Position();
    Vec3 support;
    // The probe starts slightly above the pivot, so a surface level with the pivot can still be
    // found.
    if (!here->TrySupportDirectlyBelow(p + Vec3(0.0f, FloatingProbeLift, 0.0f), support)) return false;
    // The bottom is the lowest of the pivot and the enabled renderers' bounds, since the mesh may
    // hang below the pivot.
    float bottom = p.y;
    for (Renderer* renderer : meat->GetObject().GetComponentsInChildren<Renderer>())
        if (renderer->Enabled()) bottom = std::min(bottom, renderer->WorldBounds().min.y);
    if (!IsFloating(bottom, support.y)) return false;
    // Moves the pivot by the gap, so the bottom meets the surface: pivot 1.10, bottom 1.08 and
    // support 1.00 give a target height of 1.02.
    target = {p.x, p.y - (bottom - support.y), p.z};
    return true;
}

void VRMeatOrphanWatch::SettleFloating(Meat* meat) {
    Vec3 target;
    if (!TryFindFloatingDrop(meat, target)) return;
    Transform& piece = meat->GetTransform();
    const Vec3 start = piece.Position();
    Log::Warning("[VRMeatOrphanWatch] 浮いて止まっている肉を見える面へ下ろします: {} pos={} -> {}",
                 meat->GetObject().Name(), Show(start), Show(target));
    // Free-fall time for the drop, which the quadratic ease matches: 0.08 m takes about 0.13 s.
    // The smallest gap of 0.03 m would take 0.078 s and is raised to 0.08.
    const float duration = std::clamp(std::sqrt(2 * (start.y - target.y) / 9.81f), 0.08f, 0.4f);
    Ref<Meat> ref(*meat);
    const Meat* key = meat;
    try {
        const int id = Tween::Value(
                           meat->GetObject(), 0.0f, 1.0f, duration,
                           [ref, start, target](float t) {
                               // The piece may be destroyed or grabbed between two tween updates;
                               // without this test the tween would pull it out of the hand.
                               Meat* m = ref.Get();
                               if (!m || IsMoveStart(*m)) return;
                               m->GetTransform().SetPosition(start + (target - start) * t);
                           },
                           Ease::InQuad)
                           .OnComplete([self = Ref<VRMeatOrphanWatch>(*this), key] {
                               // `key` only finds the map entry and is never dereferenced, as the
                               // piece may be gone by now.
                               if (VRMeatOrphanWatch* watch = self.Get()) watch->settling.erase(key);
                           });
        settling[key] = {ref, id};
    } catch (const std::exception&) {
        // If the tween can't be started, the piece is put on the surface at once.
        piece.SetPosition(target);
    }
}

// Runs on every step, even while paused, because a grab can come between two scans.
void VRMeatOrphanWatch::StopSettlingGrabbed() {
    for (auto it = settling.begin(); it != settling.end();) {
        Meat* meat = it->second.first.Get();
        if (!meat || IsMoveStart(*meat)) {
            Tween::Cancel(TweenId{it->second.second});
            it = settling.erase(it);
        } else {
            ++it;
        }
    }
}

// Rebuilt on every scan, so once a puck is finished its piece is subject to the checks again.
void VRMeatOrphanWatch::CollectManaged() {
    // A piece riding a pachinko puck stays hidden and untouched until its puck is done with it.
    managed.clear();
    for (const VRPachinkoBoard* board : VRPachinkoBoard::Boards())
        for (const auto& puck : board->Pucks())
            if (puck && !puck->Finished)
                if (const Meat* meat = puck->meat.Get()) managed.insert(meat);
}

void VRMeatOrphanWatch::OnStep() {
    StopSettlingGrabbed();
    if (GameDeltaTime::IsPause) return;
    const double now = Time::UnscaledSinceStart();
    if (now < nextScan) return;
    // Counted from now rather than from the missed time, so a long pause is followed by one scan,
    // not a burst.
    nextScan = now + ScanInterval;
    Scan();
}

void VRMeatOrphanWatch::Scan() {
    layout = Ref<VRShichirinLayout>(VRShichirinLayout::ForScene(GetObject().GetScene()));
    CollectManaged();
    buffer = World::FindAll<Meat>();
    for (Meat* meat : buffer) {
        if (meat->GetObject().IsBeingDestroyed()) continue;
        const auto reason = Classify(meat);
        if (!reason) {
            suspects.erase(meat);
            continue;
        }
        auto it = suspects.find(meat);
        // Time adds up only while the reason stays the same; another reason starts over at one
        // interval. The first sighting already counts 0.25 s, so an Orphan reaches 2 s on its
        // eighth scan in a row.
        if (it != suspects.end() && it->second.first.Get() == meat && it->second.second.reason == *reason)
            it->second.second.seconds += ScanInterval;
        else
            suspects[meat] = {Ref<Meat>(*meat), {*reason, ScanInterval}};
        if (suspects[meat].second.seconds < Limit(*reason)) continue;
        suspects.erase(meat);
        if (*reason == Reason::Floating) {
            // Recorded before the drop and whether or not one is found, so each piece gets a
            // single lowering attempt in its life.
            settled[meat] = Ref<Meat>(*meat);
            SettleFloating(meat);
            continue;
        }
        Transform& piece = meat->GetTransform();
        Log::Warning(
            "[VRMeatOrphanWatch] 管理されていない肉を片付けます({}): {} pos={} move={} control={} scale={}",
            ReasonName(*reason), meat->GetObject().Name(), Show(piece.Position()), meat->MoveStateValue(),
            meat->IsControllable(), Show(piece.LocalScale()));
        // An Orphan may still be tweening, so its tweens are stopped before it is finished.
        Tween::Cancel(meat->GetObject());
        meat->Done();
    }
    // Entries of destroyed pieces are dropped here; `settling` is cleaned in StopSettlingGrabbed.
    std::erase_if(settled, [](const auto& entry) { return !entry.second.Get(); });
    std::erase_if(suspects, [](const auto& entry) { return !entry.second.first.Get(); });
}

}  // namespace qz::vr
