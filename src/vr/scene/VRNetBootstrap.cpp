/*
 * Adapts a table scene made for a flat screen to the headset. On creation it frees the head from
 * animation, installs class-wide hooks for projection, scene changes and cursor mapping, and moves
 * the interface canvas into the world before fitting countdown, scores and heat dial. The first
 * frame adds what depends on solo or online play, such as the online driver, the dart button and
 * the table props. The hooks outlive this object unless they are cleared, so whatever InstallHooks
 * sets has to be undone in OnDestroyed.
 */
#include "vr/scene/VRNetBootstrap.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/hud/CountDown.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/meat/Meat.h"
#include "match/modes/GameControllerBase.h"
#include "match/modes/GameController_Combo.h"
#include "match/table/HeatController.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/table/Result_Net.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "vr/minigames/GameController_MeatDarts.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/minigames/pachinko/GameController_MeatPachinko.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/VRSceneLoader.h"
#include "vr/scene/VRScreenFader.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRHudSuppressor.h"
#include "vr/scene/hud/VRLazyHud.h"
#include "vr/scene/hud/VRMenuTableClearance.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"
#include "vr/scene/hud/VRUIFollower.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTableProps.h"

namespace qz::vr {

using namespace engine;

namespace {

// The search starts at the object itself, so the rig's own object counts as being under the rig.
bool UnderRig(const Object& object) {
    for (const Object* o = &object; o; o = o->Parent())
        if (o->GetComponent<xr::XrRig>()) return true;
    return false;
}

// Climbs from the nearest canvas to the root one. If the chain ends before a root canvas is found,
// the topmost canvas reached is returned; with no canvas at all the result is null.
Canvas* RootCanvasOf(Object& object) {
    Canvas* canvas = Canvas::Of(object);
    while (canvas && !canvas->IsRootCanvas()) {
        Object* parent = canvas->GetObject().Parent();
        Canvas* above = parent ? Canvas::Of(*parent) : nullptr;
        if (!above) break;
        canvas = above;
    }
    return canvas;
}

// Looks one level down only and returns the first child of that name, so a deeper object with the
// same name is not picked up by mistake.
Object* DirectChild(Object& parent, std::string_view name) {
    for (size_t i = 0; i < parent.ChildCount(); ++i)
        if (parent.Child(i).Name() == name) return &parent.Child(i);
    return nullptr;
}

RectTransform& CreateStretchedRect(Object& parent, const std::string& name) {
    Object& object = Object::Create(name, &parent);
    // The new object takes its parent's layer, so cameras that filter by layer treat it like the
    // rest of the interface.
    object.SetLayer(parent.Layer());
    RectTransform& rect = AddRect(object);
    rect.Stretch();
    return rect;
}

template <typename T>
T* FirstInScenes() {
    return World::FindFirst<T>(true);
}

// The game manager's own controller takes precedence; the search through the scenes serves only
// when there is no manager or it holds none.
GameControllerBase* SceneController() {
    GameManager* manager = FirstInScenes<GameManager>();
    GameControllerBase* controller = manager ? manager->gameController.Get() : nullptr;
    return controller ? controller : World::FindFirst<GameControllerBase>();
}

// The throwing games keep score on their own boards, and have no use for the table's bin.
bool IsThrowingGame(const GameControllerBase* controller) {
    return dynamic_cast<const GameController_MeatDarts*>(controller) ||
           dynamic_cast<const GameController_MeatPachinko*>(controller);
}

}  // namespace

// Once the system manager exists its mode decides, even if the network is not running. The
// network's state is asked only when there is no system manager.
bool VRNetBootstrap::IsOnline() {
    if (SystemManager::IsInitialized())
        if (SystemManager* system = SystemManager::Current()) return system->onlineMode != OnlineMode::None;
    return GameManager::NetIsRunning();
}

bool VRNetBootstrap::TryResolveTabletopBounds(Bounds& bounds) const {
    // The tabletop support of this scene's grill layout first, then the table's own collider.
    if (const VRShichirinLayout* layout = VRShichirinLayout::ForScene(GetObject().GetScene()))
        for (const Ref<Collider>& surface : layout->SupportSurfaces())
            if (Collider* support = surface.Get();
                support && support->GetObject().Name() == VRShichirinLayout::TabletopName) {
                bounds = support->WorldBounds();
                return true;
            }
    // Tables of other loaded scenes are passed over, since their bounds would place things on the
    // wrong table.
    for (Object* table : World::FindAllWithTag("table"))
        if (table->GetScene() == GetObject().GetScene())
            if (Collider* collider = table->GetComponent<Collider>()) {
                bounds = collider->WorldBounds();
                return true;
            }
    // On failure the caller gets empty bounds along with false, not whatever the variable held
    // before.
    bounds = {};
    return false;
}

// Returns the first camera of the scene that could be its fixed view. Cameras under the rig move
// with the head, one with a target texture draws to that texture, and one with an empty culling
// mask draws nothing, so all of these are skipped.
Camera* VRNetBootstrap::FindReferenceCamera(const Scene* scene) {
    for (Camera* camera : World::FindAll<Camera>(true)) {
        const Object& object = camera->GetObject();
        if (object.GetScene() != scene || object.GetScene()->IsPersistent()) continue;
        if (UnderRig(object) || camera->targetTexture || camera->cullingMask == 0) continue;
        return camera;
    }
    return nullptr;
}

VRNetBootstrap::HudParts VRNetBootstrap::FindHudParts(GameControllerBase& controller) {
    HudParts parts;
    // The two combo parts are looked for only under a combo controller. Under any other they stay
    // null and do not hold up the early end of the search.
    const bool combo = dynamic_cast<GameController_Combo*>(&controller) != nullptr;
    auto done = [&] {
        return parts.score && parts.time && (!combo || (parts.comboOrder && parts.comboIndicator));
    };
    for (RectTransform* rect : controller.GetObject().GetComponentsInChildren<RectTransform>(true)) {
        const std::string& name = rect->GetObject().Name();
        // The first match in the search order is kept, so a later object with one of the same
        // names does not replace it.
        if (!parts.score && std::find(ScoreUINames.begin(), ScoreUINames.end(), name) != ScoreUINames.end())
            parts.score = rect;
        if (!parts.time && std::find(TimeUINames.begin(), TimeUINames.end(), name) != TimeUINames.end())
            parts.time = rect;
        if (combo && !parts.comboOrder && name == "NextOrder_Root") parts.comboOrder = rect;
        if (combo && !parts.comboIndicator && name == "ComboINdicator_Template") parts.comboIndicator = rect;
        if (done()) break;
    }
    return parts;
}

// Gathers the modal's contents under one new root, so that they can be placed and scaled together.
// The root's name also marks the work as done: a second call finds it and returns before moving
// anything again.
void VRNetBootstrap::PrepareModal(Object& modal, bool isResult) {
    if (Object* dim = DirectChild(modal, DimObjectName)) dim->SetActive(false);
    VRUIAlwaysOnTop::Attach(&modal);
    if (DirectChild(modal, ModalRootName)) return;
    // The children are collected first and moved afterwards, because changing their parent while
    // walking the child list would shift the indices and skip some.
    std::vector<Object*> moved;
    for (size_t i = 0; i < modal.ChildCount(); ++i) {
        Object& child = modal.Child(i);
        // The dimming object was switched off above and stays directly under the modal, where a
        // later call can still find it by name.
        if (child.GetComponent<RectTransform>() && child.Name() != DimObjectName) moved.push_back(&child);
    }
    if (moved.empty()) return;
    RectTransform& root = CreateStretchedRect(modal, ModalRootName);
    for (Object* child : moved) child->SetParent(&root.GetObject(), false);
    VRMenuTableClearance::Attach(&root);
    if (!isResult) return;
    for (const char* name : {"Score_Root", "Menu_Root"})
        if (Object* part = DirectChild(root.GetObject(), name))
            part->GetTransform().SetLocalScale(Vec3(1.25f));
    ResultBackdrop::Attach(modal, root);
}

// ---- Result backdrop ----

void VRNetBootstrap::ResultBackdrop::Attach(Object& host, RectTransform& content) {
    // The component on the host marks a backdrop as attached, so a second call adds no second
    // card.
    if (host.GetComponent<ResultBackdrop>()) return;
    RectTransform& rect = CreateStretchedRect(content.GetObject(), BackdropName);
    // With both anchors at the centre the size delta is the card's full size, which Fit relies on.
    // It starts at zero, so nothing shows until Fit has measured the content.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({0, 0});
    // Interface siblings are drawn in order, so the card has to come first to lie behind the
    // content.
    rect.GetObject().SetAsFirstSibling();
    auto& image = rect.GetObject().AddComponent<Image>();
    image.color = BackdropColor;
    // The card must not catch pointer rays meant for the menus.
    image.raycastTarget = false;
    auto& backdrop = host.AddComponent<ResultBackdrop>();
    backdrop.content = Ref<RectTransform>(content);
    backdrop.backdrop = Ref<RectTransform>(rect);
}

// Measures the visible graphics in the content's own space and sizes the card around them. It
// reads the current state each time, so it has to run again whenever the content changes.
void VRNetBootstrap::ResultBackdrop::Fit() {
    RectTransform* box = content.Get();
    RectTransform* card = backdrop.Get();
    if (!box || !card) return;
    const Graphic* own = card->GetObject().GetComponent<Graphic>();
    const Transform& space = box->GetTransform();
    // The limits start inverted, so the first corner sets both of them.
    Vec2 low{INFINITY}, high{-INFINITY};
    bool any = false;
    for (Graphic* graphic : box->GetObject().GetComponentsInChildren<Graphic>()) {
        // The card itself is left out; otherwise it would be measured with its padding and grow at
        // each call. Hidden and nearly transparent graphics do not count either.
        if (graphic == own || !graphic->IsActiveAndEnabled() || graphic->color.a < 0.01f) continue;
        if (auto* label = dynamic_cast<Label*>(graphic)) {
            const std::string& text = label->Text();
            // A label that is empty or holds only white space draws nothing, yet its rectangle
            // could still widen the card.
            if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
                continue;
        }
        for (const Vec3& corner : graphic->GetRect().WorldCorners()) {
            // Corners are brought into the content's local space, so the result does not depend on
            // where the canvas hangs or how it is turned.
            const Vec3 local = space.InverseTransformPoint(corner);
            low = glm::min(low, Vec2(local));
            high = glm::max(high, Vec2(local));
            any = true;
        }
    }
    if (!any) {
        // With nothing visible the limits are still infinite, so the card is folded to zero size
        // instead.
        card->SetSizeDelta({0, 0});
        return;
    }
    const Vec2 pad{Padding, Padding};
    const Vec2 min = low - pad, max = high + pad;
    // The position is relative to the centre of the content's rectangle, where the card is
    // anchored. If Padding were 20, content from (-100, -50) to (300, 150) would give a card of
    // 440 by 240 around (100, 50), less that centre.
    card->SetAnchoredPosition((min + max) * 0.5f - box->GetRect().Center());
    card->SetSizeDelta(max - min);
}

// ---- Created ----

void VRNetBootstrap::OnCreated() {
    KeepHeadToTracking();
    InstallHooks();
    MoveInterfaceIntoWorld();
    FitCountdown();
    FitGameplayHud();
    FitScoreLabels();
    FitHeatDial();
}

// Solo, the dial goes onto the table (the heat box, else a panel by the grill). Online, or when neither
// could be made, it hangs on the gameplay heads-up canvas.
void VRNetBootstrap::FitHeatDial() {
    if (!IsOnline() && VRTableProps::AddHeatControl()) return;
    HeatController* heat = FirstInScenes<HeatController>();
    if (RectTransform* heater = heat ? heat->GetObject().GetComponent<RectTransform>() : nullptr)
        VRLazyHud::GetOrCreate(HudLayer::Gameplay).AttachAt(heater, HeaterHudPosition);
}

// The flat table may animate its main camera (the beer's sway); in the headset that camera is the
// head, which only the tracking may move.
void VRNetBootstrap::KeepHeadToTracking() {
    // The animators are removed at once, not at the end of the frame, so none of them can move the
    // head once more.
    for (xr::XrRig* rig : World::FindAll<xr::XrRig>(true))
        if (Transform* head = rig->head.Get())
            for (Animator* animator : head->GetObject().GetComponentsInChildren<Animator>(true))
                Object::DestroyImmediate(*animator);
}

void VRNetBootstrap::InstallHooks() {
    // The token is kept so that OnDestroyed can withdraw this very override.
    panSnapDurationOverrideToken = Meat::SetPanSnapDurationOverride(VRPanSnapDuration);
    // The network's projection keeps the table's fixed camera, so that a pointer means the same point on
    // every peer whether it plays flat or in a headset.
    if (Camera* reference = FindReferenceCamera(GetObject().GetScene()))
        NetProjection::SetOverride(reference);
    else
        Log::Warning("[VRNetBootstrap] 基準カメラ(非XRの固定カメラ)が見つかりません");
    GameManager::TitleLoadOverride = [] { VRSceneLoader::Load(VRReturnToTitle::TitleScene()); };
    GameManager::SceneTransitionOverride = [](std::function<void()> change) {
        VRScreenFader::FadeOutThen(std::move(change));
    };
    AvatarTongsDriver::CookedToolSwitchEnabled = true;

    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    RectTransform* rect = cursorRoot ? cursorRoot->GetComponent<RectTransform>() : nullptr;
    // Without a cursor rectangle no mapper is installed; the hooks set above stay in force.
    if (!rect) return;
    Ref<RectTransform> mapped(*rect);
    // Maps a pointer from 0..1 to a point on the cursor's rectangle in the world. In an area
    // starting at x -960 and 1920 wide, 0.5 gives local x 0, and 1.2 is first clamped to 1. The
    // rectangle is read at each call, so the mapping follows the canvas when it is moved, and the
    // reference lets it notice that the rectangle is gone.
    Cursor::WorldMapper = [mapped](Vec2 normalised) -> Vec3 {
        RectTransform* r = mapped.Get();
        if (!r) return Vec3(0.0f);
        const Rect area = r->GetRect();
        const Vec2 n = glm::clamp(normalised, Vec2(0.0f), Vec2(1.0f));
        return r->GetTransform().TransformPoint({area.x + n.x * area.width, area.y + n.y * area.height, 0});
    };
}

void VRNetBootstrap::MoveInterfaceIntoWorld() {
    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    Canvas* canvas = cursorRoot ? RootCanvasOf(*cursorRoot) : nullptr;
    // Without this canvas the modals below are not prepared either.
    if (!canvas) return;
    canvas->mode = CanvasMode::World;
    canvas->trackedDeviceRays = true;  // its menus are pressed with the controller rays
    // The canvas keeps its reference resolution as its size in units, so the flat layout is
    // unchanged; the scale on the next line brings it down to world size.
    canvas->SetWorldSize(canvas->referenceResolution);
    canvas->GetTransform().SetLocalScale(Vec3(CanvasScale));
    worldCanvas = Ref<Canvas>(*canvas);
    HangCanvasBeforeSeat();
    // Recentring moves the seat, so the canvas has to be hung again. The subscription is kept for
    // OnDestroyed.
    recenteredSubscription =
        VRSceneBootstrap::Recentered().Subscribe(this, [this] { HangCanvasBeforeSeat(); });
    // Hung before the seat until the headset delivers a pose; from then on it follows the head lazily.
    VRUIFollower::Attach(canvas, CanvasDistance, CanvasHeightOffset, RootCanvasYawDeadZone, CanvasPitch);

    // A scene may lack any of these three, so each is handled by itself, and the suppressor is
    // attached if at least one was found.
    MenuPause* pause = FirstInScenes<MenuPause>();
    Result* result = FirstInScenes<Result>();
    Result_Net* resultNet = FirstInScenes<Result_Net>();
    if (pause) PrepareModal(pause->GetObject(), false);
    if (result) PrepareModal(result->GetObject(), true);
    if (resultNet) PrepareModal(resultNet->GetObject(), true);
    if (pause)
        for (Object* settings : {pause->SettingsObject(), pause->SettingsObjectPc()})
            if (settings) {
                if (Object* dim = DirectChild(*settings, DimObjectName)) dim->SetActive(false);
                VRUIAlwaysOnTop::Attach(settings);
            }
    if (pause || result || resultNet) VRHudSuppressor::Attach(&GetObject(), pause, result, resultNet);
}

// Does nothing while the canvas or the seat is missing, so it can be called before either is
// ready.
void VRNetBootstrap::HangCanvasBeforeSeat() {
    Canvas* canvas = worldCanvas.Get();
    VRSceneBootstrap* seat = VRSceneBootstrap::Find();
    if (!canvas || !seat) return;
    const Vec3 forward = seat->SeatForward();
    const Vec3 at = seat->SeatEye() + forward * CanvasDistance + Math::Up * CanvasHeightOffset;
    // Its forward axis points away from the viewer, tipped back a little toward the eyes.
    canvas->GetTransform().SetPositionAndRotation(
        at, Math::LookRotation(forward) * Math::AngleAxis(-CanvasPitch, Math::Right));
}

void VRNetBootstrap::FitCountdown() {
    CountDown* countdown = FirstInScenes<CountDown>();
    if (!countdown) return;
    if (Object* dim = DirectChild(countdown->GetObject(), DimObjectName)) dim->SetActive(false);
    VRHudLock::GetOrCreate().AttachContent(countdown->GetObject().GetComponent<RectTransform>());
}

void VRNetBootstrap::FitGameplayHud() {
    GameControllerBase* controller = SceneController();
    if (!controller) return;
    HudParts parts = FindHudParts(*controller);
    // The throwing games' score and time displays are hidden and also withheld from the wall
    // board, which is still created for them.
    if (IsThrowingGame(controller)) {
        for (RectTransform* part : {parts.score, parts.time})
            if (part) part->GetObject().SetActive(false);
        parts.score = parts.time = nullptr;
    }
    VRWallGameBoard::Create(controller, parts.score, parts.time, parts.comboOrder, parts.comboIndicator);
}

void VRNetBootstrap::FitScoreLabels() {
    ScoreLabelManager* labels = FirstInScenes<ScoreLabelManager>();
    if (!labels) return;
    if (!IsOnline()) {
        VRScoreLabelPresenter::Create(labels);
        return;
    }
    // Online the flat labels keep their places, over the popup HUD; the pool is the manager's own
    // rectangle, or else the one that holds its labels.
    RectTransform* rect = labels->GetObject().GetComponent<RectTransform>();
    // The first label's parent stands in for the pool when the manager has no rectangle of its
    // own; an empty list leaves nothing to attach.
    if (!rect && !labels->labels.empty() && labels->labels.front())
        if (Object* pool = labels->labels.front()->GetObject().Parent())
            rect = pool->GetComponent<RectTransform>();
    if (rect) VRLazyHud::GetOrCreate(HudLayer::Popup).AttachOverlay(rect);
}

// ---- First frame ----

void VRNetBootstrap::OnStart() {
    if (IsOnline()) SetupOnlineDriver();
    // Free play's dart board comes down from the ceiling at a press of the button on the table.
    if (!IsOnline())
        if (VRDartsHanger* hanger = VRDartsHanger::Current()) VRDartsCallButton::Create(hanger);
    // Online the guide poster waits an extra second; solo it has no added delay.
    const float posterDelay = IsOnline() ? 1.0f : 0.0f;
    // The destroy token is passed along so that the wait can end with this object.
    StartRoutine(
        [this, posterDelay] { return VRWallGuidePoster::CreateWhenReady(posterDelay, DestroyToken()); });
    if (!IsOnline()) StartRoutine([this] { return HideSoloCursorOverlayAsync(); });
    // A throwing game passes false here, which leaves the bin out.
    VRTableProps::AddSoloProps(GetObject(), !IsThrowingGame(SceneController()));
}

// Looks for cursors once a frame until the first ones appear, hides their overlays and ends.
// Cursors that come later are not touched, and with none the search stops at the deadline.
Task<> VRNetBootstrap::HideSoloCursorOverlayAsync() {
    // With the hands no solo cursor is spawned; one that is anyway must not float before the eyes.
    const double until = Time::UnscaledSinceStart() + SoloCursorOverlayWaitSeconds;
    // Unscaled time keeps the deadline running even when the game's clock is paused or slowed.
    while (Time::UnscaledSinceStart() < until) {
        std::vector<Cursor*> cursors = World::FindAll<Cursor>(true);
        if (!cursors.empty()) {
            for (Cursor* cursor : cursors) cursor->SetOverlayVisible(false);
            co_return;
        }
        // The token ends the wait when this object is destroyed.
        co_await NextFrame(DestroyToken());
    }
}

// ---- Destroyed ----

void VRNetBootstrap::OnDestroyed() {
    // Clears the class-wide hooks, which would otherwise still send scene changes and pointers
    // through the headset's code after this scene is gone.
    Meat::ClearPanSnapDurationOverride(panSnapDurationOverrideToken);
    NetProjection::ClearOverride();
    GameManager::TitleLoadOverride = nullptr;
    GameManager::SceneTransitionOverride = nullptr;
    AvatarTongsDriver::CookedToolSwitchEnabled = false;
    Cursor::WorldMapper = nullptr;
    // A negative value means no subscription was made, as when no cursor canvas was found.
    // Resetting it below keeps it from being used twice.
    if (recenteredSubscription >= 0) VRSceneBootstrap::Recentered().Unsubscribe(recenteredSubscription);
    recenteredSubscription = -1;
    UndoOnline();
}

}  // namespace qz::vr
