/*
 * Keeps one player's avatar alike on all peers: its id, seat, name and headset flag as
 * synchronised values, its head and hands as anchors moved each step. The server copies its
 * configured values in at start; a local player's client then sends its avatar choice, which the
 * server accepts only for a connection on the confirmed roster. Changes come back to clients as
 * events, and Spawned waits until a seat is known. Enabled instances are also kept in one shared
 * list for lookups.
 */
#include "online/player/PlayerAvatarSync.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/replication/NetworkTransform.h"
#include "engine/scene/Object.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/DisplayNameFilter.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/vr/VRTabletop.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/avatars/AvatarSystem.h"
#include "online/avatars/FreeMultiStage.h"
#include "shell/app/SystemManager.h"

namespace qz {

using namespace engine;
using engine::Log::Warning;
using net::NetworkObject;

namespace {
// A static inside the function is created on first use, so the list exists however early a
// component is enabled.
std::vector<Ref<PlayerAvatarSync>>& Live() {
    static std::vector<Ref<PlayerAvatarSync>> live;
    return live;
}
}  // namespace

// Returns a separate list, so enabling or disabling avatars while walking it doesn't disturb the
// loop. The pointers don't keep the avatars alive.
std::vector<PlayerAvatarSync*> PlayerAvatarSync::All() {
    std::vector<PlayerAvatarSync*> out;
    for (const auto& p : Live())
        if (p) out.push_back(p.Get());
    return out;
}

void PlayerAvatarSync::OnEnabled() {
    Live().push_back(Ref<PlayerAvatarSync>(this));
}

void PlayerAvatarSync::OnDisabled() {
    // Also sweeps out references whose avatar is already gone.
    std::erase_if(Live(), [this](const Ref<PlayerAvatarSync>& p) { return !p || p.Get() == this; });
}

// Only stores the values; OnStartServer publishes them, so this has to be called before that.
void PlayerAvatarSync::ConfigureServerProfile(int assignedSeatIndex, const std::string& confirmedName) {
    configuredSeatIndex = assignedSeatIndex;
    configuredPlayerName = avatar::SanitizeForNetwork(confirmedName, NameUnits);
}

void PlayerAvatarSync::ConfigureServerBot(int botSeatIndex, const std::string& id) {
    configuredIsBot = true;
    // Seats run from 0 to 3. Anything outside goes to seat 0, so 4 becomes 0 and not 3.
    if (botSeatIndex < 0 || botSeatIndex > 3) {
        Warning("[PlayerAvatarSync] Botの席番号が不正です(seatIndex={})。0にクランプします", botSeatIndex);
        botSeatIndex = 0;
    }
    configuredSeatIndex = botSeatIndex;
    configuredPlayerName = "BOT";
    configuredAvatarId = id.empty() ? DefaultAvatarId : avatar::SanitizeForNetwork(id, AvatarIdUnits);
}

void PlayerAvatarSync::ServerNotifyFaceHit(NetworkObject* meat) {
    faceHitCall.Send(net::NetworkObjectRef(meat));
}

void PlayerAvatarSync::PlaceAtSeat(Transform* seatAnchor) {
    if (!seatAnchor) return;
    GetTransform().SetPositionAndRotation(seatAnchor->Position(),
                                          FreeMultiStage::SeatYaw(seatAnchor->Rotation()));
}

void PlayerAvatarSync::SetSelfHideRenderersEnabled(bool enabled) {
    for (const auto& r : selfHideRenderers)
        if (r) r->SetEnabled(enabled);
    SetSelfAnchorVisualsVisible(enabled);
}

void PlayerAvatarSync::SetSelfAnchorVisualsVisible(bool visible) {
    for (const auto* anchor : {headAnchor.Get(), handLAnchor.Get(), handRAnchor.Get()})
        if (anchor)
            for (Renderer* r : anchor->GetObject().GetComponentsInChildren<Renderer>(true))
                r->SetEnabled(visible);
}

float PlayerAvatarSync::SolveFaceMeatDistance(float headRadiusEstimate) {
    // The lower bound also covers a negative estimate, which arises when the head point lies above
    // the measured top.
    return std::clamp(headRadiusEstimate + FaceMeatSurfaceGap, FaceMeatDistance, FaceMeatMaxDistance);
}

std::string PlayerAvatarSync::NormalizeLocalAvatarId(std::string id) {
    // An id saved for a mod can't be used where mods aren't supported, so the default avatar takes
    // its place.
    if (!avatar::AvatarModFolder::IsSupported() && id.starts_with(avatar::AvatarRegistry::ModPrefix))
        return DefaultAvatarId;
    return id;
}

// May return an empty id when nothing is saved; OnStartClient then puts in the default.
std::string PlayerAvatarSync::ResolveLocalAvatarId() {
    std::string id;
    if (SystemManager* system = SystemManager::Instance();
        system && system->SaveData && system->SaveData->settings && system->SaveData->settings->avatarId)
        id = *system->SaveData->settings->avatarId;
    return NormalizeLocalAvatarId(std::move(id));
}

void PlayerAvatarSync::OnStartServer() {
    if (configuredIsBot) {
        isBot.Set(true);
        avatarId.Set(configuredAvatarId);
    }
    // With a negative seat neither seat nor name is published here; SetAvatarInfoServerRpc can
    // fill them in later.
    if (configuredSeatIndex >= 0) {
        seatIndex.Set(configuredSeatIndex);
        playerName.Set(configuredPlayerName);
    }
}

void PlayerAvatarSync::OnStartClient() {
    Object& object = GetObject();
    if (!displayHead && VRTabletopPresentation::ForScene(object.GetScene())) {
        displayHead = VRTabletopAnchor::Create(headAnchor.Get());
        displayHandL = VRTabletopAnchor::Create(handLAnchor.Get());
        displayHandR = VRTabletopAnchor::Create(handRAnchor.Get());
    }
    // Clients only: the server's own notifications are its writes.
    handlers.push_back(
        avatarId.OnChange().Scoped([this](const std::string&, const std::string&, bool asServer) {
            if (!asServer) AvatarIdChanged.Raise(*this);
        }));
    handlers.push_back(seatIndex.OnChange().Scoped([this](int32_t, int32_t, bool asServer) {
        if (asServer) return;
        SeatIndexChanged.Raise(*this);
        // Handles a seat that arrives after the client has started; the call at the end of
        // OnStartClient handles one already there.
        TryRaiseSpawned();
    }));
    handlers.push_back(
        playerName.OnChange().Scoped([this](const std::string&, const std::string&, bool asServer) {
            if (!asServer) RefreshDisplayName();
        }));
    handlers.push_back(isVRDevice.OnChange().Scoped([this](bool, bool, bool asServer) {
        if (!asServer) VRDeviceChanged.Raise(*this);
    }));
    // Covers a name that was set before the handler above was attached.
    RefreshDisplayName();
    object.GetOrAddComponent<AvatarTongsDriver>();
    object.GetOrAddComponent<AvatarReactionDriver>();
    if (!AvatarSystem::ForScene(object.GetScene())) SetSelfHideRenderersEnabled(false);
    if (IsLocalPlayer()) {
        std::string id = ResolveLocalAvatarId();
        if (id.empty()) id = DefaultAvatarId;
        setAvatarInfoCall.Send(avatar::SanitizeForNetwork(id, AvatarIdUnits), xr::XrSystem::IsActive());
        SetSelfHideRenderersEnabled(false);
    }
    TryRaiseSpawned();
}

void PlayerAvatarSync::OnStopClient() {
    handlers.clear();
    // Listeners that never heard of this avatar through Spawned aren't told that it left.
    if (spawnedEventRaised) Despawned.Raise(*this);
}

void PlayerAvatarSync::TryRaiseSpawned() {
    if (spawnedEventRaised || seatIndex.Get() < 0) return;
    spawnedEventRaised = true;
    Spawned.Raise(*this);
}

void PlayerAvatarSync::RefreshDisplayName() {
    cachedDisplayName = network::DisplayNameFilter::Apply(playerName.Get());
}

// Seat and name come from the roster entry of the sending connection; the request itself decides
// only the avatar and the headset flag. If the lookup isn't set or finds nothing, no value is
// written and the sender is disconnected.
void PlayerAvatarSync::SetAvatarInfoServerRpc(std::string requestedAvatarId, bool requestedIsVRDevice,
                                              const net::ConnectionPtr& sender) {
    int seat = -1;
    std::string name;
    if (!sender || !TryGetConfirmedOnlinePlayer ||
        !TryGetConfirmedOnlinePlayer(sender->ClientId(), seat, name)) {
        Warning("[PlayerAvatarSync] Confirmed roster entry not found. Avatar profile rejected.");
        if (sender) sender->Disconnect(true);
        return;
    }
    playerName.Set(avatar::SanitizeForNetwork(name, NameUnits));
    avatarId.Set(avatar::SanitizeForNetwork(requestedAvatarId, AvatarIdUnits));
    seatIndex.Set(seat);
    isVRDevice.Set(requestedIsVRDevice);
}

void PlayerAvatarSync::OnStep() {
    if (!poseSource || !IsSpawned()) return;
    AvatarPose head, left, right;
    if (!poseSource->TryGetPose(head, left, right)) return;
    // A pose every peer derives alike (a flat-screen player's, from the pointer) stays on the owner's peer.
    const bool send = !poseSource->DerivedAlikeByEveryPeer();
    // Checked each step, so sending follows a change of pose source. Only the owner switches it,
    // and the anchors below are moved locally either way.
    for (Transform* anchor : {headAnchor.Get(), handLAnchor.Get(), handRAnchor.Get()})
        if (anchor && IsOwner())
            if (auto* synced = anchor->GetObject().GetComponent<net::NetworkTransform>())
                synced->SetSending(send);
    if (headAnchor) headAnchor->SetPositionAndRotation(head.position, head.rotation);
    if (handLAnchor) handLAnchor->SetPositionAndRotation(left.position, left.rotation);
    if (handRAnchor) handRAnchor->SetPositionAndRotation(right.position, right.rotation);
}

void PlayerAvatarSync::FaceHitObserversRpc(net::NetworkObjectRef meat) {
    NetworkObject* object = meat.Get();
    // The meat is attached before the event, so listeners find it in place. A meat that can't be
    // resolved attaches nothing, yet the event is still raised with null.
    AttachMeatToFace(object);
    FaceHit.Raise(*this, object);
}

// Prefers the head bone of the first humanoid model that has one, so the meat follows the head
// players see, and otherwise uses the anchor.
Transform* PlayerAvatarSync::ResolveVisibleHead() const {
    for (Animator* animator : GetObject().GetComponentsInChildren<Animator>(true))
        if (animator->IsHuman())
            if (Transform* head = animator->GetBoneTransform(HumanBone::Head)) return head;
    return HeadAnchor();
}

// Takes the height from the head point to the highest mesh bound as the head's radius: a top at
// 1.72 and a head at 1.60 give 0.12, to which the gap is added before clamping. The first bound is
// taken as it is, so tops below zero work too.
float PlayerAvatarSync::ResolveFaceMeatDistance(const Transform& head) const {
    bool any = false;
    float top = 0;
    for (SkinnedMeshRenderer* r : GetObject().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        const Bounds b = r->WorldBounds();
        const float t = b.max.y;
        top = any ? std::max(top, t) : t;
        any = true;
    }
    if (!any) return FaceMeatDistance;
    return SolveFaceMeatDistance(top - head.Position().y);
}

void PlayerAvatarSync::AttachMeatToFace(NetworkObject* meat) {
    MeatHoldVisual* visual = meat ? meat->GetObject().GetComponentInChildren<MeatHoldVisual>(true) : nullptr;
    if (!visual) return;
    // A local player wearing a headset gets no meat before their own eyes.
    if (IsLocalPlayer() && xr::XrSystem::IsActive()) return;
    Transform* head = ResolveVisibleHead();
    if (!head) return;
    Vec3 direction = GetTransform().Forward();
    direction.y = 0;
    // Once flattened, the forward of a body facing almost straight up or down is shorter than 0.01
    // and can't be normalised reliably, so a fixed direction is used.
    if (glm::dot(direction, direction) < 0.0001f) direction = Math::Forward;
    direction = Math::Normalized(direction);
    const float distance = ResolveFaceMeatDistance(*head);
    // The meat sits in front of the face at head height, turned so that its up axis points away
    // from the face.
    visual->AttachToFace(head, head->Position() + direction * distance,
                         Math::FromToRotation(Math::Up, direction));
}

}  // namespace qz
