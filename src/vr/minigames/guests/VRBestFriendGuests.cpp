/*
 * Seats avatar guests at the table and lets the player feed them held meat. SetUp ties each seat
 * anchor to a cup of the game controller, hides the cup's own visuals and sends its order display
 * to a bubble over the guest; the avatar is loaded in the background, so a guest must work without
 * a rig. Each late step then finds the nearest held meat, updates which pieces may be fed, and
 * moves head, hands, lean and bubble. Hands ask through static functions that cover all enabled
 * instances. A seat's eat id is its index plus one.
 */
#include "vr/minigames/guests/VRBestFriendGuests.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Cancellation.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/meat/Meat.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/table/EatAreaCollider.h"
#include "match/vr/VRTabletop.h"
#include "online/avatars/AvatarLoader.h"
#include "online/avatars/FreeMultiStage.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/minigames/guests/VRGuestOrderBubble.h"
#include "vr/scene/hud/VRHudSuppressor.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/table/VRPanPlacementAssist.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::vr {

using namespace engine;

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

bool IsLiveHeld(const MeatVRGrabAdapter* adapter) {
    return adapter && adapter->IsHeld();
}

}  // namespace

// References that have died resolve to null, so a null adapter could match one of them; callers
// rule null out first.
bool VRBestFriendGuests::Guest::IsFeedOpenFor(const MeatVRGrabAdapter* adapter) const {
    return std::any_of(FeedOpen.begin(), FeedOpen.end(),
                       [adapter](const Ref<MeatVRGrabAdapter>& open) { return open.Get() == adapter; });
}

VRBestFriendGuests::FeedZone VRBestFriendGuests::Zone() const {
    // The values are matched to FeedZone's fields by position, so both orders have to change
    // together.
    return {eatHalfWidth,  eatReachForward, eatReachBack,     eatHeightAbove,      eatHeightBelow,
            eatExitMargin, panClearance,    panFeedClearance, feedHeightExitMargin};
}

// ---- Class-wide questions of the hands ----

bool VRBestFriendGuests::TryResolveFeedTarget(const MeatVRGrabAdapter* adapter, Vec3 meatPosition,
                                              int& eatPosId) {
    // Tests the given position anew for each guest with an open order and picks the nearest one
    // whose zone accepts it. The id stays -1 when nobody does.
    eatPosId = -1;
    if (!adapter) return false;
    float best = Infinity;
    for (VRBestFriendGuests* instance : activeInstances)
        for (const Guest& guest : instance->guests) {
            if (!guest.Root || !HasOrder(guest) || !instance->IsFeedable(guest, *adapter, meatPosition))
                continue;
            const float d = glm::distance(instance->FeedZoneOrigin(guest), meatPosition);
            if (d < best) {
                best = d;
                eatPosId = guest.SeatIndex + 1;
            }
        }
    return eatPosId > 0;
}

// Unlike TryResolveFeedTarget this tests no position: it reports what the last late step stored in
// FeedOpen.
bool VRBestFriendGuests::IsFeedOpen(const MeatVRGrabAdapter* adapter) {
    if (!adapter) return false;
    for (const VRBestFriendGuests* instance : activeInstances)
        for (const Guest& guest : instance->guests)
            if (guest.IsFeedOpenFor(adapter)) return true;
    return false;
}

// An order counts while its cup is ready, not finished and still has something remaining; a cup
// that is gone counts as no order.
bool VRBestFriendGuests::HasOrder(const Guest& guest) {
    const FriendCup* cup = guest.Cup.Get();
    return cup && cup->IsReady() && !cup->IsFinished() && cup->HasRemain();
}

// ---- Lifecycle ----

void VRBestFriendGuests::OnEnabled() {
    activeInstances.push_back(this);
    // The handler captures this object, so OnDisabled has to remove it before the object can go
    // away.
    eatenHandler = Meat::Eaten().Subscribe([this](Meat* meat, int id) { OnEaten(meat, id); });
}

void VRBestFriendGuests::OnDisabled() {
    std::erase(activeInstances, this);
    if (eatenHandler >= 0) Meat::Eaten().Unsubscribe(eatenHandler);
    // A negative value marks that nothing is subscribed, so a second call does not unsubscribe
    // again.
    eatenHandler = -1;
}

void VRBestFriendGuests::OnStart() {
    // OnLateStep makes the same check, so whichever runs first does the setup.
    if (!setUp) SetUp();
}

// Seat 0 answers to id 1, seat 1 to id 2. The end of the bite is kept on the scaled game clock,
// the same one UpdateReaction compares it with.
void VRBestFriendGuests::OnEaten(Meat*, int eatPosId) {
    const float now = static_cast<float>(Time::SinceStart());
    for (Guest& guest : guests)
        if (guest.SeatIndex + 1 == eatPosId) guest.BiteUntil = now + BiteSeconds;
}

void VRBestFriendGuests::SetUp() {
    // Set before the checks, so a setup that fails is logged once and not tried again each frame.
    setUp = true;
    if (!sittingController) {
        Log::Error("[VRBestFriendGuests] sittingController が未設定です");
        return;
    }
    // Factor for the local head, mouth and hand offsets: they apply as written when
    // targetHeadHeight * guestScale is 1.3, and at 0.65 they are halved.
    scale = targetHeadHeight * guestScale / 1.3f;
    avatar::AvatarRegistry::Initialize(catalog.get());
    avatar::AvatarRegistry::RescanMods();

    auto* controller = World::FindFirst<GameController_BestFriend>(true);
    if (!controller) {
        Log::Error("[VRBestFriendGuests] GameController_BestFriend が見つかりません");
        return;
    }

    // IsFeedable measures the meat's height from this surface. The layout's fixed plane comes
    // first, then the top of the tagged pan's collider, or its position when it has none.
    if (VRShichirinLayout::ForScene(GetObject().GetScene())) {
        panSurfaceY = CookingPlaneY;
    } else if (Object* pan = World::FindWithTag("pan_area")) {
        const Collider* collider = pan->GetComponent<Collider>();
        panSurfaceY = collider ? collider->WorldBounds().max.y : pan->GetTransform().Position().y;
    } else {
        Log::Warning("[VRBestFriendGuests] pan_area が見つからないため網クリアランスを無効にします");
        panSurfaceY = NoSurface;
    }

    const auto cups = controller->FriendCups();
    // Only seats with both an anchor and a cup slot are used: four anchors and three cups give
    // three seats.
    const int seats = static_cast<int>(std::min(seatAnchors.size(), cups.size()));
    // Room for the largest possible number of guests, so the references taken while building are
    // not moved by a later seat.
    guests.reserve(static_cast<size_t>(seats));
    for (int seat = 0; seat < seats; ++seat) {
        Transform* anchor = seatAnchors[static_cast<size_t>(seat)].Get();
        FriendCup* cup = cups[static_cast<size_t>(seat)].Get();
        if (!anchor || !cup) {
            Log::Warning("[VRBestFriendGuests] 席 {} のアンカー/Cupが未設定のためスキップします", seat);
            // A skipped seat makes vector position and seat number differ: without seat 1,
            // guests[1] is seat 2. That is why guests are looked up by SeatIndex.
            continue;
        }
        // Must run before BuildGuest, which creates a new object with the very tag that HideCup
        // switches off.
        HideCup(*cup, seat);
        BuildGuest(seat, *anchor, *cup);
    }
    // Needs the guests' roots, because it probes down from where their hands will be.
    FindTableTop();
}

// Turns off what can be seen and the eat areas, but leaves the cup object itself active, since
// HasOrder still reads the order from it.
void VRBestFriendGuests::HideCup(FriendCup& cup, int seat) {
    auto hide = [](Object& root) {
        for (Renderer* renderer : root.GetComponentsInChildren<Renderer>(true)) renderer->SetEnabled(false);
        for (Graphic* graphic : root.GetComponentsInChildren<Graphic>(true)) graphic->SetEnabled(false);
        for (EatAreaCollider* area : root.GetComponentsInChildren<EatAreaCollider>(true))
            area->GetObject().SetActive(false);
    };
    hide(cup.GetObject());
    if (static_cast<size_t>(seat) < flatCupPaths.size())
        if (Object* model = World::Find(flatCupPaths[static_cast<size_t>(seat)])) hide(*model);
    const std::string tag = "eat_pos_f" + std::to_string(seat);
    // Each object found is switched off so that the next tag search can return another one. The
    // limit of 8 ends the loop even if the same object kept coming back.
    for (int i = 0; i < 8; ++i) {
        Object* flat = World::FindWithTag(tag);
        if (!flat) break;
        flat->SetActive(false);
    }
}

VRBestFriendGuests::Guest& VRBestFriendGuests::BuildGuest(int seat, Transform& anchor, FriendCup& cup) {
    Guest& guest = guests.emplace_back();
    guest.SeatIndex = seat;
    guest.Anchor = Ref<Transform>(anchor);
    const std::string number = std::to_string(seat);
    Object& root = Object::Create("Guest_" + number, &GetObject());
    // The guest stands at the anchor's position, but its rotation goes through SeatYaw and need
    // not equal the anchor's own.
    root.GetTransform().SetPositionAndRotation(anchor.Position(), FreeMultiStage::SeatYaw(anchor.Rotation()));
    guest.Root = Ref<Transform>(root.GetTransform());
    guest.HeadAnchor = Ref<Transform>(Object::Create("HeadAnchor", &root).GetTransform());
    guest.HandLAnchor = Ref<Transform>(Object::Create("HandLAnchor", &root).GetTransform());
    guest.HandRAnchor = Ref<Transform>(Object::Create("HandRAnchor", &root).GetTransform());
    guest.Cup = Ref<FriendCup>(cup);
    // Gives each seat its own stretch of noise, 0, 37.1, 74.2 and so on, so the guests' hands do
    // not move in step.
    guest.DriftSeed = static_cast<float>(seat) * 37.1f;

    Object& mouth = Object::Create("Mouth_" + number, &root);
    guest.MouthRoot = Ref<Transform>(mouth.GetTransform());
    Object& eatPos = Object::Create("MouthEatPos", &mouth);
    eatPos.SetTag("eat_pos_f" + number);
    guest.EatPos = Ref<Transform>(eatPos.GetTransform());

    if (orderBubbleTemplate) {
        // The bubble hangs below this component and not below the guest's root; UpdateBubble moves
        // it each frame.
        VRGuestOrderBubble* bubble = VRGuestOrderBubble::Create("OrderBubble_" + number, &GetObject(),
                                                                orderBubbleTemplate, bubbleScale);
        if (bubble) {
            guest.Bubble = Ref<VRGuestOrderBubble>(*bubble);
            VRHudSuppressor::AddHideable(bubble->GetObject());
            Object* content = &bubble->Content()->GetObject();
            Image* icon = VRGuestOrderBubble::FindImage(content, "Meat_Icon");
            Image* gauge = VRGuestOrderBubble::FindImage(content, "OrderGauge_Main");
            // The cup is redirected only when both images exist; otherwise it keeps its own
            // display, which HideCup has turned off.
            if (!icon || !gauge)
                Log::Error(
                    "[VRBestFriendGuests] 注文テンプレートに Meat_Icon / OrderGauge_Main が見つかりません");
            else
                cup.RedirectUI(content, icon, gauge);
        }
    }

    const std::string id =
        static_cast<size_t>(seat) < avatarIds.size() ? avatarIds[static_cast<size_t>(seat)] : std::string();
    // Not awaited, so the guest is usable at once and its rig arrives later or never.
    LoadAvatarAsync(seat, id).Forget();
    return guest;
}

Task<> VRBestFriendGuests::LoadAvatarAsync(int seat, std::string avatarId) {
    auto descriptor = avatar::AvatarRegistry::ResolveOrFallback(avatarId);
    if (!descriptor) {
        Log::Warning("[VRBestFriendGuests] アバターを解決できません: {}", avatarId);
        co_return;
    }
    // Weak handles for the time after the wait, when this component or the guest may have been
    // destroyed.
    Ref<VRBestFriendGuests> self(*this);
    Ref<Transform> guestRoot;
    for (const Guest& guest : guests)
        if (guest.SeatIndex == seat) guestRoot = guest.Root;
    if (!guestRoot) co_return;
    avatar::AvatarInstancePtr loaded;
    try {
        loaded = co_await avatar::AvatarLoader::LoadAsync(descriptor, guestRoot.Get(), DestroyToken());
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (!loaded) co_return;
    // The avatar arrived but its owner, its guest or its own root is gone, so it is released here
    // instead of being left without a user.
    if (!self || !guestRoot || !loaded->Root()) {
        loaded->Release();
        co_return;
    }
    // Looked up again by seat, because a pointer into the vector taken before the wait might no
    // longer be valid.
    Guest* guest = nullptr;
    for (Guest& g : guests)
        if (g.SeatIndex == seat) guest = &g;
    if (!guest) {
        loaded->Release();
        co_return;
    }
    Object& avatarRoot = *loaded->Root();
    avatarRoot.SetParent(&guestRoot->GetObject(), false);
    avatarRoot.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    SeatedAvatarRig* rig =
        AvatarIKRigBuilder::Build(avatarRoot, sittingController, GuestHeadHeight(), guest->HeadAnchor.Get(),
                                  guest->HandLAnchor.Get(), guest->HandRAnchor.Get());
    guest->Rig = Ref<SeatedAvatarRig>(rig);
    MeasureRestHead(*guest);
}

// Height of the head bone above the guest's root, taken when the rig is attached. UpdateBubble
// uses it so that the bubble does not sink when the guest leans forward.
void VRBestFriendGuests::MeasureRestHead(Guest& guest) {
    const SeatedAvatarRig* rig = guest.Rig.Get();
    if (!rig || !rig->HeadBone() || !guest.Root) return;
    guest.RestHeadHeight = rig->HeadBone()->Position().y - guest.Root->Position().y;
}

void VRBestFriendGuests::FindTableTop() {
    hasTableTop = false;
    // Probes straight down at each guest's right hand, and the first hit on the table layer serves
    // for all guests. Without a hit ClampAboveTable returns points unchanged.
    for (const Guest& guest : guests) {
        if (!guest.Root) continue;
        const Vec3 hand = guest.Root->TransformPoint(rightHandLocalOffset * scale);
        const Ray probe(Vec3(hand.x, TableProbeHeight, hand.z), -Math::Up);
        if (auto hit = Physics::Raycast(probe, TableProbeDistance, Physics::LayerBit(TableLayer))) {
            if (const Collider* collider = hit->collider.Get()) {
                tableBounds = collider->WorldBounds();
                hasTableTop = true;
                return;
            }
        }
    }
    Log::Warning("[VRBestFriendGuests] 卓面(Tableレイヤー)が見つからないため手の高さクランプを無効にします");
}

// ---- The frame ----

Vec3 VRBestFriendGuests::MouthPosition(const Guest& guest) const {
    // Uses the best source there is: the rig's head bone, then the head anchor, then a fixed
    // offset from the root. The root must be alive.
    const Transform& root = *guest.Root;
    if (const SeatedAvatarRig* rig = guest.Rig.Get(); rig && rig->HeadBone())
        return rig->HeadBone()->Position() + root.Rotation() * (mouthOffsetFromHead * scale);
    if (const Transform* head = guest.HeadAnchor.Get()) return head->TransformPoint(mouthLocalOffset * scale);
    return root.TransformPoint(headLocalOffset * scale);
}

Vec3 VRBestFriendGuests::FeedZoneOrigin(const Guest& guest) const {
    if (!guest.Root) return Vec3(0.0f);
    // The remembered rest mouth keeps the zone still. If it followed the real mouth, a guest
    // leaning towards the meat would move the zone along and change the result.
    if (guest.HasRestMouth) return guest.Root->TransformPoint(guest.RestMouthLocal);
    return MouthPosition(guest);
}

// Only the seat's turn about the vertical counts, so a tilted anchor does not tilt the zone.
Quat VRBestFriendGuests::ZoneRotation(const Guest& guest) const {
    const Transform* anchor = guest.Anchor.Get();
    return Math::Euler(0, anchor ? anchor->EulerAngles().y : 0.0f, 0);
}

bool VRBestFriendGuests::IsFeedable(const Guest& guest, const MeatVRGrabAdapter& adapter,
                                    Vec3 position) const {
    // Meat that was flipped a moment ago is refused, so a turn of the wrist near a guest does not
    // feed it by accident.
    if (adapter.FlippedWithin(FeedBlockAfterFlip)) return false;
    // In the zone's axes z points away from the guest's face, which is why the forward and
    // backward limits, like those above and below, are tested separately.
    const Vec3 local = Math::Inverse(ZoneRotation(guest)) * (position - FeedZoneOrigin(guest));
    const bool overPan = VRPanPlacementAssist::IsOverPan(position, OverPanMargin);
    const bool wasOpen = guest.IsFeedOpenFor(&adapter);
    // A zone already open for this piece is a little larger. With a half width of 0.20 and a
    // margin of 0.05 it opens at 0.20 and closes beyond 0.25, so it does not flicker at the
    // border.
    const float m = wasOpen ? eatExitMargin : 0.0f;
    if (std::abs(local.x) > eatHalfWidth + m || local.z > eatReachForward + m ||
        local.z < -(eatReachBack + m) || local.y > eatHeightAbove + m || local.y < -(eatHeightBelow + m))
        return false;
    // The meat must also be high enough above the cooking surface, with a separate limit over the
    // pan, so that cooking near a guest is not taken for feeding. An open zone gets some slack
    // here as well.
    const float clearance = overPan ? panFeedClearance : panClearance;
    return position.y - panSurfaceY >= clearance - (wasOpen ? feedHeightExitMargin : 0.0f);
}

void VRBestFriendGuests::OnLateStep() {
    if (!setUp) SetUp();
    const double unscaled = Time::UnscaledSinceStart();
    // Picks up a rig that was not attached by the loader. The hierarchy search is limited to once
    // per SearchInterval.
    if (unscaled >= nextSearchTime) {
        nextSearchTime = unscaled + SearchInterval;
        for (Guest& guest : guests)
            if (!guest.Rig && guest.Root)
                if (auto* rig = guest.Root->GetObject().GetComponentInChildren<SeatedAvatarRig>()) {
                    guest.Rig = Ref<SeatedAvatarRig>(*rig);
                    MeasureRestHead(guest);
                }
    }
    const float dt = Time::DeltaTime();
    const float now = static_cast<float>(Time::SinceStart());
    for (Guest& guest : guests) {
        if (!guest.Root) continue;
        // The origin is taken once for the whole pass. UpdateRestMouth, which can change it, runs
        // after its users, so a new rest mouth counts from the next frame.
        const Vec3 origin = FeedZoneOrigin(guest);
        const float nearest = UpdateMouthAndNearest(guest, origin);
        UpdatePose(guest, nearest, origin, dt, now);
        UpdateReaction(guest, nearest, now);
        UpdateRestMouth(guest, nearest, now);
        UpdateBubble(guest);
    }
}

float VRBestFriendGuests::UpdateMouthAndNearest(Guest& guest, Vec3 origin) {
    if (Transform* mouth = guest.MouthRoot.Get())
        mouth->SetPositionAndRotation(MouthPosition(guest), ZoneRotation(guest));
    // The loop below visits only pieces still held, so entries for released or destroyed ones
    // would otherwise stay open for ever.
    std::erase_if(guest.FeedOpen, [](const Ref<MeatVRGrabAdapter>& open) { return !IsLiveHeld(open.Get()); });

    const bool hasOrder = HasOrder(guest);
    // Stays infinite when no meat is held; UpdateReaction and UpdateRestMouth rely on that. Held
    // meat counts here even if the guest has no order.
    float nearest = Infinity;
    for (MeatVRGrabAdapter* adapter : MeatVRGrabAdapter::HeldAdapters()) {
        if (!IsLiveHeld(adapter)) continue;
        const Vec3 at = adapter->GetTransform().Position();
        nearest = std::min(nearest, glm::distance(at, origin));
        // Has to be evaluated before FeedOpen is changed, because IsFeedable reads that list to
        // choose its margins.
        const bool open = hasOrder && IsFeedable(guest, *adapter, at);
        const bool was = guest.IsFeedOpenFor(adapter);
        if (open && !was)
            guest.FeedOpen.emplace_back(*adapter);
        else if (!open && was)
            std::erase_if(guest.FeedOpen,
                          [adapter](const Ref<MeatVRGrabAdapter>& entry) { return entry.Get() == adapter; });
    }
    if (VRGuestOrderBubble* bubble = guest.Bubble.Get()) bubble->SetFeedable(guest.EatEnabled());
    return nearest;
}

void VRBestFriendGuests::UpdatePose(Guest& guest, float nearest, Vec3 origin, float dt, float now) {
    Transform& root = *guest.Root;
    const SeatedAvatarRig* rig = guest.Rig.Get();
    const Vec3 head =
        rig && rig->HeadBone() ? rig->HeadBone()->Position() : root.TransformPoint(headLocalOffset * scale);
    bool watching = false;
    Vec3 gaze(0.0f);
    // Finds the piece that gave the nearest distance by measuring again, so both places must use
    // the same origin. An infinite distance never passes this test.
    if (nearest <= approachRadius)
        for (MeatVRGrabAdapter* adapter : MeatVRGrabAdapter::HeldAdapters())
            if (IsLiveHeld(adapter) &&
                Math::Approximately(glm::distance(adapter->GetTransform().Position(), origin), nearest)) {
                gaze = adapter->GetTransform().Position();
                watching = true;
                break;
            }
    // With no meat close by, the guest looks at the player's camera; without one, straight ahead
    // from the seat or from its own root.
    if (!watching) {
        if (Camera* camera = Camera::Main())
            gaze = camera->GetTransform().Position();
        else if (const Transform* anchor = guest.Anchor.Get())
            gaze = anchor->Position() + anchor->Forward();
        else
            gaze = root.Position() + root.Forward();
    }

    const Vec3 local = root.InverseTransformDirection(gaze - head);
    const float horizontal = std::sqrt(local.x * local.x + local.z * local.z);
    Quat target = root.Rotation();
    // A target straight above or below has no usable yaw, so the head keeps the body's direction.
    if (horizontal >= 0.0001f) {
        // In the guest's own frame, a target equally far to the right and ahead gives a yaw of 45
        // degrees, which a limit of 30 would cut to 30. Pitch has the opposite sign: a higher
        // target gives a negative angle.
        const float yaw = std::clamp(std::atan2(local.x, local.z) * Math::Rad2Deg, -maxHeadYaw, maxHeadYaw);
        const float pitch =
            std::clamp(-std::atan2(local.y, horizontal) * Math::Rad2Deg, -maxHeadPitch, maxHeadPitch);
        target = root.Rotation() * Math::Euler(pitch, yaw, 0);
    }
    if (!guest.PoseInitialized) {
        // The first pose is taken over directly, otherwise the head would swing in from an unset
        // rotation.
        guest.SmoothedHeadRotation = target;
        guest.PoseInitialized = true;
    } else {
        // The exponential share makes the turning speed independent of the frame rate: a rate of 5
        // and a step of 0.1 s cover 1 - exp(-0.5), about 0.39 of the remaining angle.
        guest.SmoothedHeadRotation =
            glm::slerp(guest.SmoothedHeadRotation, target, 1.0f - std::exp(-headTurnLerp * dt));
    }
    if (Transform* headAnchor = guest.HeadAnchor.Get())
        headAnchor->SetPositionAndRotation(head, guest.SmoothedHeadRotation);

    auto drift = [&](float offset) {
        // Noise of about 0 to 1 is spread to -1 to 1. The different offsets keep the three axes
        // from moving together.
        return 2.0f * Math::PerlinNoise((now + offset + guest.DriftSeed) * 0.35f, guest.DriftSeed) - 1.0f;
    };
    // Added to the left hand and subtracted from the right, so the hands drift in opposite
    // directions; the vertical part is reduced to 0.4.
    const Vec3 wobble = Vec3(drift(11), 0.4f * drift(53), drift(83)) * handDriftAmplitude;
    if (Transform* left = guest.HandLAnchor.Get())
        left->SetPositionAndRotation(
            ClampAboveTable(root.TransformPoint(leftHandLocalOffset * scale) + wobble), root.Rotation());
    if (Transform* right = guest.HandRAnchor.Get())
        right->SetPositionAndRotation(
            ClampAboveTable(root.TransformPoint(rightHandLocalOffset * scale) - wobble), root.Rotation());
}

// Only ever raises a point, and only one over the table's footprint. The table top goes through
// ToDisplay first, so the clearance is measured from where the table is shown.
Vec3 VRBestFriendGuests::ClampAboveTable(Vec3 point) const {
    if (!hasTableTop) return point;
    if (point.x < tableBounds.min.x || point.x > tableBounds.max.x || point.z < tableBounds.min.z ||
        point.z > tableBounds.max.z)
        return point;
    const Vec3 top = qz::VRTabletopPresentation::ToDisplay(GetObject().GetScene(),
                                                           Vec3(point.x, tableBounds.max.y, point.z));
    point.y = std::max(point.y, top.y + handClearanceAboveTable * scale);
    return point;
}

void VRBestFriendGuests::UpdateReaction(Guest& guest, float nearest, float now) {
    SeatedAvatarRig* rig = guest.Rig.Get();
    if (!rig) return;
    // The bite comes first, because the order may already be finished at the moment of eating and
    // the next check would cancel the motion.
    if (now <= guest.BiteUntil) {
        rig->SetReaction(biteLeanAngle, biteHeadPitch);
        return;
    }
    if (!HasOrder(guest) || std::isinf(nearest)) {
        rig->SetReaction(0, 0);
        return;
    }
    float t = 1;
    // The lean grows from 0 at approachRadius to full at eatReachForward: with 0.6 and 0.2, meat
    // at 0.4 gives -0.2 / -0.4 = 0.5. Equal radii would divide by zero and give no lean. An open
    // feed goes straight to full.
    if (!guest.EatEnabled())
        t = eatReachForward == approachRadius
                ? 0.0f
                : Math::Clamp01((nearest - approachRadius) / (eatReachForward - approachRadius));
    rig->SetReaction(t * maxLeanAngle, t * awaitHeadPitch);
}

// Learns the mouth's position while the guest sits upright: a rig is present, no meat is held by
// anyone and no bite is running. Any disturbance starts the wait again.
void VRBestFriendGuests::UpdateRestMouth(Guest& guest, float nearest, float now) {
    const bool still = guest.Rig && std::isinf(nearest) && now > guest.BiteUntil;
    if (!still) {
        guest.UprightSince = -Infinity;
        return;
    }
    // Minus infinity means that the wait has not begun, so the first quiet frame sets its start.
    if (std::isinf(guest.UprightSince)) guest.UprightSince = now;
    if (now - guest.UprightSince >= RestMouthSettleSeconds) {
        // Stored in the root's space, so it follows if the guest is moved. It is measured again in
        // each quiet frame after the wait.
        guest.RestMouthLocal = guest.Root->InverseTransformPoint(MouthPosition(guest));
        guest.HasRestMouth = true;
    }
}

void VRBestFriendGuests::UpdateBubble(Guest& guest) {
    VRGuestOrderBubble* bubble = guest.Bubble.Get();
    if (!bubble) return;
    const Transform& root = *guest.Root;
    const SeatedAvatarRig* rig = guest.Rig.Get();
    Vec3 head = root.TransformPoint(headLocalOffset * scale);
    if (rig && rig->HeadBone())
        head = rig->HeadBone()->Position();
    else if (const Transform* anchor = guest.HeadAnchor.Get())
        head = anchor->Position();
    // A height of 0 means no rig has been measured yet, and the configured head offset stands in.
    // The bubble follows the head sideways but not up and down.
    const float h = guest.RestHeadHeight > 0 ? guest.RestHeadHeight : headLocalOffset.y * scale;
    Vec3 target{head.x, root.Position().y + h + bubbleHeadClearance * scale, head.z};
    // Over the head, but not over the posters on the wall behind, where the player would read both at once.
    if (Camera* camera = Camera::Main(); camera && !VRWallGuidePoster::Live().empty()) {
        std::vector<WallPanel> panels;
        for (VRWallGuidePoster* poster : VRWallGuidePoster::Live()) {
            const Transform& t = poster->GetTransform();
            const Vec3 normal = Math::Normalized(t.Forward());
            const Vec3 right = glm::cross(normal, Math::Up);
            // A poster facing straight up or down has no horizontal right axis, so it cannot be
            // used as a wall panel.
            if (glm::length(right) < 1e-4f) continue;
            panels.push_back({t.Position(),
                              Math::Normalized(right),
                              normal,
                              {poster->Width() / 2, VRWallGuidePoster::Size.y / 2}});
        }
        // Half the bubble's canvas in world units, used for both directions.
        const float half = VRGuestOrderBubble::CanvasSize / 2 * bubbleScale;
        target = ClearOfWallPanels(camera->GetTransform().Position(), target, {half, half}, panels);
    }
    bubble->SetTargetPosition(target, head);
}

// Slides the bubble sideways until it no longer covers a panel as seen from the eye. The test is
// made on the panel's plane, and the shift is scaled back to the bubble's depth.
Vec3 VRBestFriendGuests::ClearOfWallPanels(Vec3 eye, Vec3 target, Vec2 halfSize,
                                           const std::vector<WallPanel>& panels) {
    Vec3 at = target;
    // Two rounds, so that a slide off one panel onto its neighbour is caught as well.
    for (int round = 0; round < 2; ++round)
        for (const WallPanel& panel : panels) {
            const Vec3 ray = at - eye;
            const float towards = glm::dot(ray, panel.normal);
            // The line of sight runs along the panel's plane and never meets it, and the division
            // below would fail.
            if (std::abs(towards) < 1e-4f) continue;
            // How much larger everything at the bubble's depth looks on the panel's plane.
            const float t = glm::dot(panel.centre - eye, panel.normal) / towards;
            if (t <= 1) continue;  // the panel is not behind the bubble
            const Vec3 seen = eye + ray * t - panel.centre;
            const float s = glm::dot(seen, panel.right);
            const float reach = panel.halfSize.x + halfSize.x * t + BubblePanelMargin;
            if (std::abs(s) >= reach || std::abs(seen.y) >= panel.halfSize.y + halfSize.y * t) continue;
            // The shorter way out wins. With t = 2, half widths 0.5 and 0.1 and no margin, reach
            // is 0.7; at s = 0.2 the ways are -0.9 and 0.5, so the bubble moves 0.5 / 2 = 0.25
            // along right.
            const float left = -reach - s, right = reach - s;
            const float slide = (std::abs(left) < std::abs(right) ? left : right) / t;
            const Vec3 moved = at + panel.right * slide;
            // Measured from the original target, so the slides of both rounds together stay within
            // the limit. A slide that would go too far is dropped, and the bubble stays in front
            // of that panel.
            if (glm::length(Vec2(moved.x - target.x, moved.z - target.z)) > MaxBubbleSlide + 1e-4f) continue;
            at = moved;
        }
    return at;
}

}  // namespace qz::vr
