/*
 * Each step turns the toggle input into a wish, then enters or leaves the peek when that wish and
 * CanPeek disagree with what is showing. Entering swaps the fixed camera for a reusable rig, keeps
 * the fixed camera as the NetProjection override, and freezes the local cursor through holdSource;
 * Cursor::WorldMapper then moves cursors to where the rig's camera sees their table points. While
 * the peek shows, overlays are reconciled every half second and name tags are placed in the late
 * step. Changes to shared state have their own flags, so leaving puts back only what was changed.
 * The input source can outlast the peek, held by the release gate.
 */
#include "online/flat/PCViewPeekController.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "match/Beer.h"
#include "match/GameManager.h"
#include "match/cursor/NetProjection.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/flat/FlatOnlineSetup.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/text/TextSetting.h"

namespace qz {

using namespace engine;
using qz::input::ButtonID;
using qz::input::InputDeviceState;

namespace {

Vec2 ScreenSize() {
    return Vec2(RenderTarget::ScreenSize());
}

// Finds where the ray meets the horizontal plane at this height. From y = 1.1 with direction y =
// -0.5 and height 0.1, t = (0.1 - 1.1) / -0.5 = 2. A nearly level ray would divide by almost zero,
// and t <= 0 means the plane lies behind the origin, so both give nothing.
std::optional<Vec3> CrossPlane(const Ray& ray, float height) {
    if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t <= 0) return std::nullopt;
    return ray.At(t);
}

// Without an input manager every button reads as not pressed.
bool LogicalButton(ButtonID id, bool down) {
    auto* manager = qz::input::InputManager::Instance();
    if (!manager) return false;
    return down ? manager->GetButtonDown(id, 0) : manager->GetButton(id, 0);
}

}  // namespace

// Scales the frozen 0..1 position by the present screen size on each poll, so the cursor keeps its
// relative place if the window is resized: 0.25 across 1920 pixels gives 480.
void PCViewPeekController::PeekHoldInputSource::Poll(Cursor::PollData& data) {
    const Vec2 size = ScreenSize();
    data.mousePosition = {frozenNormalized.x * size.x, frozenNormalized.y * size.y, 0.0f};
    data.isPress = false;
}

// The mapper captures this, so it must not stay in Cursor::WorldMapper after the component is
// gone; ExitPeek and OnDestroyed take it out. Until this has run, sync is null and CanPeek
// refuses.
void PCViewPeekController::Initialize(PlayerAvatarSync* avatar, FixedViewAvatarDriver* driver, float height) {
    sync = avatar;
    fixedDriver = driver;
    tableHeight = height;
    peekWorldMapper = [this](Vec2 normalized) { return MapCursorToPeekScreen(normalized); };
}

// Tests held buttons, not fresh presses. The toggle inputs (Tab, right mouse button, L) are not
// among them, so leaving with one of those does not by itself close the release gate.
bool PCViewPeekController::AnyPressHeld() {
    return InputDeviceState::GetMouseButton(0) || LogicalButton(ButtonID::A, false) ||
           LogicalButton(ButtonID::ZL, false) || LogicalButton(ButtonID::ZR, false);
}

void PCViewPeekController::RefreshAllCursors() {
    for (Cursor* c : World::FindAll<Cursor>()) c->RefreshDisplay();
}

// Asked again on every step, so losing any of these conditions also ends a peek that is already
// showing.
bool PCViewPeekController::CanPeek() const {
    GameManager* manager = GameManager::Instance();
    return manager && manager->CanInput() && sync && sync->IsSpawnedForPeer() && fixedDriver;
}

void PCViewPeekController::OnStep() {
    // The gate outlives the peek: the cursor keeps holdSource until the first step with nothing
    // held, and only then gets its normal input back. Entry below waits for the gate, so a peek
    // and a closed gate never overlap.
    if (releaseGateActive && !AnyPressHeld()) {
        releaseGateActive = false;
        if (didSetInputSource && localCursor) localCursor->SetInputSource(nullptr);
        didSetInputSource = false;
    }
    using engine::input::Key;
    // This flips the wish, not the peek itself. A peek ended because CanPeek turned false leaves
    // the wish set, so it comes back once peeking is possible again; a second toggle in the
    // meantime cancels it.
    if (InputDeviceState::GetKeyDown(Key::Tab) || InputDeviceState::GetMouseButtonDown(1) ||
        LogicalButton(ButtonID::L, true))
        desiredPeeking = !desiredPeeking;
    const bool possible = CanPeek();
    if (isPeeking) {
        if (!possible || !desiredPeeking) {
            ExitPeek();
        } else if (Time::RealSinceStart() >= nextOverlayReconcileTime) {
            ReconcilePeekOverlays();
            nextOverlayReconcileTime = Time::RealSinceStart() + 0.5;
        }
    } else if (possible && desiredPeeking && !releaseGateActive) {
        // Entry can give up without setting isPeeking, in which case it is tried again on the next
        // step while the wish stands.
        TryEnterPeek();
    }
}

// Built once and reused by later peeks. It copies the fixed camera, so fixedCamera must be set
// before the call. The root stays inactive until TryEnterPeek has placed it.
void PCViewPeekController::EnsureRig() {
    if (rigRoot) return;
    Object& root = Object::Create("PCViewPeekRig");
    root.SetActive(false);
    Object& cameraObject = Object::Create("PeekCamera", &root);
    cameraObject.SetTag("MainCamera");
    Camera& camera = cameraObject.AddComponent<Camera>(*fixedCamera);
    cameraObject.AddComponent<AudioListener>().SetEnabled(false);
    auto& look = root.AddComponent<PCFirstPersonRig>();
    look.SetCamera(&camera);
    // The right mouse button already toggles the peek, so looking around cannot depend on holding
    // it.
    look.SetLookMode(PCFirstPersonRig::LookMode::AlwaysMouseDelta);
    look.SetLookLimits(lookLimitYaw, lookLimitPitch);
    rigRoot = &root;
    peekCamera = &camera;
    rig = &look;
    // The fixed camera is switched off while the peek shows; its sway goes on from where it was.
    if (auto* sway = fixedCamera->GetObject().GetComponent<Animator>()) sway->restartOnEnable = false;
}

// Everything that may be missing (camera, own cursor, seat anchor) is looked up before anything is
// hidden, locked or switched, so an early return leaves nothing to undo. The caller must have
// checked CanPeek, since sync is used here without a test.
void PCViewPeekController::TryEnterPeek() {
    fixedCamera = Camera::Main();
    if (!fixedCamera) return;
    localCursor = {};
    for (Cursor* c : World::FindAll<Cursor>())
        if (AvatarCursors::IsOwnedHere(*c) && c->GetComponentInParent<net::NetworkObject>(true)) {
            localCursor = c;
            break;
        }
    if (!localCursor) return;
    FreeMultiStage* stage = FreeMultiStage::ForScene(GetObject().GetScene());
    Transform* anchor = stage ? stage->GetSeatAnchor(sync->SeatIndex()) : nullptr;
    if (!anchor) return;

    EnsureRig();
    HideBeer();
    // The position is read before the source is replaced, so the cursor freezes exactly where it
    // was displayed.
    holdSource.frozenNormalized = localCursor->DisplayedNormalizedPosition();
    localCursor->SetInputSource(&holdSource);
    didSetInputSource = true;

    auto& input = engine::input::InputSystem::Main();
    // Saved before the change, so that ExitPeek gives back the pointer state found here, not a
    // fixed default.
    prevLockState = input.PointerLocked();
    prevCursorVisible = input.PointerVisible();
    input.SetPointerLocked(true);
    input.SetPointerVisible(false);
    didLockOsCursor = true;

    // The peek sees as the fixed camera does, but wider.
    Camera& camera = *peekCamera;
    const Camera& fixed = *fixedCamera;
    // The rig's camera was copied only when first built; copying these on each entry picks up
    // later changes to the fixed camera.
    camera.nearClip = fixed.nearClip;
    camera.farClip = fixed.farClip;
    camera.clearMode = fixed.clearMode;
    camera.backgroundColor = fixed.backgroundColor;
    camera.cullingMask = fixed.cullingMask;
    camera.depth = fixed.depth;
    camera.bloom = fixed.bloom;
    camera.shadows = fixed.shadows;
    camera.fieldOfView = overviewFov;
    camera.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    // The override keeps projection on the fixed camera although it is switched off next.
    // MapCursorToPeekScreen needs that, since the cursors' positions belong to the fixed view.
    NetProjection::SetOverride(fixedCamera.Get());
    fixedCamera->GetObject().SetActive(false);

    // Behind and above the player's seat, on the seat's line through the table.
    const Vec3 p = stage->GetTransform().Position();
    const Vec3 s = anchor->Position();
    const Quat r = FreeMultiStage::SeatYaw(anchor->Rotation());
    const Vec3 right = r * Math::Right, back = r * Vec3(0.0f, 0.0f, -1.0f);
    const Vec3 q = p + right * glm::dot(s - p, right);
    const Vec3 c = q + back * overviewDistance + Math::Up * overviewHeight;
    rig->PlaceAt(c, Math::LookRotation(q + Math::Up * overviewLookHeight - c, Math::Up));

    rigRoot->SetActive(true);
    if (auto* listener = camera.GetObject().GetComponent<AudioListener>()) listener->SetEnabled(true);
    Cursor::WorldMapper = peekWorldMapper;
    mapperInstalled = true;
    RefreshAllCursors();
    // Kept for ExitPeek, which hides the chair of the seat the peek began at even if the player's
    // seat index has changed since.
    ownSeatIndex = sync->SeatIndex();
    isPeeking = true;
    IsPeekActive = true;
    ReconcilePeekOverlays();
    nextOverlayReconcileTime = Time::RealSinceStart() + 0.5;
}

// Runs on entry and again every half second, because avatars and cursors can appear, finish
// loading or go while the peek shows. Repeating it is harmless: existing tags are kept and the
// visibility settings are simply set again.
void PCViewPeekController::ReconcilePeekOverlays() {
    if (!sync) return;
    if (auto* own = sync->GetObject().GetComponentInChildren<SeatedAvatarRig>(true)) {
        own->SetFirstPerson(false);
    } else if (!didWarnMissingSeatedRig) {
        didWarnMissingSeatedRig = true;
        Log::Warning(
            "[PCViewPeekController] "
            "自分のSeatedAvatarRigが見つかりません。引きカメラで自分のアバターが表示されない可能性があります("
            "アバターのロード失敗を確認してください)");
    }
    sync->SetSelfAnchorVisualsVisible(true);
    PCNetBootstrap::SetOwnSeatChairVisible(sync->SeatIndex(), true);
    for (PlayerAvatarSync* a : PlayerAvatarSync::All())
        if (a->SeatIndex() >= 0 && a->HeadAnchor() && !nameTags.contains(a)) CreateNameTag(*a);
    // Renderer lists are rebuilt each time so that parts loaded later count towards the tag's
    // height. A tag whose avatar is gone is destroyed here, and erase supplies the next iterator.
    for (auto it = nameTags.begin(); it != nameTags.end();) {
        NameTagEntry& e = it->second;
        if (e.avatar) {
            e.renderers.clear();
            for (Renderer* r : e.avatar->GetObject().GetComponentsInChildren<Renderer>(true))
                e.renderers.emplace_back(r);
            ++it;
        } else {
            if (e.text) e.text->GetObject().Destroy();
            it = nameTags.erase(it);
        }
    }
    for (Cursor* c : World::FindAll<Cursor>()) c->SetOverlayVisible(false);
}

// The tag is created without the avatar as its parent, so it neither moves nor disappears with it:
// OnLateStep places it, and ReconcilePeekOverlays or ExitPeek destroys it.
void PCViewPeekController::CreateNameTag(PlayerAvatarSync& avatar) {
    Object& object = Object::Create("PeekNameTag_" + std::to_string(avatar.SeatIndex()));
    object.GetTransform().SetLocalScale(Vec3(0.01f));
    auto& label = object.AddComponent<WorldLabel>();
    label.SetFontSize(36);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(false);
    // Player names are shown literally, even if they contain markup.
    label.SetRichText(false);
    label.drawOverGeometry = true;
    // The names read in the font of the table's own texts.
    if (Object* cursors = World::FindWithTag("cursor_root", true)) {
        Canvas* canvas = Canvas::Of(*cursors);
        if (auto font = TextSetting::FindBodyFont(canvas ? &canvas->GetObject() : cursors))
            label.SetFont(font);
    }
    label.SetText(avatar.PlayerName());
    nameTags[&avatar] = {Ref<WorldLabel>(&label), {}, Ref<PlayerAvatarSync>(&avatar)};
}

void PCViewPeekController::OnLateStep() {
    if (!isPeeking || !peekCamera) return;
    for (auto& [key, e] : nameTags) {
        PlayerAvatarSync* a = e.avatar.Get();
        if (!a || !e.text || !a->HeadAnchor()) continue;
        const Vec3 head = a->HeadAnchor()->Position();
        // The tag takes the higher of two heights: above the head anchor, or above the tallest
        // visible renderer. With the head at 1.2 and the top at 1.5, the defaults give max(1.48,
        // 1.62) = 1.62.
        float h = head.y + nameTagHeight;
        bool any = false;
        float top = 0;
        for (const auto& r : e.renderers) {
            if (!r || !r->Enabled() || !r->GetObject().ActiveInHierarchy() || r.Get() == e.text.Get())
                continue;
            const Bounds b = r->WorldBounds();
            // One renderer with infinite or NaN bounds would otherwise spoil the height of the
            // whole tag.
            if (!std::isfinite(b.max.y) || !std::isfinite(b.min.y)) continue;
            top = any ? std::max(top, b.max.y) : b.max.y;
            any = true;
        }
        if (any) h = std::max(h, top + nameTagClearance);
        Transform& t = e.text->GetTransform();
        t.SetPosition({head.x, h, head.z});
        const Vec3 look = t.Position() - peekCamera->GetTransform().Position();
        // The direction runs from camera to tag, and is skipped when the two coincide, since a
        // zero vector gives no rotation.
        if (glm::dot(look, look) > 1e-8f) t.SetRotation(Math::LookRotation(look, Math::Up));
        e.text->SetText(a->PlayerName());
    }
}

// Goes from screen to table through the fixed camera's ray, then from table to screen through the
// peek camera. With no peek camera or no crossing, the plain pixel position is returned.
Vec3 PCViewPeekController::MapCursorToPeekScreen(Vec2 normalized) const {
    const Vec2 size = ScreenSize();
    const Vec3 flat(normalized.x * size.x, normalized.y * size.y, 0.0f);
    if (!peekCamera) return flat;
    const auto crossing = CrossPlane(NetProjection::ScreenPointToRay(flat), tableHeight);
    if (!crossing) return flat;
    const Vec3 screen = peekCamera->WorldToScreenPoint(*crossing);
    // A point behind the camera has no meaningful screen position, so the cursor is sent far off
    // screen.
    if (screen.z <= 0) return {-10000.0f, -10000.0f, 0.0f};
    return screen;
}

// Does nothing unless a peek is showing, so being disabled and then destroyed undoes it only once.
void PCViewPeekController::ExitPeek() {
    if (!isPeeking) return;
    isPeeking = false;
    IsPeekActive = false;
    for (auto& [key, e] : nameTags)
        if (e.text) e.text->GetObject().Destroy();
    nameTags.clear();
    if (sync) {
        if (auto* own = sync->GetObject().GetComponentInChildren<SeatedAvatarRig>(true))
            own->SetFirstPerson(true);
        sync->SetSelfAnchorVisualsVisible(false);
        PCNetBootstrap::SetOwnSeatChairVisible(ownSeatIndex, false);
    }
    for (Cursor* c : World::FindAll<Cursor>()) c->SetOverlayVisible(true);
    ownSeatIndex = -1;
    if (mapperInstalled) {
        Cursor::WorldMapper = nullptr;
        mapperInstalled = false;
    }
    if (peekCamera)
        if (auto* listener = peekCamera->GetObject().GetComponent<AudioListener>())
            listener->SetEnabled(false);
    if (rigRoot) rigRoot->SetActive(false);
    if (fixedCamera) fixedCamera->GetObject().SetActive(true);
    NetProjection::ClearOverride();
    if (didLockOsCursor) {
        auto& input = engine::input::InputSystem::Main();
        input.SetPointerLocked(prevLockState);
        input.SetPointerVisible(prevCursorVisible);
        didLockOsCursor = false;
    }
    // Comes after the mapper and the override are gone, so the cursors are redrawn with their
    // normal mapping.
    RefreshAllCursors();
    if (didSetInputSource) {
        // Giving the input back during a held press would let that press act on the table, so
        // OnStep finishes the job after release.
        if (AnyPressHeld()) {
            releaseGateActive = true;
        } else {
            if (localCursor) localCursor->SetInputSource(nullptr);
            didSetInputSource = false;
        }
    }
    RestoreBeer();
}

// The search happens once, whatever it finds. Each renderer's state is recorded before hiding, so
// one that was already off stays off after RestoreBeer.
void PCViewPeekController::HideBeer() {
    if (!beerSearched) {
        beerSearched = true;
        if (Beer* found = World::FindFirst<Beer>(true)) {
            beer = found;
            for (Renderer* r : found->GetObject().GetComponentsInChildren<Renderer>(true))
                beerRenderers.emplace_back(r);
        }
    }
    if (!beer) return;
    Beer::InputSuppressed = true;
    didSuppressBeerInput = true;
    beerRendererPrevEnabled.assign(beerRenderers.size(), false);
    for (size_t i = 0; i < beerRenderers.size(); ++i)
        if (Renderer* r = beerRenderers[i].Get()) {
            beerRendererPrevEnabled[i] = r->Enabled();
            r->SetEnabled(false);
        }
}

// With nothing recorded the loop does not run, so an unmatched call changes no renderer.
void PCViewPeekController::RestoreBeer() {
    for (size_t i = 0; i < beerRenderers.size() && i < beerRendererPrevEnabled.size(); ++i)
        if (Renderer* r = beerRenderers[i].Get()) r->SetEnabled(beerRendererPrevEnabled[i]);
    beerRendererPrevEnabled.clear();
    if (didSuppressBeerInput) Beer::InputSuppressed = false;
    didSuppressBeerInput = false;
}

void PCViewPeekController::OnDisabled() {
    ExitPeek();
}

// ExitPeek returns at once if only the release gate is still active, yet the cursor then still
// points at holdSource, a member of this object. The lines below detach it and clear the shared
// flags in that case too.
void PCViewPeekController::OnDestroyed() {
    ExitPeek();
    IsPeekActive = false;
    if (mapperInstalled) Cursor::WorldMapper = nullptr;
    if (didSetInputSource && localCursor) localCursor->SetInputSource(nullptr);
    if (didSuppressBeerInput) Beer::InputSuppressed = false;
    didSuppressBeerInput = false;
}

}  // namespace qz
