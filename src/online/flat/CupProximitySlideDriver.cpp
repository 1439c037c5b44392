/*
 * Moves each cup between its home and a docked position by a blend value that is 1 when docked and
 * 0 at home. Initialize measures the table, builds the entries and docks the cups. Each late step
 * then turns the cursors into probes and passes them to Tick, which decides per cup where it
 * belongs, eases the blend that way and writes the positions through Apply. A meat-eaten event
 * changes the same entry state directly. Positions are computed from the home values recorded in
 * CreateEntry, so those have to be read before a cup is first moved.
 */
#include "online/flat/CupProximitySlideDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/cursor/NetProjection.h"
#include "match/table/EatAreaCollider.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/FreeMultiStage.h"

namespace qz {

using namespace engine;

namespace {

Object* FirstChild(Object& parent, const std::function<bool(Object&)>& test) {
    for (size_t i = 0; i < parent.ChildCount(); ++i)
        if (test(parent.Child(i))) return &parent.Child(i);
    return nullptr;
}

}  // namespace

void CupProximitySlideDriver::Initialize(float height, int ownSeat) {
    tableHeight = height;
    ownSeatIndex = ownSeat;
    FreeMultiStage* stage = FreeMultiStage::ForScene(GetObject().GetScene());
    const Vec3 stageOrigin = stage ? stage->GetTransform().Position() : Vec3(0.0f);

    // These fallback edges stay in force when any step of the lookup below finds nothing.
    tableEdgeMinZ = -fallbackTableEdgeZ;
    tableEdgeMaxZ = fallbackTableEdgeZ;
    if (Object* pan = World::FindWithTag("pan_area"))
        if (Transform* parent = pan->GetTransform().Parent())
            if (Object* table = parent->GetObject().FindDeep("Table.001"))
                if (Renderer* r = table->GetComponent<Renderer>()) {
                    const Bounds b = r->WorldBounds();
                    tableEdgeMinZ = b.Center().z - b.Extents().z;
                    tableEdgeMaxZ = b.Center().z + b.Extents().z;
                }

    std::vector<EatAreaCollider*> areas;
    for (EatAreaCollider* a : World::FindAll<EatAreaCollider>(true))
        if (a->id > 0) areas.push_back(a);
    for (EatAreaCollider* a : areas) {
        const bool active = a->GetObject().ActiveInHierarchy();
        // Areas may share an id. An inactive one is dropped only if another with its id is active;
        // if all of them are inactive, each gets an entry, and Tick docks whichever is switched on
        // later.
        const bool shadowed = !active && std::any_of(areas.begin(), areas.end(), [&](EatAreaCollider* o) {
            return o != a && o->id == a->id && o->GetObject().ActiveInHierarchy();
        });
        if (shadowed) continue;
        CupEntry entry;
        if (CreateEntry(*a, stageOrigin, entry)) entries.push_back(entry);
    }
    if (entries.empty()) return;
    if (!isSubscribed) {
        eatenHandler = Meat::Eaten().Subscribe(this, [this](Meat* meat, int id) { OnMeatEaten(meat, id); });
        isSubscribed = true;
    }
    for (CupEntry& e : entries) {
        // Recording the current state here keeps the first Tick from taking it for a change and
        // resetting the entry.
        e.wasActive = e.root && e.root->GetObject().ActiveInHierarchy();
        Apply(e);
    }
}

// Fills the entry from the cup's present, undocked position and works out how far it may dock. It
// returns false only when the area has no parent to act as the cup.
bool CupProximitySlideDriver::CreateEntry(EatAreaCollider& area, Vec3 stageOrigin, CupEntry& entry) const {
    Transform* cup = area.GetTransform().Parent();
    if (!cup) {
        Log::Warning("[CupProximitySlideDriver] EatArea(id={})に親のCupルートがありません", area.id);
        return false;
    }
    entry.id = area.id;
    entry.root = cup;
    entry.eatArea = &area.GetTransform();
    // Area ids start at 1 and seats at 0, so id 3 belongs to seat 2 and looks for the tag
    // "eat_pos_f2" before falling back to the name.
    const int seat = area.id - 1;
    const std::string tag = "eat_pos_f" + std::to_string(seat);
    Object* eatPos = FirstChild(cup->GetObject(), [&](Object& o) { return o.Tag() == tag; });
    if (!eatPos) eatPos = FirstChild(cup->GetObject(), [](Object& o) { return o.Name() == "EatPos"; });
    if (eatPos) entry.eatPos = &eatPos->GetTransform();

    if (auto* mesh = cup->GetObject().GetComponent<MeshRenderer>(); mesh && mesh->mesh)
        entry.meshRadiusZ = mesh->mesh->LocalBounds().Extents().z * std::abs(cup->LossyScale().z);

    const float cupZ = cup->Position().z;
    // Docking runs along world z, away from the stage origin.
    const float direction = stageOrigin.z <= cupZ ? 1.0f : -1.0f;
    // The room left is measured from the cup's rim to the table edge. With the edge at 0.44, a
    // radius of 0.08 and the cup at 0.33, it is 0.03, which cuts a dock distance of 0.06 to 0.03.
    // A cup already past the edge gets 0 instead of being pulled inward.
    const float room = std::max(0.0f, direction > 0 ? tableEdgeMaxZ - entry.meshRadiusZ - cupZ
                                                    : cupZ - entry.meshRadiusZ - tableEdgeMinZ);
    const float distance = dockDistance < 0 ? 0.0f : std::min(dockDistance, room);
    float sideways = 0;
    if (alignDockToSeatX)
        if (FreeMultiStage* stage = FreeMultiStage::ForScene(GetObject().GetScene()))
            if (Transform* anchor = stage->GetSeatAnchor(seat))
                sideways =
                    std::clamp(anchor->Position().x - cup->Position().x, -maxSeatAlignX, maxSeatAlignX);
    if (auto* box = area.GetObject().GetComponent<BoxCollider>()) {
        const Vec3 scale = area.GetTransform().LossyScale();
        // The probe centre is kept in world space, which stays valid because Apply holds the eat
        // area still while the cup moves.
        entry.probeCenter = area.GetTransform().TransformPoint(box->center);
        entry.halfX = std::abs(box->size.x * scale.x) / 2;
        entry.halfZ = std::abs(box->size.z * scale.z) / 2;
    } else {
        entry.probeCenter = area.GetTransform().Position();
    }

    // The eat area stays where it is while the cup docks, so a docked cup stays over that area whole
    // (its dish and rim as drawn): a piece let go anywhere over the cup where it shows is eaten, and a
    // pointer over it is near enough to call it home. A carried piece hangs back toward the camera from
    // the point under the pointer, so the area as a pointer reaches it lies that much the other way.
    const Vec3 home = cup->Position();
    Vec2 drawn(0.0f);  // how far the cup's drawing reaches from its centre, across and in depth
    for (Renderer* r : cup->GetObject().GetComponentsInChildren<Renderer>(true)) {
        const Bounds b = r->WorldBounds();
        drawn.x = std::max(drawn.x, std::abs(b.Center().x - home.x) + b.Extents().x);
        drawn.y = std::max(drawn.y, std::abs(b.Center().z - home.z) + b.Extents().z);
    }
    Vec3 reached = entry.probeCenter;
    if (Camera* view = Camera::Main()) {
        const Vec3 toCup = home - view->GetTransform().Position();
        if (glm::dot(toCup, toCup) > 1e-8f) reached += Math::Normalized(toCup) * Meat::DRAG_Y;
    }
    // Limits one axis of the offset. With the cup and area both at 0.30, an offset of 0.06 and a
    // reach of 0.04, the cup may go to 0.34, so 0.04 is kept. With the area at 0.25 and a reach of
    // 0.02 the clamp gives -0.03, which is against the offset, so the result is 0.
    const auto keepOver = [](float offset, float cupAt, float areaAt, float reach) {
        reach = std::max(reach, 0.0f);
        const float kept = std::clamp(cupAt + offset, areaAt - reach, areaAt + reach) - cupAt;
        // Never further than asked, nor the other way (a cup drawn beyond its area stays at home).
        return kept * offset > 0 ? std::clamp(kept, -std::abs(offset), std::abs(offset)) : 0.0f;
    };
    const Vec3 world(keepOver(sideways, home.x, reached.x, entry.halfX - drawn.x), 0.0f,
                     keepOver(direction * distance, home.z, reached.z, entry.halfZ - drawn.y));
    Transform* parent = cup->Parent();
    // The offset is added to a local position later, so the parent's rotation and scale are taken
    // out of it here.
    entry.dockLocal = parent ? parent->InverseTransformDirection(world) / parent->LossyScale() : world;
    entry.rootHomeLocal = cup->LocalPosition();
    entry.eatAreaHomeLocal = area.GetTransform().LocalPosition();
    entry.eatPosHomeLocal = entry.eatPos ? entry.eatPos->LocalPosition() : Vec3(0.0f);
    entry.slideT = 1;
    return true;
}

// Places the cup from its home position and the blend, so calling it again with the same blend
// changes nothing and no error builds up.
void CupProximitySlideDriver::Apply(CupEntry& e) const {
    if (!e.root) return;
    const Vec3 offset = e.dockLocal * e.slideT;
    e.root->SetLocalPosition(e.rootHomeLocal + offset);
    // The same offset in the cup's own frame, taken back from what it carries.
    Vec3 own = Math::Inverse(e.root->LocalRotation()) * offset;
    const Vec3 s = e.root->LocalScale();
    // Children sit in the cup's scaled space: at scale 2, an offset of 0.06 needs only 0.03 taken
    // back. An axis scaled to almost nothing gives 0 to avoid dividing by it.
    for (int i = 0; i < 3; ++i) own[i] = std::abs(s[i]) < 1e-6f ? 0.0f : own[i] / s[i];
    if (e.eatArea) e.eatArea->SetLocalPosition(e.eatAreaHomeLocal - own);
    if (e.eatPos) e.eatPos->SetLocalPosition(e.eatPosHomeLocal - own);
}

void CupProximitySlideDriver::RestoreHome(CupEntry& e) const {
    if (e.root) e.root->SetLocalPosition(e.rootHomeLocal);
    if (e.eatArea) e.eatArea->SetLocalPosition(e.eatAreaHomeLocal);
    if (e.eatPos) e.eatPos->SetLocalPosition(e.eatPosHomeLocal);
}

// Says whether the cup should be home now. A forced period is checked first, then the probes, then
// the linger time.
bool CupProximitySlideDriver::UpdateDesire(CupEntry& e, const std::vector<Probe>& list, double now) const {
    if (now < e.forceOutUntil) {
        // Refreshing the time here makes the linger start when the forced period ends, not when
        // the piece was eaten.
        e.lastNearTime = now;
        return true;
    }
    // A cup that is out uses the wider margins, so a pointer at the border doesn't make it
    // flicker. With halfX at 0.1, it comes out within 0.18 and stays out up to 0.26.
    const float mx = e.isOut ? exitMarginX : enterMarginX;
    const float mz = e.isOut ? exitMarginZ : enterMarginZ;
    const bool ownCup = e.id == ownSeatIndex + 1;
    for (const Probe& p : list) {
        // An empty-handed pointer counts only if it is local and the cup is its own seat's. An own
        // seat of -1 gives id 0, which no entry has.
        if (!p.IsHoldingMeat && !(p.IsLocal && ownCup)) continue;
        if (std::abs(p.Position.x - e.probeCenter.x) <= e.halfX + mx &&
            std::abs(p.Position.z - e.probeCenter.z) <= e.halfZ + mz) {
            e.lastNearTime = now;
            return true;
        }
    }
    return e.isOut && now - e.lastNearTime <= lingerSeconds;
}

void CupProximitySlideDriver::Tick(const std::vector<Probe>& list, double now, float dt) {
    for (CupEntry& e : entries) {
        if (!e.root) continue;
        const bool active = e.root->GetObject().ActiveInHierarchy();
        // Switching a cup on or off discards its motion state. One switched off is put back home,
        // and one switched on starts docked without easing.
        if (active != e.wasActive) {
            e.wasActive = active;
            e.slideT = 1;
            e.slideVel = 0;
            e.isOut = false;
            e.forceOutUntil = -std::numeric_limits<double>::infinity();
            if (!active) {
                RestoreHome(e);
                continue;
            }
            Apply(e);
        }
        if (!active) continue;
        e.isOut = UpdateDesire(e, list, now);
        const float target = e.isOut ? 0.0f : 1.0f;
        if (e.slideT != target) {
            e.slideT =
                Math::SmoothDamp(e.slideT, target, e.slideVel, e.isOut ? slideOutSmooth : slideInSmooth, dt,
                                 std::numeric_limits<float>::infinity());
            // Smoothing only creeps towards its target, so the last 0.002 is snapped to let the
            // blend equal it and the easing stop.
            if (std::abs(e.slideT - target) <= 0.002f) {
                e.slideT = target;
                e.slideVel = 0;
            }
        }
        Apply(e);
    }
}

void CupProximitySlideDriver::OnLateStep() {
    if (entries.empty()) return;
    const double real = Time::RealSinceStart();
    // The scene is searched for cursors only every half second of real time, so a new cursor may
    // take that long to count. Those destroyed in between are skipped through their references.
    if (real >= nextCursorRefreshTime) {
        nextCursorRefreshTime = real + 0.5;
        cursors.clear();
        static thread_local ReusedList<Cursor*> lists;
        auto found = lists.Take();
        World::FindAll(*found);
        for (Cursor* c : *found) cursors.emplace_back(c);
    }
    probes.clear();
    const bool canProject = NetProjection::HasOverride() || Camera::Main();
    for (const auto& ref : cursors) {
        Cursor* c = ref.Get();
        if (!c) continue;
        const bool local = AvatarCursors::IsOwnedHere(*c);
        if (canProject) {
            const Vec3 screen = Cursor::NormalizedToScreenPosition(c->DisplayedNormalizedPosition());
            const Ray ray = NetProjection::ScreenPointToRay({screen.x, screen.y, 0.0f});
            // A ray nearly level with the table would divide by almost zero, and a negative t
            // would lie behind the view.
            if (std::abs(ray.direction.y) > 1e-6f) {
                const float t = (tableHeight - ray.origin.y) / ray.direction.y;
                if (t > 0) probes.push_back({ray.At(t), c->IsHoldingMeat(), local});
            }
        }
        // A held piece adds a probe of its own, since it can be away from the pointer's point on
        // the table. This one needs no camera.
        if (Meat* held = c->HoldMeatObject())
            probes.push_back({held->GetTransform().Position(), true, local});
    }
    Tick(probes, Time::SinceStart(), Time::DeltaTime());
}

void CupProximitySlideDriver::OnMeatEaten(Meat*, int eatPosId) {
    if (eatPosId <= 0) return;
    // This is the clock that OnLateStep passes to Tick, which matters because the two times are
    // compared there.
    const double now = Time::SinceStart();
    for (CupEntry& e : entries) {
        if (e.id != eatPosId) continue;
        e.isOut = true;
        e.forceOutUntil = std::max(e.forceOutUntil, now + 0.95);
        e.lastNearTime = now;
        // A cup more than half docked jumps home at once, while one at 0.3, say, is left to ease
        // the rest of the way in Tick.
        if (e.slideT > 0.5f) {
            e.slideT = 0;
            e.slideVel = 0;
            Apply(e);
        }
    }
}

void CupProximitySlideDriver::OnDestroyed() {
    if (isSubscribed) Meat::Eaten().Unsubscribe(eatenHandler);
    // Cups can outlive this component, so they are left at their home positions.
    for (CupEntry& e : entries) RestoreHome(e);
}

}  // namespace qz
