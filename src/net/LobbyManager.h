// The lobbies of the online service: a host creates one with public string attributes and, for a room
// number, a hashed password; joiners find lobbies by bucket and attributes and join one. The lobby is
// only the meeting place: the joiner reads the host's user id from it and connects a session to it.
//
// The manager runs one public operation at a time, keeps the lobby the player is in as CurrentLobby,
// follows it through the service's notices, and offers leave, attribute writes and kicks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "foundation/core/SingletonComponent.h"
#include "net/AsyncWait.h"
#include "net/NetworkException.h"
#include "services/OnlineClient.h"

namespace qz::network {

struct LobbyConstants {
    static constexpr const char* AttrPassword = "PASSWORD";  // holds the password hash; never shown
    static constexpr const char* AttrBucket = "bucket";
};

struct LobbyCreateOptions {
    int32_t MaxMembers = 2;
    bool IsPublic = true;  // found by searches; otherwise joined by id only
    bool DisableHostMigration = true;
    std::string BucketId;
    bool EnableRtc = false;
    std::optional<std::string> Password;  // not empty: the lobby gets the hashed password attribute
    std::map<std::string, std::string> Attributes;
};

struct LobbySearchOptions {
    std::string BucketId;
    int32_t MaxResults = 20;
    std::map<std::string, std::string> AttributeFilters;  // each must be equal
};

struct LobbyMember {
    std::optional<std::string> Puid;
    bool IsOwner = false;
};

// One lobby as the manager read it. It holds the details it was built from until the manager releases
// them; a released search result can no longer be joined.
struct LobbyInfo {
    std::string LobbyId;
    std::optional<std::string> OwnerPuid;
    uint32_t MaxMembers = 0;
    uint32_t MemberCount = 0;
    std::string BucketId;
    bool IsOwner = false;
    std::map<std::string, std::string> Attributes;  // without the password
    std::vector<LobbyMember> Members;
    std::shared_ptr<const services::LobbyDetails> Details;

    void Release() { Details.reset(); }
};

using LobbyInfoPtr = std::shared_ptr<LobbyInfo>;

class LobbyManager : public core::SingletonComponent<LobbyManager> {
public:
    // The upper-case hex SHA-256 of the salt followed by the password.
    static std::string HashPassword(const std::optional<std::string>& password);
    // The salt that every peer must share: a setting, so that a build can change it for all its players.
    static const std::string& PasswordSalt();
    static void SetPasswordSalt(std::string salt);

    engine::Task<LobbyInfoPtr> CreateLobbyAsync(LobbyCreateOptions options,
                                                engine::CancellationToken ct = {});
    engine::Task<std::vector<LobbyInfoPtr>> SearchLobbiesAsync(LobbySearchOptions options,
                                                               engine::CancellationToken ct = {});
    engine::Task<LobbyInfoPtr> JoinLobbyAsync(LobbyInfoPtr lobby, engine::CancellationToken ct = {});
    engine::Task<LobbyInfoPtr> JoinByPasswordAsync(std::string password, std::string bucketId,
                                                   engine::CancellationToken ct = {});
    engine::Task<LobbyInfoPtr> JoinByPasswordAsync(std::string password, std::string bucketId,
                                                   std::map<std::string, std::string> additionalFilters,
                                                   engine::CancellationToken ct = {});
    // Joins the fullest lobby of the search that still has room.
    engine::Task<LobbyInfoPtr> JoinRandomLobbyAsync(LobbySearchOptions options,
                                                    engine::CancellationToken ct = {});

    engine::Task<> LeaveLobbyAsync(engine::CancellationToken ct = {});
    engine::Task<> SetLobbyAttributeAsync(std::string key, std::string value,
                                          engine::CancellationToken ct = {});
    engine::Task<> KickMemberAsync(std::string targetPuid, engine::CancellationToken ct = {});
    // Forgets the current lobby without telling the service.
    void ClearCurrentLobbyLocal() { SetCurrent(nullptr); }

    engine::Observable<LobbyInfoPtr>& CurrentLobby() { return currentLobby; }
    engine::Event<const LobbyMember&>& OnMemberJoined() { return onMemberJoined; }
    engine::Event<const LobbyMember&>& OnMemberLeft() { return onMemberLeft; }
    engine::Event<const LobbyInfoPtr&>& OnLobbyUpdated() { return onLobbyUpdated; }
    engine::Event<>& OnKicked() { return onKicked; }
    engine::Event<const std::string&>& OnOwnerChanged() { return onOwnerChanged; }
    engine::Event<const std::vector<LobbyInfoPtr>&>& OnLobbyListUpdated() { return onLobbyListUpdated; }

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    struct Link;
    Link UseService() const;
    LobbyInfoPtr BuildLobbyInfo(const services::LobbyDetails& details, const std::string& localPuid) const;
    engine::Task<std::vector<LobbyInfoPtr>> Search(LobbySearchOptions options, engine::CancellationToken ct);
    engine::Task<LobbyInfoPtr> JoinOne(LobbyInfoPtr lobby, engine::CancellationToken ct);
    engine::Task<LobbyInfoPtr> JoinFromSearch(LobbySearchOptions options, engine::CancellationToken ct);
    engine::Task<> ApplyAttributes(std::string lobbyId, std::map<std::string, std::string> attributes,
                                   engine::CancellationToken ct);
    engine::Task<LobbyInfoPtr> FetchLobbyDetails(std::string lobbyId, engine::CancellationToken ct);
    void LeaveWithoutWaiting(const std::string& lobbyId);
    void ReleaseSearchResults();
    void SetCurrent(LobbyInfoPtr lobby);

    void RegisterNotifications();
    void OnLobbyNotice(const std::string& lobbyId);
    void OnMemberStatus(const std::string& lobbyId, const std::string& target, services::MemberStatus status);
    void RequestRefresh();
    engine::Task<> RefreshLoop(engine::CancellationToken ct);

    engine::Observable<LobbyInfoPtr> currentLobby;
    engine::Event<const LobbyMember&> onMemberJoined, onMemberLeft;
    engine::Event<const LobbyInfoPtr&> onLobbyUpdated;
    engine::Event<> onKicked;
    engine::Event<const std::string&> onOwnerChanged;
    engine::Event<const std::vector<LobbyInfoPtr>&> onLobbyListUpdated;
    AsyncGate operationGate;
    engine::CancellationSource destroyCts;
    bool refreshRequested = false, refreshLoopRunning = false, notificationsRegistered = false;
    std::vector<engine::Subscription> notifications;
    std::optional<std::vector<LobbyInfoPtr>> lastSearchResults;
    engine::Subscription onLoggedInSubscription;
};

}  // namespace qz::network
