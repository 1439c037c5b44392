/*
 * Feeds a networked cursor from tracked hands. OnStep refreshes hover targets and binds the driver
 * to a cursor it has authority over in its own scene; that cursor then calls Poll, which runs the
 * press from grab to release. Inside Poll the attach state is evaluated first, then the wrist flip
 * and mouth snap, and last the screen point, press flag and any throw, since each step reads what
 * the earlier ones left. The state belongs to one press of the active hand, except the solved
 * mouth point, which is kept per seat.
 */
#include "vr/hands/online/VRNetCursorDriver.h"

#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/cursor/NetProjection.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/Veggy.h"
#include "match/vr/VRGrabContact.h"
#include "match/vr/VRTabletop.h"
#include "shell/app/SystemManager.h"
#include "vr/hands/interaction/VRGrabDebugVisualizer.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/table/VRPanPlacementAssist.h"
#include "vr/table/VRSeatTableware.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::vr {

using namespace engine;

namespace {

// A missing manager counts as no input, so hovering, flips, snaps and throws all stay off until
// one exists.
bool GameTakesInput() {
    const GameManager* manager = GameManager::Instance();
    return manager && manager->CanInput();
}

Vec2 ScreenSize() {
    const IVec2 size = RenderTarget::ScreenSize();
    // A size below 2 becomes 1, so the divisions that normalize screen points cannot divide by
    // zero.
    return {size.x < 2 ? 1.0f : static_cast<float>(size.x), size.y < 2 ? 1.0f : static_cast<float>(size.y)};
}

}  // namespace

// ---- Hands ----

bool VRNetCursorDriver::Hand::GrabPressed() const {
    if (!hasButtons || !xr::XrSystem::IsActive()) return false;
    const xr::HandState& state = xr::XrSystem::GetHand(side);
    return state.gripButton.IsPressed() || state.triggerButton.IsPressed();
}

Transform* VRNetCursorDriver::Hand::Controller() const {
    Transform* attach = attachPoint.Get();
    if (!attach) return nullptr;
    Object* parent = attach->GetObject().Parent();
    // The fallback to the grab point itself means this is null only when the attach point is gone.
    // Poll relies on that when it dereferences the result.
    return parent ? &parent->GetTransform() : attach;
}

IHoverTargetProvider* VRNetCursorDriver::AddHand(Transform* attachPoint, xr::Hand side, bool isLeft,
                                                 VRMeatInteractor* source) {
    // Each Hand lives on the heap because activeHand, the debug visualizer's entry list and the
    // returned provider all keep its address while the vector may grow. The driver keeps
    // ownership.
    auto hand = std::make_unique<Hand>();
    hand->attachPoint = Ref<Transform>(attachPoint);
    hand->side = side;
    hand->isLeft = isLeft;
    if (source) {
        hand->searchRadius = source->GrabRadius();
        hand->stickyMargin = source->HoverStickyMargin();
        hand->source = Ref<VRMeatInteractor>(*source);
        if (VRGrabDebugVisualizer::Enabled)
            VRGrabDebugVisualizer::Install(*source).SetOnlineSource(this, &hand->debugEntries);
    }
    hands.push_back(std::move(hand));
    if (!activeHand) activeHand = hands.back().get();
    return hands.back().get();
}

Transform* VRNetCursorDriver::ResolveHead() {
    // The head is cached and looked up again only once the reference is empty. The rig's head
    // takes precedence over the main camera.
    if (headTransform) return headTransform.Get();
    if (xr::XrRig* rig = xr::XrRig::Current(); rig && rig->head)
        headTransform = rig->head;
    else if (Camera* camera = Camera::Main())
        headTransform = Ref<Transform>(camera->GetTransform());
    return headTransform.Get();
}

MeatThrowSettings& VRNetCursorDriver::Settings() {
    if (!throwSettings) throwSettings = Ref<MeatThrowSettings>(MeatThrowSettings::FindOrDefault(this));
    return *throwSettings;
}

float VRNetCursorDriver::Now() const {
    // Attach state, release samples and the flip timeout share this clock. Snap dwell and dither
    // run on real time instead, so values of the two must not be compared.
    return TimeSource ? TimeSource() : static_cast<float>(Time::SinceStart());
}

void VRNetCursorDriver::SendHaptic(const Hand* hand) const {
    if (hand && hand->haptics && xr::XrSystem::IsActive())
        xr::XrSystem::SendHaptic(hand->side, HapticAmplitude, HapticDuration);
}

bool VRNetCursorDriver::HoldsWith(Vec3 tip) const {
    const Transform* attach = activeHand ? activeHand->attachPoint.Get() : nullptr;
    // The tip is matched by position, within 1 cm of the active hand's grab point. The other hand
    // therefore fails this test unless the two tips coincide.
    if (!attach || glm::distance(attach->Position(), tip) > 0.01f) return false;
    const Cursor* bound = cursor.Get();
    // A press that touched nothing has kind None and does not count as taking something; a held
    // piece counts whatever the press state.
    return (pressInProgress && pressRequest.kind != VRGrabTargetKind::None) ||
           (bound && bound->IsHoldingMeat());
}

// ---- Frame step: hover and binding ----

void VRNetCursorDriver::OnStep() {
    UpdateHover();
    // Binding is retried in each step until a cursor qualifies, and starts again if the bound one
    // goes away.
    if (cursor) return;
    for (Cursor* candidate : World::FindAll<Cursor>()) {
        if (!candidate->HasAuthority() || candidate->GetObject().GetScene() != GetObject().GetScene())
            continue;
        cursor = Ref<Cursor>(*candidate);
        candidate->SetInputSource(this);
        break;
    }
}

void VRNetCursorDriver::OnLateStep() {
    KeepHeldPieceInTool();
}

// The player sees the piece it holds at its own tool's tip. Its avatar's tool, which carries the piece for
// the others, is hidden here and stands where the others should see the hand: turned from the
// controller as the avatar holds it, and at a served dish's item rather than at the copy.
void VRNetCursorDriver::KeepHeldPieceInTool() {
    Cursor* bound = cursor.Get();
    Meat* held = bound ? bound->HoldMeatObject() : nullptr;
    MeatHoldVisual* visual = held ? held->GetObject().GetComponentInChildren<MeatHoldVisual>(true) : nullptr;
    Transform* tip = visual && activeHand ? activeHand->attachPoint.Get() : nullptr;
    if (!tip) visual = nullptr;
    // Detach only if the visual still sits in the socket this driver gave it. If something else
    // has attached it elsewhere since, detaching would undo that newer placement.
    if (MeatHoldVisual* previous = heldVisual.Get();
        previous && (previous != visual || heldSocket.Get() != tip) && previous->Socket() == heldSocket.Get())
        previous->Detach();
    heldVisual = Ref<MeatHoldVisual>(visual);
    heldSocket = Ref<Transform>(tip);
    if (visual) visual->AttachTo(tip);
}

void VRNetCursorDriver::OnDestroyed() {
    if (MeatHoldVisual* previous = heldVisual.Get(); previous && previous->Socket() == heldSocket.Get())
        previous->Detach();
    // A cursor that outlives its driver must not poll a destroyed one.
    if (Cursor* bound = cursor.Get(); bound && bound->InputSource() == this) bound->SetInputSource(nullptr);
}

void VRNetCursorDriver::UpdateHover() {
    Cursor* bound = cursor.Get();
    // During a snap the cursor is at the eat area and not at the hand, so no search is made: the
    // active hand shows the held piece as its target and the others show none.
    if (isSnapping) {
        for (auto& hand : hands) {
            hand->debugEntries.clear();
            hand->hoverTarget = {};
        }
        if (activeHand && bound)
            if (Meat* held = bound->HoldMeatObject()) activeHand->hoverTarget = Ref<Component>(*held);
        return;
    }
    // Hover only matters while the cursor is free to take something, so holding a piece or
    // pressing clears it for both idle and active hands.
    const bool off = !bound || !NetProjection::HasOverride() || !GameTakesInput() || bound->IsHoldingMeat() ||
                     bound->IsPressingLocal();
    for (auto& hand : hands) {
        if (off) {
            hand->hoverTarget = {};
            continue;
        }
        hand->debugEntries.clear();
        hand->hoverTarget = Ref<Component>(HoverSearch(*hand));
    }
}

// Tries three sources in order of preference: a contact with the tool, a vegetable served at the
// seat, then the cursor's own screen pick. The current hover target is passed to the first so that
// the sticky margin can favour it.
Component* VRNetCursorDriver::HoverSearch(Hand& hand) {
    Transform* attach = hand.attachPoint.Get();
    if (!attach) return nullptr;
    Collider* collider = nullptr;
    if (Component* touched = VRMeatInteractor::FindContactTarget(
            attach->Position(), attach->Forward(), hand.hoverTarget.Get(), GetObject().GetScene(), collider,
            &hand.debugEntries, hand.searchRadius, hand.stickyMargin))
        return touched;
    const Scene* scene = GetObject().GetScene();
    if (Veggy* served = VRSeatTableware::TouchedVegetable(attach->Position(), hand.searchRadius, scene))
        return served;
    Cursor::PressPickResult pick;
    const Vec3 screen =
        NetProjection::WorldToFakeScreen(VRTabletopPresentation::ToLogical(scene, attach->Position()));
    // A vegetable shown elsewhere is not where it stands.
    if (Cursor::TryPickPressTarget(screen, pick) && pick.veggy &&
        pick.veggy->GetObject().GetScene() == scene &&
        !VRTabletopProp::For(pick.veggy->GetComponent<Collider>()))
        return pick.veggy;
    return nullptr;
}

// ---- The cursor's poll ----

void VRNetCursorDriver::PushReleaseSample(Hand& hand) {
    MeatThrowSettings& settings = Settings();
    // Stays empty when device velocity is switched off, the hand has no source or the read fails;
    // the tracker then gets positions alone. The attach point must be alive here, which the
    // callers check.
    std::optional<ReleaseVelocityTracker::DeviceVelocity> device;
    ReleaseVelocityTracker::DeviceVelocity read;
    if (ControllerVelocitySource* velocity = hand.VelocitySource();
        settings.useDeviceVelocity && velocity && velocity->TryGetDeviceVelocity(read))
        device = read;
    Transform* controller = hand.Controller();
    hand.releaseVelocity.Push(hand.attachPoint->Position(), controller ? controller->Position() : Vec3(0.0f),
                              device, Now());
}

void VRNetCursorDriver::Poll(Cursor::PollData& data) {
    data.isVRGrab = true;
    data.vrGrabRequest = {};
    auto rememberButtons = [this] {
        // Runs on both ways out of Poll. A button held while the driver cannot act is thus
        // remembered as down, and must be released before it can start a press.
        for (auto& hand : hands) hand->wasGrabPressed = hand->GrabPressed();
    };
    // Without a grab point or projection nothing can be aimed, so the press and snap are dropped.
    // As pressInProgress is cleared here, no throw is resolved for it later.
    if (!activeHand || !activeHand->attachPoint || !NetProjection::HasOverride()) {
        isSnapping = pressInProgress = false;
        grabAttachState = {};
        pressRequest = {};
        data.grabAttachStarted = false;
        data.isPress = false;
        data.isLeftHand = activeHand && activeHand->isLeft;
        rememberButtons();
        return;
    }
    // A press starts on the first hand whose grab goes down; the other hand waits for its own.
    if (!pressInProgress)
        for (auto& hand : hands) {
            // Only the change from up to down starts a press, and the first hand in list order
            // wins if both go down in one poll.
            if (!hand->attachPoint || !hand->GrabPressed() || hand->wasGrabPressed) continue;
            activeHand = hand.get();
            snappedDuringPress = false;
            pressInProgress = true;
            hand->releaseVelocity.Reset();
            Transform* controller = hand->Controller();
            grabAttachState.Begin(controller->Position(), Now(), true);
            Transform* attach = hand->attachPoint.Get();
            // Searches afresh instead of reading hoverTarget, which UpdateHover may have cleared
            // or filled for an earlier hand position.
            Component* target = HoverSearch(*hand);
            // The request is fixed at the moment of the press. Later polls send the same one, even
            // after the hand has moved off the target, until another press replaces it.
            pressRequest = VRGrabContact::CreateRequest(target, attach->Position(), attach->Forward());
            pressScreen.reset();
            if (const auto* veggy = dynamic_cast<Veggy*>(target))
                pressScreen = NetProjection::WorldToFakeScreen(veggy->GetTransform().Position());
            break;
        }
    // Taken after the loop, which may just have switched the active hand.
    Hand& hand = *activeHand;
    data.isLeftHand = hand.isLeft;
    data.vrGrabRequest = pressRequest;
    const bool grabPressed = pressInProgress && hand.GrabPressed();
    if (pressInProgress) {
        // Must come before UpdateMouthSnap and the throw check, as both read IsAttached.
        grabAttachState.Evaluate(hand.Controller()->Position(), Now());
        PushReleaseSample(hand);
    }
    data.grabAttachStarted = grabAttachState.IsAttached;

    UpdateWristFlip(grabPressed);
    UpdateMouthSnap(grabPressed);
    // Stays set until the next press, so a piece pulled back from the mouth cannot be thrown by
    // the release of that same press.
    if (isSnapping && pressInProgress) snappedDuringPress = true;

    // A snap let go at the mouth ends in this poll: the release still happens at the snap point, so that
    // the piece is eaten there and not dropped where the hand is.
    if (isSnapping || snapEndedByRelease) {
        data.mousePosition = GetDitheredSnapScreen();
        // A quick release is stretched to the minimum dwell. Let go 0.05 s after the snap began,
        // the press is still reported until 0.12 s; the poll after that ends the snap and reports
        // the release at the snap point.
        const bool dwelling = isSnapping && Time::RealSinceStart() - snapStartTime < minSnapDwellSeconds;
        data.isPress = grabPressed || dwelling;
    } else {
        data.mousePosition = pressScreen ? *pressScreen : ToScreen(hand.attachPoint->Position());
        data.isPress = grabPressed;
    }
    snapEndedByRelease = false;

    // pressInProgress still holds the previous poll's result here, so this is true in just the one
    // poll where the press ends.
    if (pressInProgress && !data.isPress) {
        if (Vec3 velocity; TryResolveThrow(hand, velocity)) {
            data.throwVelocity = velocity;
            data.throwOrigin =
                VRTabletopPresentation::ToLogical(GetObject().GetScene(), hand.attachPoint->Position());
            VRThrowNotice::ShowOnce();
            SendHaptic(&hand);
        }
    }
    pressInProgress = data.isPress;
    // The attach state is cleared only after the throw is resolved, because TryResolveThrow
    // refuses a grab that is not attached.
    if (!data.isPress) {
        grabAttachState = {};
        pressScreen.reset();
    }
    rememberButtons();
}

Vec3 VRNetCursorDriver::ToScreen(Vec3 world) const {
    return NetProjection::WorldToFakeScreen(VRTabletopPresentation::ToLogical(GetObject().GetScene(), world));
}

// Returns false with a zero velocity unless a held, attached piece that never snapped during this
// press is released with a throwing motion. The caller then leaves the throw fields alone and the
// release is an ordinary drop.
bool VRNetCursorDriver::TryResolveThrow(Hand& hand, Vec3& velocity) {
    velocity = Vec3(0.0f);
    Cursor* bound = cursor.Get();
    if (!hand.attachPoint || snappedDuringPress || !bound || !bound->IsHoldingMeat() ||
        !grabAttachState.IsAttached || !GameTakesInput())
        return false;
    MeatThrowSettings& settings = Settings();
    PushReleaseSample(hand);
    Vec3 v = hand.releaseVelocity.ResolvePeak(settings.releasePeakWindow);
    // The speed is capped before the gesture test, so the test judges the velocity that would
    // actually be sent. Scaling the unit vector keeps the direction.
    if (glm::length(v) > settings.maxReleaseSpeed) v = glm::normalize(v) * settings.maxReleaseSpeed;
    if (!settings.IsThrowGesture(v)) return false;
    if (settings.suppressThrowOverSurface) {
        const Vec3 at =
            VRTabletopPresentation::ToLogical(GetObject().GetScene(), hand.attachPoint->Position());
        bool over = VRPanPlacementAssist::IsOverPan(at, PanSnapMargin);
        if (!over) {
            const VRShichirinLayout* layout = VRShichirinLayout::ForScene(GetObject().GetScene());
            // Scenes without a grill layout fall back to the plain table test.
            over = layout ? layout->IsAboveSupport(at) : Meat::IsAboveTable(at);
        }
        // Over a pan or support the release is more likely a placement, so the upward speed, a
        // swing threshold scaled by the over-pan multiplier and the forward speed decide whether
        // it still counts as a throw.
        if (VRMeatInteractor::ShouldSuppressThrowOverSurface(
                over, v, settings.minThrowUpwardSpeed,
                settings.swingThrowSpeedThreshold * settings.overPanThrowSpeedMultiplier,
                VRMeatInteractor::ThrowForward(this), settings.overSurfaceForwardThrowSpeed))
            return false;
    }
    velocity = v;
    return true;
}

// ---- Wrist flip ----

void VRNetCursorDriver::UpdateWristFlip(bool grabPressed) {
    // Tracking begins in the first poll where the grab is down and the cursor reports a held
    // piece, which can be later than the press. It ends as soon as either is no longer true.
    Cursor* bound = cursor.Get();
    Meat* held = bound ? bound->HoldMeatObject() : nullptr;
    const auto flipped = [](const Meat& meat) { return meat.SideValue() == static_cast<int>(Meat::Side::B); };
    if (grabPressed && held) {
        if (!wristFlip.IsActive()) {
            wristFlip.Begin(flipped(*held));
            MeatHoldVisual* visual = held->GetObject().GetComponentInChildren<MeatHoldVisual>(true);
            flipVisual = Ref<MeatHoldVisual>(visual);
            // The visual follows the hand rigidly while tracked, and its HeldRotation is what the
            // detector measures.
            if (visual) visual->SetRigidFollow(true, activeHand->attachPoint.Get());
            VRThrowNotice::Dismiss();
        } else if (MeatHoldVisual* visual = flipVisual.Get()) {
            // Update latches its request before GameTakesInput is asked. A roll refused by the
            // game is therefore tried again only after the pending timeout, if the hand is still
            // turned.
            if (wristFlip.Update(visual->HeldRotation(), Now(), flipped(*held)) && GameTakesInput()) {
                bound->RequestFlipHeldMeat();
                SendHaptic(activeHand);
            }
        }
        return;
    }
    if (wristFlip.IsActive()) {
        // The release limit is lower than the one used while holding: an unflipped piece at tilt
        // 94 stays as it is in the hand (below 98) but is turned when let go (above 90).
        if (held && wristFlip.ShouldFlipOnRelease(flipped(*held)) && GameTakesInput())
            bound->RequestFlipHeldMeat();
        if (MeatHoldVisual* visual = flipVisual.Get()) visual->SetRigidFollow(false, nullptr);
        flipVisual = {};
    }
    wristFlip.End();
}

// ---- Mouth snap ----

bool VRNetCursorDriver::IsHandAtMouth(const Hand* hand, float radius) {
    Transform* head = ResolveHead();
    if (!hand || !hand->attachPoint || !head) return false;
    // Only the heading turns the offset, so nodding does not swing the mouth point forward or
    // back.
    const Quat heading = Math::AngleAxis(head->EulerAngles().y, Math::Up);
    const Vec3 mouth = head->Position() + heading * mouthLocalOffset;
    return glm::length(hand->attachPoint->Position() - mouth) <= radius;
}

void VRNetCursorDriver::UpdateMouthSnap(bool grabPressed) {
    Cursor* bound = cursor.Get();
    // A snap may begin once the grab has attached, or earlier if the cursor says the held piece
    // can attach.
    const bool allowed = bound && bound->IsHoldingMeat() &&
                         (grabAttachState.IsAttached || bound->CanAttachHeldMeat()) && GameTakesInput();
    const double now = Time::RealSinceStart();
    if (isSnapping) {
        const bool dwelt = now - snapStartTime >= minSnapDwellSeconds;
        // A snap ends when it is no longer allowed, when the button is up and the dwell is over,
        // or when a pressing hand leaves the exit radius. The enter radius is smaller, so a hand
        // 0.22 m away keeps a snap but cannot start one, which stops flicker at the edge.
        if (!allowed || (!grabPressed && dwelt) ||
            (grabPressed && !IsHandAtMouth(activeHand, mouthExitRadius))) {
            isSnapping = false;
            // Set only for a real release, which makes Poll use the snap point once more. A hand
            // that moved away goes straight back to its own position.
            snapEndedByRelease = allowed && !grabPressed;
        }
        return;
    }
    Vec2 ignored;
    // The resolve comes last because it may raycast through many candidates. Its output is ignored
    // here, as GetDitheredSnapScreen reads the cached copy.
    if (grabPressed && allowed && IsHandAtMouth(activeHand, mouthEnterRadius) &&
        TryResolveSnapScreen(ignored)) {
        isSnapping = true;
        snapStartTime = now;
        SendHaptic(activeHand);
    }
}

bool VRNetCursorDriver::TryResolveSnapScreen(Vec2& normalized) {
    const SystemManager* system = SystemManager::Current();
    const uint32_t seat = system ? system->MyNetID() : 0;
    // A solved point is reused while the seat stays the same. Failures are not cached, so each
    // attempt searches again, but the warning appears once until a search succeeds.
    if (hasSnapScreen && snapScreenNetId == seat) {
        normalized = snapScreenNormalized;
        return true;
    }
    // Eat area ids start at 1 while seats start at 0, so seat 2 looks for area 3.
    const int want = static_cast<int>(seat) + 1;
    for (EatAreaCollider* area : World::FindAll<EatAreaCollider>()) {
        if (area->ID() != want || !area->IsActiveAndEnabled()) continue;
        if (TrySolveScreenForEatArea(*area, normalized)) {
            snapScreenNetId = seat;
            snapScreenNormalized = normalized;
            hasSnapScreen = true;
            warnedNoEatArea = false;
            return true;
        }
    }
    if (!warnedNoEatArea) {
        warnedNoEatArea = true;
        Log::Warning("[VRNetCursorDriver] 自席の食べエリア(id={})を解決できないため口元食べを無効化します",
                     want);
    }
    return false;
}

Vec3 VRNetCursorDriver::GetDitheredSnapScreen() const {
    const Vec2 size = ScreenSize();
    const auto k = static_cast<int64_t>(std::floor(Time::RealSinceStart() / 0.05));
    // The sign changes every 0.05 s, so the point keeps moving while the hand is still. On a
    // screen 1920 wide it shifts by 2.88 pixels either way, and only in x.
    const float dither = k % 2 != 0 ? -0.0015f : 0.0015f;
    return {(snapScreenNormalized.x + dither) * size.x, snapScreenNormalized.y * size.y, 0.0f};
}

bool VRNetCursorDriver::TrySolveScreenForEatArea(const EatAreaCollider& area, Vec2& normalized) const {
    Vec3 c = area.GetTransform().Position();
    // Half sizes used when the area has no collider to measure.
    Vec3 e{0.1f, 0.0f, 0.1f};
    if (const auto* collider = area.GetComponent<Collider>()) {
        const Bounds b = collider->WorldBounds();
        c = b.Center();
        e = b.Extents();
    }
    const float d = std::sqrt(0.5f);
    const std::array<Vec2, 9> directions{Vec2{0, 0},   Vec2{0, -1}, Vec2{0, 1},  Vec2{-1, 0}, Vec2{1, 0},
                                         Vec2{-d, -d}, Vec2{d, -d}, Vec2{-d, d}, Vec2{d, d}};
    const Vec2 size = ScreenSize();
    // Starts at the centre and moves outwards to 35% and 70% of the half size. With e.x = 0.2, the
    // direction {1, 0} at 0.35 aims 0.07 to the side; dir.y is applied to world z.
    for (float f : {0.0f, 0.35f, 0.7f})
        for (const Vec2& dir : directions) {
            // At f = 0 every direction gives the centre, so only {0, 0} is let through.
            if (f == 0 && (dir.x != 0 || dir.y != 0)) continue;
            const Vec3 target{c.x + f * e.x * dir.x, c.y, c.z + f * e.z * dir.y};
            Vec3 screen;
            if (!TrySolveScreenForWorld(target, screen)) continue;
            // Clamping comes before the check, so the point verified is exactly the point
            // returned.
            const Vec2 n = glm::clamp(Vec2(screen.x / size.x, screen.y / size.y), Vec2(0.0f), Vec2(1.0f));
            if (VerifyEatArea({n.x * size.x, n.y * size.y, 0.0f}, area.ID())) {
                normalized = n;
                return true;
            }
        }
    return false;
}

// Finds the screen point by correcting its own error: project the guess, simulate where the piece
// would land, then shift the guess by the miss. If the piece lands at x = 0.96 for a target of
// 1.00, the next guess moves by 0.04.
bool VRNetCursorDriver::TrySolveScreenForWorld(Vec3 target, Vec3& screen) const {
    Vec3 guess = target;
    bool found = false;
    for (int round = 0; round < 4; ++round) {
        screen = NetProjection::WorldToFakeScreen(guess);
        Vec3 world;
        if (!SimulateMeatPosition(screen, world)) return false;
        found = true;
        const Vec2 miss{target.x - world.x, target.z - world.z};
        // The squared limit of 1e-8 means a miss under 0.0001 units. After four rounds the last
        // point is returned even if it is not that close, and VerifyEatArea decides whether it
        // will do.
        if (glm::dot(miss, miss) < 1e-8f) return true;
        guess += Vec3(miss.x, 0.0f, miss.y);
    }
    return found;
}

bool VRNetCursorDriver::SimulateMeatPosition(Vec3 screen, Vec3& world) const {
    const Ray ray = NetProjection::ScreenPointToRay(screen);
    auto hit = Physics::Raycast(ray, 100.0f, Physics::LayerBit(TableLayers::Table));
    if (!hit) return false;
    // The piece is placed back along the ray from the table hit by DRAG_Y, so a slanted ray also
    // shifts it sideways. That shift is why the solver needs to iterate.
    world = hit->point - ray.direction * Meat::DRAG_Y;
    return true;
}

bool VRNetCursorDriver::VerifyEatArea(Vec3 screen, int wantId) const {
    Vec3 held;
    if (!SimulateMeatPosition(screen, held)) return false;
    // Looks straight down from one unit above the simulated piece, with triggers included. The
    // first collider hit must carry the tag and the wanted id, so another area on top makes the
    // candidate fail.
    auto hit = Physics::Raycast(Ray(held + Math::Up, -Math::Up), 100.0f, Physics::LayerBit(TableLayers::Area),
                                TriggerQuery::Include);
    if (!hit || !hit->collider || !hit->collider->CompareTag("eat_area")) return false;
    const auto* area = hit->collider->GetComponent<EatAreaCollider>();
    return area && area->ID() == wantId;
}

}  // namespace qz::vr
