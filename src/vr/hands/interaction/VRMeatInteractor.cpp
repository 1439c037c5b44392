/*
 * Runs one hand's grab cycle each step: drop a lost hold, search for a target, update the cues,
 * then act on the edges of the grab button. The search stores a target and its collider, and a
 * press in the same step uses them, so searching must come before pressing. A hold starts in
 * GrabMeat and ends in Release, which offers the piece to the mouth, a guest, a throw and the bin,
 * in that order, before laying it down. The contact search is static and works in buffers shared
 * by all hands, so its results last only until the next search.
 */
#include "vr/hands/interaction/VRMeatInteractor.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "match/table/Dish.h"
#include "match/table/Veggy.h"
#include "match/vr/VRGrabContact.h"
#include "match/vr/VRTabletop.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/minigames/guests/VRBestFriendGuests.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRPanPlacementAssist.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::vr {

using namespace engine;

namespace {

float Now() {
    return static_cast<float>(Time::SinceStart());
}

// The physics queries are given no scene, so this test drops hits that belong to another one.
bool SameScene(const Collider& collider, const Scene* scene) {
    return collider.GetObject().GetScene() == scene;
}

}  // namespace

// Stays at 16 entries, so the dish and vegetable queries that fill it see at most 16 colliders.
// The vectors below start at the same size but grow when a piece search needs more.
std::array<Ref<Collider>, VRMeatInteractor::OverlapMax> VRMeatInteractor::overlapBuffer;
std::vector<Ref<Collider>> VRMeatInteractor::contactOverlapBuffer(OverlapMax);
std::vector<VRMeatInteractor::MeatHoverCandidate> VRMeatInteractor::candidateBuffer(OverlapMax);
std::vector<Ref<Collider>> VRMeatInteractor::candidateColliders(OverlapMax);
std::vector<int> VRMeatInteractor::candidateDebugIndices(OverlapMax);

// The side is settled first, because the velocity source is told on creation whether it serves the
// left hand.
void VRMeatInteractor::OnCreated() {
    if (!throwSettings) throwSettings = Ref<MeatThrowSettings>(MeatThrowSettings::FindOrDefault(this));
    hand = ControllerVelocitySource::IsLeftHand(&GetTransform()) ? xr::Hand::Left : xr::Hand::Right;
    EnsureVelocitySource();
}

// A hand set up in code gets its tool point after it was made, so the source may come later.
void VRMeatInteractor::EnsureVelocitySource() {
    // Once made, the source stays bound to this tool point; assigning another `attachPoint` later
    // does not rebuild it.
    if (!velocitySource && attachPoint)
        velocitySource =
            std::make_shared<ControllerVelocitySource>(attachPoint.Get(), hand == xr::Hand::Left);
}

void VRMeatInteractor::OnEnabled() {
    // The check keeps a hand from being listed twice. The list holds plain pointers, so OnDisabled
    // has to take the hand out again.
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
}

void VRMeatInteractor::OnDisabled() {
    std::erase(active, this);
}

void VRMeatInteractor::OnDestroyed() {
    // Disposed outright rather than just let go, because a grab passes the shared pointer to the
    // piece's adapter, which may still hold it.
    if (velocitySource) velocitySource->Dispose();
    velocitySource.reset();
}

// Repeats the lookup when the reference is empty, so use this rather than reading `throwSettings`
// directly.
MeatThrowSettings& VRMeatInteractor::Settings() {
    if (!throwSettings) throwSettings = Ref<MeatThrowSettings>(MeatThrowSettings::FindOrDefault(this));
    return *throwSettings;
}

// Either button keeps the hold, so changing from grip to trigger without a gap does not drop the
// piece.
bool VRMeatInteractor::IsGrabPressed() const {
    if (!xr::XrSystem::IsActive()) return false;
    const xr::HandState& state = xr::XrSystem::GetHand(hand);
    return state.gripButton.IsPressed() || state.triggerButton.IsPressed();
}

// The debug data goes too, so a reader of the entries sees nothing stale while the hand is full or
// works a panel.
void VRMeatInteractor::ClearHover() {
    hoverTarget = {};
    hoverCollider = {};
    isRayHover = false;
    rayDebug = {};
    debugEntries.clear();
}

// A ray once found is kept; until then each call searches the children again.
xr::XrRayInteractor* VRMeatInteractor::PointingRay() {
    if (!rayInteractor)
        if (auto* found = GetObject().GetComponentInChildren<xr::XrRayInteractor>(true))
            rayInteractor = Ref<xr::XrRayInteractor>(*found);
    return rayInteractor.Get();
}

void VRMeatInteractor::Pulse() {
    SendHaptic(hapticAmplitude, hapticDuration);
}

void VRMeatInteractor::SendHaptic(float amplitude, float duration) {
    if (haptics) xr::XrSystem::SendHaptic(hand, amplitude, duration);
}

// Clears only this hand's record. It does not end the adapter's grab, so Release calls EndGrab
// first when piece and adapter still exist.
void VRMeatInteractor::Forget() {
    heldMeat = {};
    heldAdapter = {};
    holding = false;
    heldInMouthZone = false;
    heldInGuestFeedZone = false;
}

void VRMeatInteractor::OnStep() {
    // A held piece that was finished elsewhere is no longer held.
    if (holding && !heldMeat) {
        // `holding` stays set when the reference turns empty, and that mismatch is how a lost
        // piece is noticed.
        Forget();
        wristFlip.End();
    }
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->CanInput()) {
        // Release finds input blocked as well, so the piece can only go into the bin or be laid
        // down, not eaten or thrown.
        if (IsHolding()) Release();
        ClearHover();
        // `prevGrab` keeps its value here, so a button held down right through the pause takes
        // nothing until it is pressed anew.
        return;
    }
    const bool pressed = IsGrabPressed();
    // A hand pointing at a panel works the panel, not the table.
    const xr::XrRayInteractor* ray = PointingRay();
    // A full hand is exempt, so a held piece can be carried across a panel and let go there.
    const bool uiPointing = !IsHolding() && ray && ray->IsOverUi();
    // Without a tool point there is nothing to touch with.
    if (IsHolding() || uiPointing || !attachPoint)
        ClearHover();
    else
        SearchHover();
    // Must run before Release, which reads the mouth zone flag set here.
    UpdateCues();
    if (!prevGrab && pressed && !uiPointing) {
        if (attachPoint) Press(hoverTarget.Get(), hoverCollider.Get());
    } else if (prevGrab && !pressed) {
        Release();
    }
    // Updated even when a panel swallowed the press, so sliding off the panel with the button
    // still down takes nothing.
    prevGrab = pressed;
}

// Goes from the most direct touch to the least: pieces and dishes, vegetables within `grabRadius`,
// buttons, and last the far ray. The first source to answer ends the search.
void VRMeatInteractor::SearchHover() {
    isRayHover = false;
    rayDebug = {};
    Transform& attach = *attachPoint;
    Collider* collider = nullptr;
    Component* target =
        FindContactTarget(attach.Position(), attach.Forward(), hoverTarget.Get(), GetObject().GetScene(),
                          collider, &debugEntries, grabRadius, hoverStickyMargin);
    if (!target) {
        const int count = Physics::OverlapSphere(attach.Position(), grabRadius, overlapBuffer, DishMask);
        // The first vegetable the query reports wins, whatever its distance within the sphere.
        for (int i = 0; i < count && !target; ++i) {
            Collider* found = overlapBuffer[static_cast<size_t>(i)].Get();
            if (auto* veggy = dynamic_cast<Veggy*>(VRTabletopProp::Resolve(found))) {
                target = veggy;
                collider = found;
            }
        }
    }
    if (!target) {
        target = VRHeatControlBox::FindHoverButton(&attach);
        if (!target) target = VRDartsCallButton::FindHoverButton(&attach);
        // Buttons are hovered without a collider; of the targets Press handles, only a dish needs
        // one.
        collider = nullptr;
    }
    if (!target) {
        target = FarRayTarget(collider);
        isRayHover = target != nullptr;
    }
    hoverTarget = Ref<Component>(target);
    hoverCollider = Ref<Collider>(target ? collider : nullptr);
}

// Out of the tool's reach the pointing ray finds vegetables only: meat and dishes must be touched.
Component* VRMeatInteractor::FarRayTarget(Collider*& hit) {
    hit = nullptr;
    const xr::XrRayInteractor* ray = PointingRay();
    if (!ray) return nullptr;
    Ray pointing = ray->CurrentRay();
    // A direction shorter than 0.0001 (squared, 1e-8) is no use for a cast, so the ray component's
    // own position and facing stand in.
    if (glm::dot(pointing.direction, pointing.direction) < 1e-8f)
        pointing = {ray->GetTransform().Position(), ray->GetTransform().Forward()};
    const float length = rayGrabMaxDistance > 0 ? rayGrabMaxDistance : ray->maxDistance;
    rayDebug = {true, pointing.origin, pointing.direction, length, -1};
    static std::array<RaycastHit, OverlapMax> hits;
    const int count =
        Physics::SphereCastAll(pointing, raySphereRadius, hits, length, DishMask, TriggerQuery::Include);
    // An insertion sort, cheap for at most 16 hits: distances 0.9, 0.4, 0.7 become 0.4, 0.9, 0.7
    // and then 0.4, 0.7, 0.9.
    for (int i = 1; i < count; ++i)  // nearest first; equal distances keep their order
        for (int j = i;
             j > 0 && hits[static_cast<size_t>(j)].distance < hits[static_cast<size_t>(j - 1)].distance; --j)
            std::swap(hits[static_cast<size_t>(j)], hits[static_cast<size_t>(j - 1)]);
    for (int i = 0; i < count; ++i) {
        Collider* collider = hits[static_cast<size_t>(i)].collider.Get();
        // Pieces and dishes are passed over rather than ending the search, so a vegetable behind
        // them can still be found.
        if (!collider || collider->GetComponentInParent<Meat>(true) ||
            collider->GetComponentInParent<Dish>(true))
            continue;
        if (auto* veggy = dynamic_cast<Veggy*>(VRTabletopProp::Resolve(collider))) {
            rayDebug.hitDistance = hits[static_cast<size_t>(i)].distance;
            hit = collider;
            return veggy;
        }
    }
    return nullptr;
}

// Looks at pieces first, then dishes. A piece within GrabSurfaceDistance ends the search at once;
// one further off on the grate is only a fallback that a close dish can displace. `hitCollider`
// goes with the returned target and is null when there is none.
Component* VRMeatInteractor::FindContactTarget(Vec3 point, Vec3 forward, Component* currentHover,
                                               const Scene* scene, Collider*& hitCollider,
                                               std::vector<MeatHoverDebugEntry>* debug, float searchRadius,
                                               float stickyMargin) {
    hitCollider = nullptr;
    if (debug) debug->clear();
    const VRGrabContact::Volume volume(point, forward);
    // The debug list is cleared by now, so this early return leaves it empty rather than showing
    // the last search.
    if (!volume.valid || !scene || !scene->IsLoaded()) return nullptr;

    // The nearest piece that may be taken, swept from the tool down to where the table logically is.
    const Vec3 center = volume.Center();
    const Vec3 logical = VRTabletopPresentation::ToLogical(scene, center);
    // The larger radius counts: with `grabRadius` at 0.09 the sweep uses 0.0975 plus padding, so a
    // search radius widens the sweep for pieces only once it exceeds 0.0975.
    const float radius = std::max(searchRadius, MeatSweepRadius) + VRGrabContact::BroadphasePadding;
    int count;
    // A full buffer may mean that hits were cut off, so the query is repeated at twice the size:
    // 16 hits in 16 entries grow it to 32. It stays grown for later searches.
    while ((count = Physics::OverlapCapsule(center, logical, radius, contactOverlapBuffer, MeatMask,
                                            TriggerQuery::Include)) >=
           static_cast<int>(contactOverlapBuffer.size()))
        contactOverlapBuffer.resize(contactOverlapBuffer.size() * 2);
    // There are never more candidates than hits, so matching the sizes keeps each slot below in
    // range.
    if (candidateBuffer.size() < contactOverlapBuffer.size()) {
        candidateBuffer.resize(contactOverlapBuffer.size());
        candidateColliders.resize(contactOverlapBuffer.size());
        candidateDebugIndices.resize(contactOverlapBuffer.size());
    }
    int candidates = 0;
    for (int i = 0; i < count; ++i) {
        Collider* collider = contactOverlapBuffer[static_cast<size_t>(i)].Get();
        if (!collider || !SameScene(*collider, scene)) continue;
        Meat* meat = collider->GetComponent<Meat>();
        const MeatHoverShape::Instance shape = MeatHoverShape::Resolve(meat, collider);
        const auto* adapter = collider->GetComponent<MeatVRGrabAdapter>();
        // A piece that has no adapter yet passes the held test. The null check comes first because
        // the later tests use the piece.
        const bool grabbable = meat && (!adapter || !adapter->IsHeld()) &&
                               !MeatThrowController::IsThrown(meat) &&
                               VRGrabContact::IsMeatAvailable(meat, collider);
        if (!grabbable) {
            if (debug)
                debug->push_back(
                    {shape, std::numeric_limits<float>::max(), Vec3(0.0f), MeatHoverDebugState::Excluded});
            continue;
        }
        float distance = 0;
        Vec3 closest(0.0f);
        const bool touches = volume.Touches(shape, distance, closest);
        // Beyond grabbing reach a piece counts only on the grate, where pieces lie close together.
        const bool counts = touches && (distance <= GrabSurfaceDistance || meat->IsOnPan());
        if (debug)
            debug->push_back({shape, distance, closest,
                              counts ? MeatHoverDebugState::InRange : MeatHoverDebugState::OutOfRange});
        if (!counts) continue;
        // Measured from the tool point, not the volume's centre, and left squared because it only
        // breaks ties.
        const Vec3 d = point - collider->GetTransform().Position();
        const size_t slot = static_cast<size_t>(candidates++);
        candidateBuffer[slot] = {distance, glm::dot(d, d), meat == currentHover};
        candidateColliders[slot] = Ref<Collider>(collider);
        // Remembers the entry just pushed, so that the winner can be marked once all pieces are
        // compared; -1 means no debug list.
        candidateDebugIndices[slot] = debug ? static_cast<int>(debug->size()) - 1 : -1;
    }
    int winner = -1;
    float winnerDistance = 0;
    for (int i = 0; i < candidates; ++i) {
        const MeatHoverCandidate& c = candidateBuffer[static_cast<size_t>(i)];
        // The margin stops the hover from flickering between neighbours: with 0.02, the hovered
        // piece at 0.030 counts as 0.010 and beats a new one at 0.015. On a tie the nearer centre
        // wins, and if that ties too, the earlier candidate.
        const float effective = c.surfaceDistance - (c.isCurrentHover ? stickyMargin : 0.0f);
        if (winner >= 0) {
            const MeatHoverCandidate& w = candidateBuffer[static_cast<size_t>(winner)];
            const float best = w.surfaceDistance - (w.isCurrentHover ? stickyMargin : 0.0f);
            if (effective > best || (effective == best && c.centerSqrDistance >= w.centerSqrDistance))
                continue;
        }
        winner = i;
        // Kept without the margin, so stickiness helps choose among pieces but does not lengthen
        // the reach: a hovered piece at 0.050 competes as 0.030 yet still fails the 0.045 test
        // below.
        winnerDistance = c.surfaceDistance;
    }
    Meat* meat = nullptr;
    Collider* meatCollider = nullptr;
    if (winner >= 0) {
        meatCollider = candidateColliders[static_cast<size_t>(winner)].Get();
        meat = meatCollider->GetComponent<Meat>();
        const int index = candidateDebugIndices[static_cast<size_t>(winner)];
        if (debug && index >= 0) (*debug)[static_cast<size_t>(index)].state = MeatHoverDebugState::Hovered;
        if (winnerDistance <= GrabSurfaceDistance) {
            hitCollider = meatCollider;
            return meat;
        }
    }

    // Dishes the grab volume touches; the lemon dish is preferred by a little.
    const int dishes =
        Physics::OverlapCapsule(center, center, MeatSweepRadius + VRGrabContact::BroadphasePadding,
                                overlapBuffer, DishMask, TriggerQuery::Include);
    Dish* bestDish = nullptr;
    Collider* bestDishCollider = nullptr;
    float bestDishDistance = INFINITY;
    for (int i = 0; i < dishes; ++i) {
        Collider* collider = overlapBuffer[static_cast<size_t>(i)].Get();
        if (!collider || !SameScene(*collider, scene)) continue;
        auto* dish = dynamic_cast<Dish*>(VRTabletopProp::Resolve(collider));
        Vec3 contact;
        if (!dish || !VRGrabContact::TouchesDish(dish, collider, volume, contact)) continue;
        float distance = glm::length(point - collider->ClosestPoint(point));
        // A priority dish at 0.060 counts as 0.035 and beats a plain one at 0.040. The reduced
        // figure is also the one compared with GrabSurfaceDistance at the end.
        if (auto* source = dish->GetComponent<VRHoverHighlightSource>(); source && source->Priority())
            distance -= PriorityDishBias;
        if (distance < bestDishDistance) {
            bestDish = dish;
            bestDishCollider = collider;
            bestDishDistance = distance;
        }
    }
    // Any piece left here lies beyond 0.045 on the grate. A dish at 0.045 or nearer displaces it,
    // but with the dish at 0.050 and the piece at 0.060 the piece is kept. With no piece, the best
    // dish is returned, or null.
    if (!meat || (bestDish && bestDishDistance <= GrabSurfaceDistance)) {
        hitCollider = bestDishCollider;
        return bestDish;
    }
    hitCollider = meatCollider;
    return meat;
}

void VRMeatInteractor::Press(Component* target, Collider* collider) {
    if (!target) return;
    if (auto* meat = dynamic_cast<Meat*>(target)) {
        GrabMeat(*meat);
    } else if (auto* dish = dynamic_cast<Dish*>(target)) {
        Transform& attach = *attachPoint;
        const VRGrabContact::Volume volume(attach.Position(), attach.Forward());
        Vec3 contact;
        // Tested again because the dish needs the contact point to make a piece there. If the
        // touch fails, or the dish makes nothing, the hand stays empty.
        if (!VRGrabContact::TouchesDish(dish, collider, volume, contact)) return;
        if (Meat* made = dish->CreateMeat(contact, attach.Position(), isEndress, true)) GrabMeat(*made);
    } else if (auto* veggy = dynamic_cast<Veggy*>(target)) {
        veggy->OnClick();
    } else if (auto* button = dynamic_cast<VRHeatControlBox::PressButton*>(target)) {
        button->Press(this);
    } else if (auto* call = dynamic_cast<VRDartsCallButton::PressButton*>(target)) {
        call->Press(this);
    }
}

void VRMeatInteractor::GrabMeat(Meat& meat) {
    EnsureVelocitySource();
    MeatVRGrabAdapter& adapter = MeatVRGrabAdapter::GetOrAdd(meat);
    // A refused grab returns before the hand records a hold or the piece starts its move.
    if (!adapter.BeginGrab(attachPoint.Get(), true, velocitySource, Settings().useDeviceVelocity)) return;
    meat.SetVRPlacement(true);
    meat.StartMove();
    heldMeat = Ref<Meat>(meat);
    heldAdapter = Ref<MeatVRGrabAdapter>(adapter);
    holding = true;
    VRThrowNotice::Dismiss();
    // Gets the side as it is at the grab; later calls to the detector pass the side afresh, since
    // a flip may have changed it.
    wristFlip.Begin(meat.SideValue() == static_cast<int>(Meat::Side::B));
    Pulse();
}

void VRMeatInteractor::UpdateCues() {
    Meat* meat = heldMeat.Get();
    VRHeadFollower* mouth = VRHeadFollower::Mouth();
    const bool inMouth = meat && mouth && mouth->IsInMouthZone(meat->GetTransform().Position());
    // Buzzes on entry only, by comparing with the last step: outside, inside, inside, outside,
    // inside gives two buzzes.
    if (inMouth && !heldInMouthZone) Pulse();
    heldInMouthZone = inMouth;

    // An open guest's feed zone buzzes once on the way in.
    const bool inGuestZone = heldAdapter && VRBestFriendGuests::IsFeedOpen(heldAdapter.Get());
    if (inGuestZone && !heldInGuestFeedZone) Pulse();
    heldInGuestFeedZone = inGuestZone;

    MeatVRGrabAdapter* adapter = heldAdapter.Get();
    // An empty hand comes through here on each step, so End must bear being called again and
    // again.
    if (!meat || !adapter) {
        wristFlip.End();
        return;
    }
    const bool flipped = meat->SideValue() == static_cast<int>(Meat::Side::B);
    if (wristFlip.Update(adapter->HeldRotation(), Now(), flipped)) {
        meat->Flip();
        adapter->NotifyHeldFlip();
        Pulse();
    }
}

// What depends on the grab (attachment, velocity, the guest's zone, the held rotation) is read
// before EndGrab, and the destination is chosen after it. Each way out has to call Forget, or the
// hand would still count as full.
void VRMeatInteractor::Release() {
    Meat* meat = heldMeat.Get();
    MeatVRGrabAdapter* adapter = heldAdapter.Get();
    if (!meat || !adapter) {
        Forget();
        return;
    }
    MeatThrowSettings& settings = Settings();
    // Refreshed first so that `attached` describes this moment; a piece that is not attached
    // cannot be thrown.
    adapter->UpdateAttachment();
    const bool attached = adapter->IsAttached();
    Vec3 v = adapter->GetReleaseVelocity(settings.releasePeakWindow);
    // Shortens the velocity but keeps its direction: with a limit of 10, (0, 12, 16), which is 20
    // long, becomes (0, 6, 8).
    if (glm::length(v) > settings.maxReleaseSpeed) v = glm::normalize(v) * settings.maxReleaseSpeed;
    if (settings.verboseLog) {
        const Vec3 avg = adapter->LastAverageVelocity();
        Log::Info(
            "[MeatThrow] Release peak=({:.2f}, {:.2f}, {:.2f}) ({:.2f}) average=({:.2f}, {:.2f}, {:.2f}) "
            "({:.2f}) attached={} {}",
            v.x, v.y, v.z, glm::length(v), avg.x, avg.y, avg.z, glm::length(avg), attached,
            adapter->LastReleaseDiagnostics());
    }

    // A guest takes the piece while it is still held, so that the zone's exit margins count.
    GameManager* manager = GameManager::Instance();
    // Eating, feeding a guest and throwing all depend on this; the bin and laying down do not.
    const bool canInput = manager && manager->CanInput();
    int guestEatPosId = -1;
    const bool toGuest = canInput && VRBestFriendGuests::TryResolveFeedTarget(
                                         adapter, meat->GetTransform().Position(), guestEatPosId);

    // A roll past the release angle still turns the piece over as it is let go.
    meat->FinishFlipNow();
    wristFlip.Observe(adapter->HeldRotation());
    bool flippedOnRelease = false;
    if (wristFlip.ShouldFlipOnRelease(meat->SideValue() == static_cast<int>(Meat::Side::B))) {
        meat->Flip();
        meat->FinishFlipNow();
        // A piece turned over by this very release is not offered to a guest, though the mouth may
        // still take it.
        flippedOnRelease = true;
    }
    wristFlip.End();
    adapter->EndGrab();

    const Vec3 at = meat->GetTransform().Position();
    VRHeadFollower* mouth = VRHeadFollower::Mouth();
    // The flag from the last cue counts too, so a piece that had already buzzed at the mouth is
    // eaten even if its position now falls just outside. The request is made last, once the place
    // is right, and a refusal falls through to the next outcome.
    if (mouth && canInput && (heldInMouthZone || mouth->IsInMouthZone(at)) &&
        meat->RequestEatOnRelease(mouth->EatPosId())) {
        meat->RebaseRotation();
        meat->EndMove();
        Forget();
        Pulse();
        return;
    }
    if (toGuest && !flippedOnRelease && meat->RequestEatOnRelease(guestEatPosId)) {
        meat->RebaseRotation();
        meat->EndMove();
        Forget();
        Pulse();
        return;
    }
    // The gesture is judged on the unscaled velocity, and only the launch is scaled. If Launch
    // refuses, the piece can still go into the bin or be laid down.
    if (canInput && attached && ShouldThrow(*meat, v, settings) &&
        MeatThrowController::Launch(meat, v * settings.throwVelocityScale, &settings, -1)) {
        Forget();
        Pulse();
        VRThrowNotice::ShowOnce();
        return;
    }
    // Looked for after the throw, so a real throw made above the bin flies instead of dropping in.
    if (VRTrashCan* can = nullptr; VRTrashCan::TryFindDropAbove(at, can)) {
        can->Consume(meat, &settings);
        Forget();
        Pulse();
        return;
    }
    meat->RebaseRotation();
    // Snapping may move the piece, so the rest surface below is found from its new position and
    // not from `at`.
    VRPanPlacementAssist::TrySnapToPan(meat, panSnapMargin);
    Vec3 rest;
    // Without a layout, or with no surface found for this position, the piece is asked to stay put
    // with no surface given. Either request is made before EndMove.
    if (VRShichirinLayout* layout = VRShichirinLayout::ForScene(GetObject().GetScene());
        layout && layout->TryResolveRestSurface(meat->GetTransform().Position(), rest))
        meat->RequestStayPutOnRelease(rest);
    else
        meat->RequestStayPutOnRelease();
    meat->EndMove();
    Forget();
    Pulse();
}

// Aiming at a throw target replaces the usual speed limits with that target's own. In both
// branches the gesture must pass first; the surface test can only take a throw away.
bool VRMeatInteractor::ShouldThrow(const Meat& meat, Vec3 v, const MeatThrowSettings& settings) const {
    const Vec3 at = meat.GetTransform().Position();
    const Scene* scene = GetObject().GetScene();
    // The aim uses the scaled velocity, since that is what the piece would be launched with.
    if (IVRThrowTarget* aimed = VRThrowTargets::FindAimed(scene, at, v * settings.throwVelocityScale)) {
        const VRThrowProfile profile = aimed->Profile();
        if (!MeatThrowSettings::IsThrowGesture(v, profile.speedThreshold, settings.minThrowUpwardSpeed,
                                               profile.minUpwardRatio, profile.swingSpeedThreshold,
                                               settings.swingMaxDownwardRatio))
            return false;
        if (!settings.suppressThrowOverSurface) return true;
        // With a target in aim, only the grate can hold a throw back; the rest of the table counts
        // just in the untargeted case below.
        return !ShouldSuppressThrowOverSurface(
            IsOverPan(at, panSnapMargin), v, settings.minThrowUpwardSpeed,
            profile.swingSpeedThreshold * settings.overPanThrowSpeedMultiplier, ThrowForward(this),
            settings.overSurfaceForwardThrowSpeed);
    }
    if (!settings.IsThrowGesture(v)) return false;
    if (!settings.suppressThrowOverSurface) return true;
    bool overSurface = IsOverPan(at, panSnapMargin);
    // The layout decides when the scene has one; Meat::IsAboveTable is asked only where there is
    // none.
    if (!overSurface) {
        const VRShichirinLayout* layout = VRShichirinLayout::ForScene(scene);
        overSurface = layout ? layout->IsAboveSupport(at) : Meat::IsAboveTable(at);
    }
    return !ShouldSuppressThrowOverSurface(
        overSurface, v, settings.minThrowUpwardSpeed,
        settings.swingThrowSpeedThreshold * settings.overPanThrowSpeedMultiplier, ThrowForward(this),
        settings.overSurfaceForwardThrowSpeed);
}

// Uses the first direction available: the main camera, a seat in the context's scene, the context
// itself, then the world's forward. With a null context any seat will do.
Vec3 VRMeatInteractor::ThrowForward(const Component* context) {
    if (Camera* camera = Camera::Main()) return camera->GetTransform().Forward();
    // Without a head, the way the seat faces.
    for (VRSceneBootstrap* bootstrap : World::FindAll<VRSceneBootstrap>())
        if (!context || bootstrap->GetObject().GetScene() == context->GetObject().GetScene())
            return bootstrap->SeatForward();
    if (context) return context->GetTransform().Forward();
    return Math::Forward;
}

// Tells laying down from throwing: a release is held back only if it is over a surface, rises too
// little, is too slow overall and moves too little forward. With limits of 1 upward, 3 overall and
// 1.5 forward, facing +z, (0, 0.2, 1) is held back and (0, 0.2, 2) is thrown.
bool VRMeatInteractor::ShouldSuppressThrowOverSurface(bool isOverSurface, Vec3 velocity, float minUpwardSpeed,
                                                      float overSurfaceThrowSpeed, Vec3 forward,
                                                      float forwardThrowSpeed) {
    if (!isOverSurface || velocity.y >= minUpwardSpeed || glm::length(velocity) >= overSurfaceThrowSpeed)
        return false;
    // Levelled and made unit length again, so a player looking down at the grill does not lose
    // forward speed. Looking almost straight up or down leaves no level direction, and the forward
    // speed then counts as 0.
    const Vec3 flat{forward.x, 0.0f, forward.z};
    const float forwardSpeed =
        glm::dot(flat, flat) < 0.000001f ? 0.0f : glm::dot(velocity, glm::normalize(flat));
    return forwardSpeed < forwardThrowSpeed;
}

bool VRMeatInteractor::IsOverPan(Vec3 point, float margin) {
    return VRPanPlacementAssist::IsOverPan(point, margin);
}

}  // namespace qz::vr
