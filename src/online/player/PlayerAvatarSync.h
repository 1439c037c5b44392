// One seated player of an online table, as every peer sees it: seat, avatar, display name, whether it is a
// computer player or wears a headset, and the head and hand anchors that its model follows. The host
// publishes seat and name from its roster, never from the player's claim; the owner only proposes its
// avatar and headset flag. Meat thrown into a player's face is shown here on every peer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/RemoteCall.h"
#include "engine/replication/SyncVar.h"
#include "online/player/IAvatarPoseSource.h"

namespace qz {

class PlayerAvatarSync final : public engine::net::NetworkBehaviour {
public:
    static constexpr float FaceMeatDistance = 0.12f;     // m in front of the head, at least
    static constexpr float FaceMeatSurfaceGap = 0.03f;   // m beyond the top of the model
    static constexpr float FaceMeatMaxDistance = 0.35f;  // m, at most
    static constexpr const char* DefaultAvatarId = "builtin/00";
    static constexpr size_t AvatarIdUnits = 64;
    static constexpr size_t NameUnits = 24;

    // ---- Template data ----
    engine::Ref<engine::Transform> headAnchor, handLAnchor, handRAnchor;
    engine::Ref<engine::Transform> handLGrip, handRGrip;  // optional
    std::vector<engine::Ref<engine::Renderer>> selfHideRenderers;

    // ---- Server configuration, published when the object starts on the server ----
    int32_t configuredSeatIndex = -1;
    std::string configuredPlayerName;
    bool configuredIsBot = false;
    std::string configuredAvatarId;

    // The host's roster: the seat and name of a confirmed connection. Installed by the host flow for as
    // long as it holds a roster; without it every avatar profile is refused.
    static inline std::function<bool(int32_t connectionId, int& seatIndex, std::string& name)>
        TryGetConfirmedOnlinePlayer;

    // ---- Events ----
    engine::Event<PlayerAvatarSync&> AvatarIdChanged, SeatIndexChanged, VRDeviceChanged;
    static inline engine::Event<PlayerAvatarSync&> Spawned, Despawned;
    static inline engine::Event<PlayerAvatarSync&, engine::net::NetworkObject*> FaceHit;

    engine::Transform* HeadAnchor() const { return Pick(displayHead, headAnchor); }
    engine::Transform* HandLAnchor() const { return Pick(displayHandL, handLAnchor); }
    engine::Transform* HandRAnchor() const { return Pick(displayHandR, handRAnchor); }
    engine::Transform* LogicalHeadAnchor() const { return headAnchor.Get(); }
    engine::Transform* HandLGrip() const { return handLGrip ? handLGrip.Get() : HandLAnchor(); }
    engine::Transform* HandRGrip() const { return handRGrip ? handRGrip.Get() : HandRAnchor(); }

    int32_t SeatIndex() const { return seatIndex.Get(); }
    const std::string& AvatarId() const { return avatarId.Get(); }
    bool IsBot() const { return isBot.Get(); }
    bool IsVRDevice() const { return isVRDevice.Get(); }
    const std::string& PlayerName() const { return cachedDisplayName; }
    bool IsLocalPlayer() const { return IsOwner() && !IsBot(); }
    bool IsSpawnedForPeer() const { return spawnedEventRaised; }

    IAvatarPoseSource* PoseSource() const { return poseSource; }
    void SetPoseSource(IAvatarPoseSource* source) { poseSource = source; }

    void ConfigureServerProfile(int assignedSeatIndex, const std::string& confirmedName);
    void ConfigureServerBot(int botSeatIndex, const std::string& avatarId);
    void ServerNotifyFaceHit(engine::net::NetworkObject* meat);
    void PlaceAtSeat(engine::Transform* seatAnchor);
    void SetSelfHideRenderersEnabled(bool enabled);
    void SetSelfAnchorVisualsVisible(bool visible);
    void AttachMeatToFace(engine::net::NetworkObject* meat);

    static float SolveFaceMeatDistance(float headRadiusEstimate);
    // The saved avatar, with file avatars replaced by the default while they are not offered.
    static std::string ResolveLocalAvatarId();
    static std::string NormalizeLocalAvatarId(std::string id);
    // For tests and the host's own bookkeeping: every live player avatar.
    static std::vector<PlayerAvatarSync*> All();

    // The remote operations (called through the framework).
    void FaceHitObserversRpc(engine::net::NetworkObjectRef meat);
    void SetAvatarInfoServerRpc(std::string requestedAvatarId, bool requestedIsVRDevice,
                                const engine::net::ConnectionPtr& sender);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStartServer() override;
    void OnStartClient() override;
    void OnStopClient() override;
    void OnStep() override;

private:
    static engine::Transform* Pick(const engine::Ref<engine::Transform>& display,
                                   const engine::Ref<engine::Transform>& logical) {
        return display ? display.Get() : logical.Get();
    }
    void TryRaiseSpawned();
    void RefreshDisplayName();
    engine::Transform* ResolveVisibleHead() const;
    float ResolveFaceMeatDistance(const engine::Transform& head) const;

    engine::net::SyncVar<int32_t> seatIndex{this, 0, -1};
    engine::net::SyncVar<std::string> avatarId{this, 1, std::string()};
    engine::net::SyncVar<std::string> playerName{this, 2, std::string()};
    engine::net::SyncVar<bool> isBot{this, 3, false};
    engine::net::SyncVar<bool> isVRDevice{this, 4, false};

    engine::net::ObserversCall<&PlayerAvatarSync::FaceHitObserversRpc> faceHitCall{this, 0};
    engine::net::ServerCall<&PlayerAvatarSync::SetAvatarInfoServerRpc> setAvatarInfoCall{this, 1};

    engine::Ref<engine::Transform> displayHead, displayHandL, displayHandR;
    bool spawnedEventRaised = false;
    std::string cachedDisplayName;
    IAvatarPoseSource* poseSource = nullptr;
    std::vector<engine::Subscription> handlers;
};

}  // namespace qz
