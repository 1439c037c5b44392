/*
 * Drives what an avatar's hands and body show, from the state of the cursor its player owns and
 * from the Meat::Eaten event. Each step, AvatarTongsDriver refreshes its cached objects, picks the
 * right-hand tool, shows or hides the tools, sets the finger grips and hangs held meat on the
 * active tool; PlaceRightTools is a separate step that moves the tools with the seated rig's
 * reach. AvatarReactionDriver leans the rig while food is offered or bitten. Both hear the same
 * eaten event: a recent holder's tool carries the piece to the mouth, and the reaction driver then
 * skips the bite.
 */
#include "online/avatars/AvatarDrivers.h"

#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/table/EatAreaCollider.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/avatars/TongsVisual.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz {

using namespace engine;

// ---- Cursors ----

int AvatarCursors::OwnerOf(const Cursor& cursor) {
    // Yields -1 for a cursor under no network object.
    const auto* object = cursor.GetComponentInParent<net::NetworkObject>(true);
    return object ? object->OwnerId() : -1;
}

bool AvatarCursors::IsOwnedHere(const Cursor& cursor) {
    const auto* object = cursor.GetComponentInParent<net::NetworkObject>(true);
    // A cursor outside any network object counts as local, so Pressing reads its live input, not a
    // synced value.
    return object ? object->IsOwner() : true;
}

Cursor* AvatarCursors::FindFor(const PlayerAvatarSync& avatar) {
    for (Cursor* c : World::FindAll<Cursor>())
        if (OwnerOf(*c) == avatar.OwnerId()) return c;
    // Null is a normal result while the player's cursor does not exist yet; Refresh simply asks
    // again at its next search.
    return nullptr;
}

bool AvatarCursors::Pressing(const Cursor& cursor) {
    // The owner's machine reads live input, and the others read the synced copy.
    return IsOwnedHere(cursor) ? cursor.IsPressingLocal() : cursor.IsPressSynced();
}

// ---- Tools ----

TongsVisual* AvatarTongsDriver::ActiveRightToolVisual() const {
    // Falls back to the tongs when chopsticks are chosen but were not found. The result can still
    // be null, so callers check it.
    if (activeRightTool == ToolKind::Chopsticks && rightChopsticks) return rightChopsticks.Get();
    return rightTongs.Get();
}

TongsVisual* AvatarTongsDriver::ActiveToolVisual() const {
    if (IsLeftHandActive() && leftTongs) return leftTongs.Get();
    return ActiveRightToolVisual();
}

bool AvatarTongsDriver::IsLeftHandActive() const {
    // Bots and players outside VR always use the right hand.
    if (!avatarSync || !cursor || avatarSync->IsBot() || !IsAvatarOnVRDevice()) return false;
    return AvatarCursors::IsOwnedHere(*cursor) ? cursor->IsLeftHandLocal() : cursor->IsLeftHandSynced();
}

bool AvatarTongsDriver::IsAvatarOnVRDevice() const {
    if (!avatarSync) return false;
    // For the local player this machine's own XR state decides; for others it is the value their
    // avatar carries.
    return avatarSync->IsLocalPlayer() ? xr::XrSystem::IsActive() : avatarSync->IsVRDevice();
}

bool AvatarTongsDriver::IsCarryingEatenMeat() const {
    return carriedMeat && carriedMeat->IsAttached();
}

bool AvatarTongsDriver::WasRecentHolder(const Meat* meat) const {
    // Compares against the last piece this avatar held and the time of the last tick it was held.
    // The piece may already have left the cursor when the eaten event arrives, so a short window,
    // limit included, still credits the holder.
    return meat && avatarSync && !avatarSync->IsBot() && recentHeldMeat.Get() == meat &&
           Time::SinceStart() - recentHeldMeatTime <= EatTimings::HolderClaimWindowSeconds;
}

bool AvatarTongsDriver::AreToolsVisible() const {
    if (debugForceToolsVisible) return true;
    // Outside VR and outside the peek view the tools are hidden. Otherwise they show for the local
    // player, and for others once a seated rig has been found.
    if (!xr::XrSystem::IsActive() && !PCViewPeekController::IsPeekActive) return false;
    return (avatarSync && avatarSync->IsLocalPlayer()) || seatedRig;
}

void AvatarTongsDriver::OnEnabled() {
    eatenHandler = Meat::Eaten().Subscribe(this, [this](Meat* meat, int id) { OnMeatEaten(meat, id); });
}

void AvatarTongsDriver::OnDisabled() {
    Meat::Eaten().Unsubscribe(eatenHandler);
    // Lets go of the meat before forgetting it, or the piece would stay attached to a tool this
    // driver no longer follows.
    if (attachedMeat) attachedMeat->Detach();
    attachedMeat = {};
    attachedSocket = {};
    carriedMeat = {};
    recentHeldMeat = {};
    activeRightTool = pendingRightTool = ToolKind::Tongs;
    wasHoldingMeat = false;
    // Minus infinity makes the elapsed time infinite: the holder window reads as long past, and
    // the grace period before going back to tongs as already over.
    recentHeldMeatTime = releasedMeatTime = -std::numeric_limits<double>::infinity();
}

void AvatarTongsDriver::OnStep() {
    // Real time paces the object searches, while game time measures holding, release and the
    // holder window.
    Tick(Time::RealSinceStart(), Time::SinceStart());
}

void AvatarTongsDriver::Refresh(double realTime) {
    // Searching the hierarchy is limited to once per SearchInterval, so newly spawned parts can
    // appear up to that much later.
    if (realTime < nextSearchTime) return;
    nextSearchTime = realTime + SearchInterval;
    if (!cursor) cursor = AvatarCursors::FindFor(*avatarSync);
    fixedViewDriver = GetComponent<FixedViewAvatarDriver>();
    if (!rightToolsResolved)
        if (Transform* hand = avatarSync->HandRAnchor()) {
            for (TongsVisual* tool : hand->GetObject().GetComponentsInChildren<TongsVisual>(true)) {
                // The object's name decides: one containing ChopsticksObjectName is the
                // chopsticks, and any other tool in the right hand is taken as the tongs.
                if (tool->GetObject().Name().find(ChopsticksObjectName) != std::string::npos)
                    rightChopsticks = tool;
                else
                    rightTongs = tool;
            }
            // The home positions are stored once, when both tools are known. PlaceRightTools moves
            // nothing until then, so these are the unshifted positions; storing them again later
            // would build the reach offset into them.
            if (rightTongs && rightChopsticks) {
                rightToolsResolved = true;
                rightTongsHomeLocal = rightTongs->GetTransform().LocalPosition();
                rightChopsticksHomeLocal = rightChopsticks->GetTransform().LocalPosition();
            }
        }
    seatedRig = GetObject().GetComponentInChildren<SeatedAvatarRig>(true);
    handPoser = GetObject().GetComponentInChildren<HandGripPoser>(true);
    if (!leftTongs)
        if (Transform* hand = avatarSync->HandLAnchor())
            if (TongsVisual* tool = hand->GetObject().GetComponentInChildren<TongsVisual>(true)) {
                leftTongs = tool;
                // Keeps the renderers of the left tongs at hand, because Tick hides that tool
                // through them and not by deactivating the object.
                leftTongsRenderers.clear();
                for (Renderer* r : tool->GetObject().GetComponentsInChildren<Renderer>(true))
                    leftTongsRenderers.emplace_back(r);
            }
}

void AvatarTongsDriver::UpdateActiveRightTool(double time) {
    // The first rule that applies wins: the debug choice, then tongs for bots, chopsticks in VR,
    // and tongs when switching is disabled. Only what remains follows the held meat.
    if (debugForceTool) {
        activeRightTool = *debugForceTool;
        return;
    }
    if (avatarSync->IsBot()) {
        activeRightTool = ToolKind::Tongs;
        return;
    }
    if (IsAvatarOnVRDevice()) {
        activeRightTool = ToolKind::Chopsticks;
        return;
    }
    if (!CookedToolSwitchEnabled) {
        activeRightTool = ToolKind::Tongs;
        return;
    }
    Meat* held = cursor ? cursor->HoldMeatObject() : nullptr;
    if (held) {
        // The tool is chosen from the grade at the moment of the grab but applied only after
        // ToolSwitchHoldThreshold. Meat grabbed raw keeps the tongs even if it cooks while held,
        // and a quick grab and release changes nothing.
        if (!wasHoldingMeat) {
            wasHoldingMeat = true;
            heldMeatTime = time;
            pendingRightTool = IsCooked(held->CurrentGrade()) ? ToolKind::Chopsticks : ToolKind::Tongs;
        }
        if (time - heldMeatTime >= ToolSwitchHoldThreshold) activeRightTool = pendingRightTool;
        return;
    }
    if (wasHoldingMeat) {
        // The release time is stamped once, on the first tick without meat.
        wasHoldingMeat = false;
        releasedMeatTime = time;
    }
    const bool motion = fixedViewDriver && fixedViewDriver->IsEatMotionActive();
    // The tool must not change in the hand during an eating motion or while it still carries an
    // eaten piece. The grace period runs from the release, so it may already be over when the
    // motion ends.
    if (motion || IsCarryingEatenMeat()) return;
    if (time - releasedMeatTime > ToolResetGrace) activeRightTool = ToolKind::Tongs;
}

void AvatarTongsDriver::Tick(double realTime, double time) {
    // Refresh and the tool choice use avatarSync without checking it, so nothing runs before it is
    // found.
    if (!avatarSync) avatarSync = GetComponent<PlayerAvatarSync>();
    if (!avatarSync) return;
    Refresh(realTime);
    UpdateActiveRightTool(time);

    const bool visible = AreToolsVisible();
    // Needs both tools; while just one is known, its active state is left alone. Exactly one is
    // shown when visible, none otherwise, and SetActive is called only on a change.
    if (rightTongs && rightChopsticks) {
        const bool chopsticks = visible && activeRightTool == ToolKind::Chopsticks;
        const bool tongs = visible && activeRightTool != ToolKind::Chopsticks;
        if (rightChopsticks->GetObject().ActiveSelf() != chopsticks)
            rightChopsticks->GetObject().SetActive(chopsticks);
        if (rightTongs->GetObject().ActiveSelf() != tongs) rightTongs->GetObject().SetActive(tongs);
    }
    // Outside VR the left tongs are switched off again every tick. The flag records that this
    // driver hid them, so going back to VR turns them on once and later ticks leave the renderers
    // alone.
    if (!IsAvatarOnVRDevice()) {
        for (const auto& r : leftTongsRenderers)
            if (r) r->SetEnabled(false);
        leftTongsHiddenByUs = !leftTongsRenderers.empty();
    } else if (leftTongsHiddenByUs) {
        for (const auto& r : leftTongsRenderers)
            if (r) r->SetEnabled(true);
        leftTongsHiddenByUs = false;
    }

    // The fingers close round whichever tool the hand shows.
    if (HandGripPoser* poser = handPoser.Get()) {
        using Grip = HandGripPoser::Grip;
        const bool rightShown =
            visible && (activeRightTool == ToolKind::Chopsticks ? rightChopsticks : rightTongs);
        poser->SetGrip(HandGripPoser::Side::Right, !rightShown ? Grip::Empty
                                                   : activeRightTool == ToolKind::Chopsticks
                                                       ? Grip::Chopsticks
                                                       : Grip::Tongs);
        const bool leftShown = visible && leftTongs && IsAvatarOnVRDevice();
        poser->SetGrip(HandGripPoser::Side::Left, leftShown ? Grip::Tongs : Grip::Empty);
    }

    TongsVisual* active = ActiveToolVisual();
    // Bots get the visibility and finger grips above, but neither tool closing nor attached meat.
    if (avatarSync->IsBot() || !active) return;

    Meat* held = cursor ? cursor->HoldMeatObject() : nullptr;
    const bool pressed = cursor && AvatarCursors::Pressing(*cursor);
    // The active tool closes (1) while its cursor holds meat or is pressed, and the tool of the
    // other hand opens (0), so a change of hands does not leave the old one shut.
    active->SetGripTarget(held || pressed || debugForceClosed ? 1.0f : 0.0f);
    if (TongsVisual* other = active == leftTongs.Get() ? ActiveRightToolVisual() : leftTongs.Get())
        other->SetGripTarget(0);
    if (held) {
        recentHeldMeat = held;
        // Renewed every tick while holding, so the holder window counts from the last held tick,
        // not from the grab.
        recentHeldMeatTime = time;
    }

    // A piece on its way to the mouth is no longer held, so the code below would find no visual
    // and detach it. Returning here leaves it on the tool until the reference goes empty or new
    // meat is held.
    if (carriedMeat && !held) return;
    carriedMeat = {};
    // A hidden tool holds nothing: the piece stays where it is carried, under the pointer, rather than
    // going with the tool out of sight (below the table, where the hand rests without its reach).
    MeatHoldVisual* visual =
        held && visible ? held->GetObject().GetComponentInChildren<MeatHoldVisual>(true) : nullptr;
    Transform* socket = visual ? active->MeatSocket() : nullptr;
    // Attaches again only when the piece or the socket changed. Switching from tongs to chopsticks
    // with the same piece changes the socket alone, and that moves the meat to the new tool.
    if (visual != attachedMeat.Get() || socket != attachedSocket.Get()) {
        if (attachedMeat) attachedMeat->Detach();
        attachedMeat = visual;
        attachedSocket = socket;
        if (visual) visual->AttachTo(socket);
    }
}

void AvatarTongsDriver::PlaceRightTools() {
    if (!avatarSync || IsAvatarOnVRDevice()) return;
    // Hidden tools or a missing rig give a zero offset, which puts the tools back at their homes.
    const Vec3 offset = AreToolsVisible() && seatedRig ? seatedRig->HandRVisualReachOffset() : Vec3(0.0f);
    const auto place = [&](TongsVisual* tool, Vec3 home) {
        if (!tool) return;
        Transform& t = tool->GetTransform();
        // Starts from the stored home each time, not the current position, so repeated calls do
        // not add the offset up.
        Vec3 local = home;
        if (Transform* parent = t.Parent())
            local += parent->InverseTransformDirection(offset) / parent->LossyScale();
        else
            local += offset;
        const Vec3 d = local - t.LocalPosition();
        // Skips moves shorter than 1e-5 units; the comparison uses squared length, hence 1e-10.
        if (glm::dot(d, d) >= 1e-10f) t.SetLocalPosition(local);
    };
    if (rightToolsResolved) {
        place(rightTongs.Get(), rightTongsHomeLocal);
        place(rightChopsticks.Get(), rightChopsticksHomeLocal);
    }
}

void AvatarTongsDriver::OnMeatEaten(Meat* meat, int eatPosId) {
    // WasRecentHolder is false for null, so `meat` can be used below without a check of its own.
    if (eatPosId <= 0 || !WasRecentHolder(meat)) return;
    TongsVisual* active = ActiveToolVisual();
    MeatHoldVisual* visual = meat->GetObject().GetComponentInChildren<MeatHoldVisual>(true);
    if (!active || !visual || !AreToolsVisible()) return;  // without a shown tool it flies to the mouth
    visual->AttachTo(active->MeatSocket());
    // Recording the attachment lets a later Tick or OnDisabled release it. Setting carriedMeat is
    // what makes Tick leave the piece alone and keeps the tool from resetting.
    attachedMeat = visual;
    attachedSocket = active->MeatSocket();
    carriedMeat = visual;
    visual->BeginEatConsume(EatTimings::ToMouthSeconds, EatTimings::AtMouthSeconds);
}

// ---- Reactions ----

void AvatarReactionDriver::SetReactionEnabled(bool enabled) {
    reactionEnabled = enabled;
    // Straightens the rig at once instead of waiting for the next Tick.
    if (!enabled && seatedRig) seatedRig->SetReaction(0, 0);
}

void AvatarReactionDriver::SetState(ReactionState next, double time) {
    // Setting the current state again keeps its start time, so a state repeated every tick does
    // not restart its clock.
    if (next == state) return;
    state = next;
    stateStartTime = time;
}

void AvatarReactionDriver::OnEnabled() {
    eatenHandler = Meat::Eaten().Subscribe(this, [this](Meat* meat, int id) { OnMeatEaten(meat, id); });
}

void AvatarReactionDriver::OnDisabled() {
    Meat::Eaten().Unsubscribe(eatenHandler);
    if (seatedRig) seatedRig->SetReaction(0, 0);
    state = ReactionState::None;
}

void AvatarReactionDriver::OnStep() {
    Tick(Time::RealSinceStart(), Time::SinceStart());
}

bool AvatarReactionDriver::IsBeingOffered() const {
    // An avatar without a seat can be offered nothing, and a negative index must not be turned
    // into an area id.
    if (!avatarSync || avatarSync->SeatIndex() < 0) return false;
    for (const auto& c : cursors) {
        Cursor* cursor = c.Get();
        // The list is refreshed only at intervals, so a cursor in it may be gone by now. The
        // avatar's own cursor is skipped, as meat it holds itself is no offer.
        if (!cursor || AvatarCursors::OwnerOf(*cursor) == avatarSync->OwnerId()) continue;
        Meat* held = cursor->HoldMeatObject();
        // Area ids are one higher than seat indices: seat 2 is offered food when another player's
        // meat is inside area 3.
        if (held && EatAreaCollider::ProbeAreaId(&held->GetTransform()) == avatarSync->SeatIndex() + 1)
            return true;
    }
    return false;
}

void AvatarReactionDriver::Tick(double realTime, double time) {
    if (!avatarSync) avatarSync = GetComponent<PlayerAvatarSync>();
    if (!avatarSync) return;
    if (!tongsDriver) tongsDriver = GetComponent<AvatarTongsDriver>();
    if (realTime >= nextSearchTime) {
        nextSearchTime = realTime + SearchInterval;
        seatedRig = GetObject().GetComponentInChildren<SeatedAvatarRig>(true);
        cursors.clear();
        // A reused buffer takes the search result, which is then copied into references the driver
        // keeps between searches.
        static thread_local ReusedList<Cursor*> lists;
        auto found = lists.Take();
        World::FindAll(*found);
        for (Cursor* c : *found) cursors.emplace_back(c);
    }
    if (!seatedRig) return;
    // With reactions off, or for the local player in VR, the neutral pose is written every tick
    // and the state machine below stands still.
    if (!reactionEnabled || (avatarSync->IsLocalPlayer() && xr::XrSystem::IsActive())) {
        seatedRig->SetReaction(0, 0);
        return;
    }
    // A bite runs its full time whatever is offered meanwhile. The tick that ends it goes to None,
    // so a waiting offer shows as Await one tick later.
    if (state == ReactionState::Bite) {
        if (time - stateStartTime >= BiteSeconds) SetState(ReactionState::None, time);
    } else {
        SetState(IsBeingOffered() ? ReactionState::Await : ReactionState::None, time);
    }
    switch (state) {
        case ReactionState::Bite: seatedRig->SetReaction(BiteLeanAngle, BiteHeadPitch); break;
        case ReactionState::Await: seatedRig->SetReaction(AwaitLeanAngle, AwaitHeadPitch); break;
        case ReactionState::None: seatedRig->SetReaction(0, 0); break;
    }
}

void AvatarReactionDriver::OnMeatEaten(Meat* meat, int eatPosId) {
    // Reacts only to food eaten at this avatar's own area: seat 0 answers to id 1, and an id of
    // zero or less matches no seat.
    if (!avatarSync || eatPosId <= 0 || eatPosId != avatarSync->SeatIndex() + 1) return;
    // When this avatar held the piece itself, its tool driver plays the eating, so no lean is
    // added.
    if (tongsDriver && tongsDriver->WasRecentHolder(meat)) return;
    // A second piece during a bite does not lengthen it.
    if (state == ReactionState::Bite) return;
    state = ReactionState::Bite;
    // Uses the same clock OnStep passes to Tick as `time`; the bite's length is measured as their
    // difference.
    stateStartTime = Time::SinceStart();
}

}  // namespace qz
