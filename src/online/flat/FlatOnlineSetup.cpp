/*
 * Prepares online play on a flat screen: the local player's view and pose, the other players'
 * avatars, and the cups at the seats. Each OnStart here does nothing unless FlatOnlineSetupApplies
 * agrees, and otherwise subscribes to avatar spawns, which drive the rest. On PC the local
 * avatar's spawn leads once to either a fixed view or a first-person rig. The rig brings a new
 * main camera, while NetProjection is kept on the old fixed one, and a cursor mapper translates
 * between the two. The cup manager follows spawns and despawns to switch between seat cups and a
 * shared cup.
 */
#include "online/flat/FlatOnlineSetup.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "foundation/input/InputDeviceState.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/cursor/PCNetCursorDriver.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/flat/CupProximitySlideDriver.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/app/SystemManager.h"

namespace qz {

using namespace engine;
using engine::Log::Warning;

namespace {

// Finds where a ray meets the horizontal plane at the given height. From y 1.1 with a direction y
// of -0.5 and a height of 0.1, t is -1.0 / -0.5 = 2. A ray almost parallel to the plane, or one
// that meets it at or behind its origin, gives no point.
std::optional<Vec3> CrossPlane(const Ray& ray, float height) {
    if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t <= 0) return std::nullopt;
    return ray.At(t);
}

Vec2 ScreenSize() {
    return Vec2(RenderTarget::ScreenSize());
}

}  // namespace

// The free multi modes pass either way; the battle modes pass only when freeMultiOnly is false.
// Before SystemManager is initialized the answer is false and the mode isn't read.
bool FlatOnlineSetupApplies(bool freeMultiOnly) {
    if (!SystemManager::IsInitialized()) return false;
    const OnlineMode mode = GameManager::CurrentOnlineMode();
    const bool freeMulti = mode == OnlineMode::FreeMulti_Quick || mode == OnlineMode::FreeMulti_Host ||
                           mode == OnlineMode::FreeMulti_Client;
    const bool battle =
        mode == OnlineMode::Quick || mode == OnlineMode::Friend_Host || mode == OnlineMode::Friend_Client;
    return freeMulti || (!freeMultiOnly && battle);
}

// ---- First-person rig ----

void PCFirstPersonRig::SetLookLimits(float yawLimit, float pitchLimit) {
    maxYaw = yawLimit;
    maxPitch = pitchLimit;
}

void PCFirstPersonRig::PlaceAt(Vec3 position, Quat rotation) {
    GetTransform().SetPositionAndRotation(position, rotation);
    // Look angles are relative to the placed rotation, so they start again from zero and the yaw
    // and pitch limits are centred on the direction the seat faces.
    yaw = pitch = 0;
    // The next three mouse deltas are thrown away, so movement from around the time of placing
    // doesn't turn the view. Only the AlwaysMouseDelta mode counts this down.
    suppressDeltaFrames = 3;
    if (firstPersonCamera) firstPersonCamera->GetTransform().SetLocalRotation(Math::Identity);
}

void PCFirstPersonRig::PlaceAtSeat(Transform* seatAnchor) {
    if (seatAnchor) PlaceAt(seatAnchor->Position(), seatAnchor->Rotation());
}

void PCFirstPersonRig::ApplyLook(float yawDelta, float pitchDelta) {
    // The clamped totals are kept and the rotation is rebuilt from them. Movement beyond a limit
    // is therefore not stored, and turning back takes effect at once.
    yaw = std::clamp(yaw + yawDelta, -maxYaw, maxYaw);
    pitch = std::clamp(pitch - pitchDelta, -maxPitch, maxPitch);  // the mouse moving up looks up
    if (firstPersonCamera) firstPersonCamera->GetTransform().SetLocalRotation(Math::Euler(pitch, yaw, 0));
}

void PCFirstPersonRig::OnStep() {
    GameManager* manager = GameManager::Instance();
    if (!firstPersonCamera || !manager || !manager->CanInput()) return;
    if (lookMode == LookMode::AlwaysMouseDelta) {
        const Vec2 d = qz::input::InputDeviceState::MouseDelta();
        if (suppressDeltaFrames > 0) {
            --suppressDeltaFrames;
            return;
        }
        ApplyLook(d.x * deltaDegreesPerPixel, d.y * deltaDegreesPerPixel);
    } else if (qz::input::InputDeviceState::GetMouseButton(1)) {
        const Vec2 d = qz::input::InputDeviceState::LegacyScaledMouseDelta();
        const float dt = Time::DeltaTime();
        ApplyLook(d.x * yawSpeed * dt, d.y * pitchSpeed * dt);
    }
}

// ---- First-person pose ----

void PCAvatarDriver::OnStep() {
    // Searches on each step until the local avatar exists, then registers as its pose source and
    // stops while that avatar is still set.
    if (connectedSync) return;
    for (PlayerAvatarSync* avatar : PlayerAvatarSync::All())
        if (avatar->IsLocalPlayer()) {
            connectedSync = avatar;
            avatar->SetPoseSource(this);
            return;
        }
}

// Builds the head and hand poses from the first-person camera, and reports failure when there is
// none.
bool PCAvatarDriver::TryGetPose(AvatarPose& head, AvatarPose& left, AvatarPose& right) {
    Camera* camera = firstPersonCamera.Get();
    if (!camera) return false;
    const Transform& c = camera->GetTransform();
    head = {c.Position(), c.Rotation()};
    const Vec3 mouse = qz::input::InputDeviceState::MousePosition();
    const Ray ray = camera->ScreenPointToRay({mouse.x, mouse.y});
    const auto crossing = CrossPlane(ray, tableHeight);
    // The right hand goes to the table point under the mouse. When the mouse points above the
    // table plane's horizon, a fixed offset from the camera is used instead.
    right = {crossing ? *crossing : c.TransformPoint(rightHandFallbackLocalOffset), c.Rotation()};
    // The left hand hangs on this object's transform, not the camera's, so looking around changes
    // its rotation but not its position.
    left = {GetTransform().TransformPoint(leftHandLocalOffset), c.Rotation()};
    return true;
}

// ---- PC ----

// ---- Other flat-screen players ----

void RemoteFlatAvatars::Apply(PlayerAvatarSync& avatar, float tableHeight) {
    // Whether it is a headset player's is known once the owner has told its avatar.
    if (avatar.AvatarId().empty()) return;
    auto* driver = avatar.GetComponent<FixedViewAvatarDriver>();
    if (avatar.IsVRDevice()) {
        // A driver may have been attached before, and it must go so that it doesn't pose a headset
        // player's avatar.
        if (driver) Object::Destroy(*driver);
        return;
    }
    // EnsureDriver can come back empty, so the result is checked again before use.
    if (!driver) driver = FixedViewAvatarSetup::EnsureDriver(&avatar, tableHeight);
    if (driver) driver->SetTableHeight(tableHeight);
}

void RemoteFlatAvatars::OnStart() {
    if (!FlatOnlineSetupApplies(false) || xr::XrSystem::IsActive()) return;
    // Subscribing comes before the walk over existing avatars. One seen by both is still followed
    // once, because Follow looks for it in the list first.
    PlayerAvatarSync::Spawned.Subscribe(this, [this](PlayerAvatarSync& a) { Follow(a); });
    for (PlayerAvatarSync* avatar : PlayerAvatarSync::All())
        if (avatar->IsSpawnedForPeer()) Follow(*avatar);
}

void RemoteFlatAvatars::Follow(PlayerAvatarSync& avatar) {
    // The player's own avatar and bots are left alone here.
    if (avatar.IsOwner() || avatar.IsBot()) return;
    const Ref<PlayerAvatarSync> ref(avatar);
    if (std::find(followed.begin(), followed.end(), ref) == followed.end()) followed.push_back(ref);
}

void RemoteFlatAvatars::OnStep() {
    // A frame after the owner's avatar information came in whole: name, avatar, seat and headset together.
    std::erase_if(followed, [](const Ref<PlayerAvatarSync>& avatar) { return !avatar; });
    // Dead references were erased just above, which makes the dereference valid. Repeating this on
    // each step lets an avatar be handled as soon as its information arrives.
    for (const auto& avatar : followed) Apply(*avatar, tableHeight);
}

// ---- PC ----

void PCNetBootstrap::OnStart() {
    // A headset player's view and avatar are the headset's: no fixed view, no overview peek, no sliding
    // cups. Its own pose source is only set a frame after the avatar spawns, too late to tell by that.
    if (!FlatOnlineSetupApplies(false) || xr::XrSystem::IsActive()) return;
    GetObject().GetOrAddComponent<RemoteFlatAvatars>().tableHeight = tableHeight;
    spawnedHandler = PlayerAvatarSync::Spawned.Subscribe(this, [this](PlayerAvatarSync& a) { OnSpawned(a); });
    subscribed = true;
}

void PCNetBootstrap::OnSpawned(PlayerAvatarSync& avatar) {
    if (isSetup || !avatar.IsLocalPlayer()) return;
    // Setup runs for the first local avatar only. Clearing the subscribed flag along with
    // unsubscribing keeps OnDestroyed from removing the handler a second time.
    isSetup = true;
    PlayerAvatarSync::Spawned.Unsubscribe(spawnedHandler);
    subscribed = false;
    if (useFirstPersonRig)
        SetupFirstPerson(avatar);
    else
        SetupFixedView(avatar);
}

void PCNetBootstrap::SetupFixedView(PlayerAvatarSync& avatar) {
    FixedViewAvatarDriver* driver = FixedViewAvatarSetup::EnsureDriver(&avatar, tableHeight);
    // The peek controller needs the driver, so without one the whole fixed view is skipped,
    // including the sliding cups and the hidden chair.
    if (!driver) return;
    GetObject().AddComponent<PCViewPeekController>().Initialize(&avatar, driver, tableHeight);
    GetObject().AddComponent<CupProximitySlideDriver>().Initialize(tableHeight, avatar.SeatIndex());
    SetOwnSeatChairVisible(avatar.SeatIndex(), false);
}

void PCNetBootstrap::SetupFirstPerson(PlayerAvatarSync& avatar) {
    // The main camera has to be fetched before the rig is built, because the new camera takes the
    // MainCamera tag and the old one is switched off.
    fixedCamera = Camera::Main();
    if (!fixedCamera) {
        Warning("[PCNetBootstrap] 基準カメラ(シーンのメインカメラ)が見つかりません");
        return;
    }
    // Projection stays on the fixed camera although it is inactive from here on. The cursor mapper
    // relies on this to cast its rays from that view.
    NetProjection::SetOverride(fixedCamera.Get());
    Object& fixedObject = fixedCamera->GetObject();
    fixedObject.SetActive(false);

    Object& rigObject = Object::Create("PCFirstPersonRig");
    Object& cameraObject = Object::Create("FirstPersonCamera", &rigObject);
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetLocalPositionAndRotation({0.0f, eyeHeight, 0.0f}, Math::Identity);
    Camera& camera = cameraObject.AddComponent<Camera>(*fixedCamera);
    // The listener moves to the new camera. The old one is destroyed immediately, so the two don't
    // exist side by side even for a frame.
    if (AudioListener* listener = fixedObject.GetComponent<AudioListener>()) {
        Object::DestroyImmediate(*listener);
        cameraObject.AddComponent<AudioListener>();
    }
    firstPersonCamera = &camera;
    auto& rig = rigObject.AddComponent<PCFirstPersonRig>();
    rig.SetCamera(&camera);
    rigObject.AddComponent<PCAvatarDriver>().SetCamera(&camera);
    rigObject.AddComponent<PCNetCursorDriver>().SetCamera(&camera);

    FreeMultiStage* stage = FreeMultiStage::ForScene(GetObject().GetScene());
    // Without a stage or an anchor for this seat, the rig starts where the fixed camera stands;
    // its transform can still be read while the object is inactive.
    if (Transform* anchor = stage ? stage->GetSeatAnchor(avatar.SeatIndex()) : nullptr) {
        rig.PlaceAtSeat(anchor);
    } else {
        Warning("[PCNetBootstrap] 席アンカーが見つかりません。固定カメラの位置で代用します");
        rig.PlaceAt(fixedObject.GetTransform().Position(), fixedObject.GetTransform().Rotation());
    }
    SetupCursorWorldMapper();
}

void PCNetBootstrap::SetupCursorWorldMapper() {
    // The mapper is stored outside this object, so it captures a camera reference and the height
    // by value instead of this.
    Ref<Camera> view = firstPersonCamera;
    const float height = tableHeight;
    Cursor::WorldMapper = [view, height](Vec2 normalized) -> Vec3 {
        const Vec2 size = ScreenSize();
        // At 1920 by 1080, a cursor at (0.5, 0.5) becomes the pixel (960, 540). The fixed camera's
        // ray through it meets the table, and that point is projected into the first-person view.
        // If the view is gone or the ray misses the table, the plain pixel position is returned.
        const Vec3 flat(normalized.x * size.x, normalized.y * size.y, 0.0f);
        if (!view) return flat;
        const auto crossing = CrossPlane(NetProjection::ScreenPointToRay(flat), height);
        if (!crossing) return flat;
        return view->WorldToScreenPoint(*crossing);
    };
}

// Finds the chair by name, such as "Chair_2" for seat 2, and switches only its renderers, so the
// object itself stays active. A missing chair is ignored.
void PCNetBootstrap::SetOwnSeatChairVisible(int seatIndex, bool visible) {
    Object* chairs = World::Find("Chairs");
    Object* chair = chairs ? chairs->FindDeep("Chair_" + std::to_string(seatIndex)) : nullptr;
    if (!chair) return;
    for (Renderer* r : chair->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(visible);
}

void PCNetBootstrap::OnDestroyed() {
    if (subscribed) PlayerAvatarSync::Spawned.Unsubscribe(spawnedHandler);
    if (useFirstPersonRig && firstPersonCamera) {
        NetProjection::ClearOverride();
        Cursor::WorldMapper = nullptr;
    }
}

// ---- Mobile ----

void MobileNetBootstrap::OnStart() {
    if (!FlatOnlineSetupApplies(false)) return;
    GetObject().GetOrAddComponent<RemoteFlatAvatars>().tableHeight = tableHeight;
    spawnedHandler = PlayerAvatarSync::Spawned.Subscribe(this, [this](PlayerAvatarSync& a) { Handle(a); });
    isSubscribed = true;
    // Avatars that spawned before the subscription send no further event, so they are handled
    // here.
    for (PlayerAvatarSync* avatar : PlayerAvatarSync::All())
        if (avatar->IsSpawnedForPeer()) Handle(*avatar);
}

void MobileNetBootstrap::Handle(PlayerAvatarSync& avatar) {
    if (avatar.IsLocalPlayer()) FixedViewAvatarSetup::EnsureDriver(&avatar, tableHeight);
}

void MobileNetBootstrap::OnDestroyed() {
    if (isSubscribed) PlayerAvatarSync::Spawned.Unsubscribe(spawnedHandler);
}

// ---- Cups ----

void FreeMultiCupManager::OnStart() {
    if (!enableSeatCups || !FlatOnlineSetupApplies(true)) return;
    spawnedHandler = PlayerAvatarSync::Spawned.Subscribe(
        this, [this](PlayerAvatarSync& a) { SetSeatCupActive(a.SeatIndex(), true, a.IsLocalPlayer()); });
    despawnedHandler = PlayerAvatarSync::Despawned.Subscribe(
        this, [this](PlayerAvatarSync& a) { SetSeatCupActive(a.SeatIndex(), false, false); });
    isSubscribed = true;
    // Covers avatars already present; one without a seat yet has a negative index and is passed
    // over.
    for (PlayerAvatarSync* avatar : PlayerAvatarSync::All())
        if (avatar->SeatIndex() >= 0) SetSeatCupActive(avatar->SeatIndex(), true, avatar->IsLocalPlayer());
    UpdateSharedCup();
}

void FreeMultiCupManager::SetSeatCupActive(int seatIndex, bool active, bool isLocalPlayer) {
    // Seat indexes come straight from avatars, so those outside the configured cups are ignored
    // here and callers needn't check.
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= seatCups.size()) return;
    SeatCup& cup = seatCups[static_cast<size_t>(seatIndex)];
    if (!cup.CupRoot) return;
    if (cup.CupRoot->ActiveSelf() != active) cup.CupRoot->SetActive(active);
    // Hiding the visuals turns off the renderers but leaves the cup active, so UpdateSharedCup
    // still counts it as in use.
    if (active && hideSeatCupVisuals)
        for (Renderer* r : cup.CupRoot->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(false);
    if (cup.MineText) cup.MineText->SetActive(active && isLocalPlayer && !hideSeatCupVisuals);
    UpdateSharedCup();
}

// Keeps the shared cup the opposite of the seat cups: it can be seen and eaten from only while no
// seat cup is active.
void FreeMultiCupManager::UpdateSharedCup() {
    bool anyShown = false;
    for (const SeatCup& cup : seatCups)
        if (cup.CupRoot && cup.CupRoot->ActiveSelf()) anyShown = true;
    // Being equal to anyShown means the area is in the wrong state, for example active while a
    // seat cup is active, so it is flipped.
    if (sharedCupEatArea && sharedCupEatArea->ActiveSelf() == anyShown)
        sharedCupEatArea->SetActive(!anyShown);
    // The renderers are collected once, including those on inactive children; any added under the
    // shared cup later aren't switched.
    if (!collected && sharedCupRenderer) {
        collected = true;
        for (Renderer* r : sharedCupRenderer->GetObject().GetComponentsInChildren<Renderer>(true))
            sharedCupRenderers.emplace_back(r);
    }
    for (const auto& r : sharedCupRenderers)
        if (r) r->SetEnabled(!anyShown);
}

void FreeMultiCupManager::OnDestroyed() {
    // The handlers exist only if OnStart got past its checks.
    if (!isSubscribed) return;
    PlayerAvatarSync::Spawned.Unsubscribe(spawnedHandler);
    PlayerAvatarSync::Despawned.Unsubscribe(despawnedHandler);
}

}  // namespace qz
