/*
 * Holds an entry for each spawned player avatar and takes it from spawn to a seated, rigged model.
 * A spawn, a changed id or a newly available shared file raises the entry's generation and starts
 * a load; when the load returns, it may attach its model only if its number is still the current
 * one. Despawning releases the model and erases the entry, which also makes loads still under way
 * give up. OnLateStep then hides or shows the attached models by where their seats lie relative to
 * the camera.
 */
#include "online/avatars/AvatarSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz {

using namespace engine;
using engine::Log::Warning;

namespace {
// The address serves purely as identity. Whether the player avatar still exists is asked of the
// entry's Ref, not of this key.
const void* Key(const PlayerAvatarSync& avatar) {
    return &avatar;
}

// The enabled systems of every scene; OnEnabled and OnDisabled maintain it and ForScene searches
// it.
std::vector<Ref<AvatarSystem>>& Live() {
    static std::vector<Ref<AvatarSystem>> live;
    return live;
}
}  // namespace

bool AvatarSystem::SitsBehindCamera(const Transform& camera, const Vec3& seatPosition) {
    // A seat counts as behind when it lies more than this far back from the camera along its level view
    // direction; a neighbour at the side of a camera at one's own seat stays in sight.
    constexpr float BehindMargin = 0.1f;
    Vec3 forward = camera.Forward();
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-4f) return false;  // looking straight down: no side is behind
    // Flattening shortens the vector of a tilted camera: looking 60 degrees down leaves a length
    // of 0.5, which would halve the measured distance and distort the margin.
    forward = Math::Normalized(forward);
    const Vec3 toSeat = seatPosition - camera.Position();
    // For a camera looking along +z, a seat 0.5 behind it gives -0.5 and counts as behind; one 1.0
    // to its side gives 0 and does not.
    return glm::dot(Vec3(toSeat.x, 0.0f, toSeat.z), forward) < -BehindMargin;
}

void AvatarSystem::OnLateStep() {
    // On a flat screen every player looks through the same table camera, so a diner seated behind it
    // would cover the grill for everybody but himself (his own model is already hidden). The overview
    // peek and a headset show every diner.
    const Camera* camera =
        xr::XrSystem::IsActive() || PCViewPeekController::IsPeekActive ? nullptr : Camera::Main();
    // Without a camera `hide` comes out false for everyone, so models hidden earlier are shown
    // again once the peek or the headset takes over.
    for (auto& [key, entry] : entries) {
        PlayerAvatarSync* avatar = entry.avatar.Get();
        if (!avatar || avatar->IsLocalPlayer() || !entry.visual || !entry.visual->Root()) continue;
        const bool hide =
            camera && SitsBehindCamera(camera->GetTransform(), avatar->GetTransform().Position());
        // The rig is touched only when the answer changes. The flag is set after the rig has been
        // found, so a model without one is tried again on the next step.
        if (hide == entry.hiddenFromView) continue;
        SeatedAvatarRig* rig = entry.visual->Root()->GetComponent<SeatedAvatarRig>();
        if (!rig) continue;
        rig->SetFirstPerson(hide);
        entry.hiddenFromView = hide;
    }
}

AvatarSystem* AvatarSystem::ForScene(const Scene* scene) {
    for (const auto& s : Live())
        if (s && s->GetObject().GetScene() == scene) return s.Get();
    return nullptr;
}

// The registry must be filled before the first player avatar spawns, because without built-ins
// even the fallback lookup returns nothing.
void AvatarSystem::OnCreated() {
    avatar::AvatarRegistry::Initialize(catalog.get());
    avatar::AvatarRegistry::RescanMods();
}

void AvatarSystem::OnEnabled() {
    Live().push_back(Ref<AvatarSystem>(this));
    spawnedHandler =
        PlayerAvatarSync::Spawned.Subscribe(this, [this](PlayerAvatarSync& a) { OnAvatarSpawned(a); });
    despawnedHandler =
        PlayerAvatarSync::Despawned.Subscribe(this, [this](PlayerAvatarSync& a) { OnAvatarDespawned(a); });
    availableHandler =
        AvatarAvailable.Subscribe(this, [this](const std::string& id) { OnAvatarAvailable(id); });
}

void AvatarSystem::OnDisabled() {
    // Also sweeps out entries whose system no longer exists.
    std::erase_if(Live(), [this](const Ref<AvatarSystem>& s) { return !s || s.Get() == this; });
    PlayerAvatarSync::Spawned.Unsubscribe(spawnedHandler);
    PlayerAvatarSync::Despawned.Unsubscribe(despawnedHandler);
    AvatarAvailable.Unsubscribe(availableHandler);
}

// Creates the entry when there is none. If load 1 is still running when the id changes, the new
// load gets 2; load 1 then finds a different number on its return and discards its model.
int AvatarSystem::BumpGeneration(PlayerAvatarSync& avatar) {
    PerAvatar& entry = entries[Key(avatar)];
    entry.avatar = Ref<PlayerAvatarSync>(&avatar);
    return ++entry.generation;
}

// Without a stage or an anchor for the seat, the player avatar stays where it is.
void AvatarSystem::PlaceAtSeat(PlayerAvatarSync& avatar) {
    if (!stage) return;
    Transform* anchor = stage->GetSeatAnchor(avatar.SeatIndex());
    if (!anchor) return;
    avatar.PlaceAtSeat(anchor);
    // The seat's chair stands under its diner, wherever the table's layout had it.
    Object* chairs = World::Find("Chairs");
    if (Object* chair = chairs ? chairs->FindDeep("Chair_" + std::to_string(avatar.SeatIndex())) : nullptr) {
        Transform& t = chair->GetTransform();
        const Vec3 at = anchor->Position();
        // Only the level position follows the anchor; the chair keeps its own height.
        t.SetPositionAndRotation({at.x, t.Position().y, at.z}, FreeMultiStage::SeatYaw(anchor->Rotation()));
        // It moves now, so it is no longer part of the scene's still picture.
        for (Renderer* r : chair->GetComponentsInChildren<Renderer>(true)) r->isStatic = false;
        chair->SetActive(true);
    }
}

avatar::AvatarInstance* AvatarSystem::LoadedVisual(const PlayerAvatarSync& avatar) const {
    auto it = entries.find(Key(avatar));
    return it == entries.end() ? nullptr : it->second.visual.get();
}

void AvatarSystem::OnAvatarSpawned(PlayerAvatarSync& avatar) {
    const int generation = BumpGeneration(avatar);
    PerAvatar& entry = entries[Key(avatar)];
    // A repeated spawn of the same player avatar would otherwise leave two handlers and load twice
    // for each change.
    avatar.AvatarIdChanged.Unsubscribe(entry.idHandler);
    avatar.SeatIndexChanged.Unsubscribe(entry.seatHandler);
    entry.idHandler =
        avatar.AvatarIdChanged.Subscribe(this, [this](PlayerAvatarSync& a) { OnAvatarIdChanged(a); });
    entry.seatHandler =
        avatar.SeatIndexChanged.Subscribe(this, [this](PlayerAvatarSync& a) { OnSeatIndexChanged(a); });
    LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), avatar.AvatarId(), generation).Forget();
    PlaceAtSeat(avatar);
}

// The present model stays visible until its replacement has loaded.
void AvatarSystem::OnAvatarIdChanged(PlayerAvatarSync& avatar) {
    LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), avatar.AvatarId(), BumpGeneration(avatar)).Forget();
}

void AvatarSystem::OnSeatIndexChanged(PlayerAvatarSync& avatar) {
    PlaceAtSeat(avatar);
}

// A player avatar whose shared file was not there yet may be showing a fallback; loading again
// under the same id now finds the real one.
void AvatarSystem::OnAvatarAvailable(const std::string& avatarId) {
    // The loop works on a copy because the loads it starts reach back into `entries`.
    std::vector<Ref<PlayerAvatarSync>> snapshot;
    for (const auto& [key, entry] : entries) snapshot.push_back(entry.avatar);
    for (const auto& a : snapshot)
        if (PlayerAvatarSync* avatar = a.Get(); avatar && avatar->AvatarId() == avatarId)
            LoadAndAttachAsync(a, avatarId, BumpGeneration(*avatar)).Forget();
}

void AvatarSystem::OnAvatarDespawned(PlayerAvatarSync& avatar) {
    auto it = entries.find(Key(avatar));
    if (it == entries.end()) return;
    avatar.AvatarIdChanged.Unsubscribe(it->second.idHandler);
    avatar.SeatIndexChanged.Unsubscribe(it->second.seatHandler);
    if (it->second.visual) it->second.visual->Release();
    entries.erase(it);
}

// The Ref and the id are taken by value because they must outlive the caller across the wait. The
// player avatar may be gone afterwards, so it and its entry are looked up again.
Task<> AvatarSystem::LoadAndAttachAsync(Ref<PlayerAvatarSync> avatar, std::string avatarId, int generation) {
    auto descriptor = avatar::AvatarRegistry::ResolveOrFallback(avatarId);
    if (!descriptor) {
        Warning("[AvatarSystem] アバターを解決できません: {}", avatarId);
        co_return;
    }
    if (!avatar) co_return;
    avatar::AvatarInstancePtr result;
    try {
        result = co_await avatar::AvatarLoader::LoadAsync(descriptor, &avatar->GetTransform(),
                                                          avatar->GetObject().DestroyToken());
    } catch (const OperationCancelled&) {
        // The player avatar was destroyed while loading, so there is nothing left to attach to or
        // to report.
        co_return;
    }
    // Only the latest request of a player avatar may attach its model.
    const auto it = avatar ? entries.find(Key(*avatar)) : entries.end();
    if (it == entries.end() || it->second.generation != generation) {
        // A model that comes too late must be released here, since no entry will own it.
        if (result) result->Release();
        co_return;
    }
    if (result && result->Root()) {
        PerAvatar& entry = it->second;
        // The old model goes only now that a usable one is at hand, so a failed load doesn't leave
        // the diner without a body.
        if (entry.visual) entry.visual->Release();
        Object& root = *result->Root();
        root.SetParent(&avatar->GetObject(), false);
        root.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
        SeatedAvatarRig* rig =
            AvatarIKRigBuilder::Build(root, sittingController, targetHeadHeight, avatar->HeadAnchor(),
                                      avatar->HandLGrip(), avatar->HandRGrip());
        // The local player's own body is hidden here, which is why OnLateStep skips that avatar.
        if (rig && avatar->IsLocalPlayer()) rig->SetFirstPerson(true);
        entry.visual = result;
        entry.hiddenFromView = false;  // a fresh model draws until the next late step decides
        co_return;
    }
    if (result) result->Release();
    // A failure of the default itself ends here with a warning; retrying it would loop without
    // end.
    if (avatarId != DefaultAvatarId) {
        Warning("[AvatarSystem] アバターのロードに失敗したため既定へフォールバックします: {}", avatarId);
        // The fallback takes a fresh generation, so it counts as the latest request until the id
        // changes again.
        LoadAndAttachAsync(avatar, DefaultAvatarId, BumpGeneration(*avatar)).Forget();
    } else {
        Warning("[AvatarSystem] 既定アバターのロードに失敗しました: {}", avatarId);
    }
}

}  // namespace qz
