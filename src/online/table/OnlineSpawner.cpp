/*
 * Creates the networked cursors, avatars and meat on the server and records, per connection id,
 * which cursor and avatar each player has been given. Cursor spawning is a coroutine because it
 * waits for the owner to reach the scene, while avatars are spawned at once from a confirmed
 * roster entry. Both share the records in OnlineTableState, which the spawning methods consult
 * first so that a repeated call does not hand out a second object. In a battle the same records
 * and the roster entry are dropped when a connection stops. UnregisterNetworkHandlers ends both
 * event subscriptions.
 */
#include "online/table/OnlineSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "net/SessionManager.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineTableState.h"

namespace qz {

using namespace engine;
using network::SessionManager;

// The state component must sit on the same object as this one; the result is dereferenced without
// a check.
OnlineTableState& OnlineSpawner::S() {
    return *GetComponent<OnlineTableState>();
}

namespace {

// The result is a reference, so the fallback for a component outside any scene is a static string
// that outlives the call.
const std::string& SceneName(const Component& c) {
    static const std::string none;
    return c.GetObject().GetScene() ? c.GetObject().GetScene()->Name() : none;
}

}  // namespace

// Returns the connections that now own a cursor, which SpawnBattleAvatars then takes as its list.
// A player who fails to get ready or times out is left out and the others carry on; only a
// cancellation ends the whole run early, by exception.
Task<std::vector<net::ConnectionPtr>> OnlineSpawner::SpawnOwnedCursorsAsync(CancellationToken ct) {
    std::vector<net::ConnectionPtr> result;
    if (!GameManager::NetIsServer()) co_return result;
    OnlineTableState& s = S();
    const std::string address = s.parts ? s.parts->cursorTemplate : std::string();
    if (address.empty() || !net::NetworkTemplates::Find(address)) {
        Log::Error("[GameplaySpawn] The cursor template is not a networked template of the scene.");
        co_return result;
    }
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!SessionManager::Instance() || !framework) {
        Log::Error("[GameplaySpawn] The session or framework manager is missing.");
        co_return result;
    }
    // The loop below suspends for many frames at a time, and clients can come and go meanwhile, so
    // it walks a copy instead of the server's live collection.
    std::vector<net::ConnectionPtr> snapshot;
    for (const auto& [id, connection] : framework->Server().Clients())
        if (connection && connection->IsAuthenticated() && connection->IsActive())
            snapshot.push_back(connection);
    for (const net::ConnectionPtr& connection : snapshot) {
        std::optional<std::string> failed;
        try {
            co_await SessionManager::Instance()->WaitUntilConnectionReadyAsync(connection, SceneName(*this),
                                                                               true, ct);
        } catch (const network::NetworkException& error) {
            failed = fmt::format("connectionId={}, {} {}", connection->ClientId(),
                                 static_cast<int>(error.Code()), error.what());
        }
        // One player's failure is logged and skipped, so that it does not cost the players after
        // it their cursors.
        if (failed) {
            Log::Error("[GameplaySpawn] Connection readiness failed. {}", *failed);
            continue;
        }
        if (co_await SpawnOwnedCursorForConnectionAsync(connection, ct)) result.push_back(connection);
    }
    if (snapshot.empty())
        Log::Error("[GameplaySpawn] No authenticated connections were available for cursor spawning.");
    co_return result;
}

// Yields true when the connection has a cursor, whether made now or found in the records, and
// false when it could not be given one. The connection is taken by value so that the coroutine
// keeps its own pointer across the waits.
Task<bool> OnlineSpawner::SpawnOwnedCursorForConnectionAsync(net::ConnectionPtr connection,
                                                             CancellationToken ct) {
    if (!connection || !GameManager::NetIsServer()) co_return false;
    OnlineTableState& s = S();
    if (OnlineTableState::HasLive(s.spawnedCursors, connection->ClientId())) co_return true;
    // The limit runs on real time and is checked once a frame: a wait begun at second 100 gives up
    // on the first frame after second 120. Each connection gets its own full limit.
    const double deadline = Time::RealSinceStart() + CursorOwnerSceneTimeoutSeconds;
    Scene* scene = GetObject().GetScene();
    while (!(connection->IsActive() && scene && connection->IsInScene(*scene))) {
        ct.ThrowIfCancelled();
        if (Time::RealSinceStart() > deadline) {
            Log::Error("[GameplaySpawn] Timed out waiting for cursor owner. scene={}, connectionId={}",
                       SceneName(*this), connection->ClientId());
            co_return false;
        }
        co_await NextFrame(ct);
    }
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!framework || !s.parts) co_return false;
    Object& cursor = net::NetworkTemplates::Instantiate(s.parts->cursorTemplate);
    if (!framework->Server().Spawn(cursor, connection)) {
        // An instance the server did not accept would otherwise stay behind as a local object that
        // no peer shares.
        cursor.Destroy();
        co_return false;
    }
    // Recorded only after a successful spawn, so that a failed attempt leaves no entry and can be
    // tried again.
    s.spawnedCursors[connection->ClientId()] =
        Ref<net::NetworkObject>(cursor.GetComponent<net::NetworkObject>());
    Log::Info("[GameplaySpawn] Cursor spawned. scene={}, connectionId={}", SceneName(*this),
              connection->ClientId());
    co_return true;
}

// Serves both the free table and, through SpawnBattleAvatars, the battle. The seat and name are
// read from the server's roster and not from anything the avatar says of itself; without a
// confirmed entry the connection gets no avatar.
void OnlineSpawner::SpawnFreeMultiAvatarForConnection(const net::ConnectionPtr& connection) {
    if (!connection || !GameManager::NetIsServer() || !GameManager::OnlineModeSelected()) return;
    OnlineTableState& s = S();
    if (OnlineTableState::HasLive(s.spawnedFreeMultiAvatars, connection->ClientId())) return;
    int seat = -1;
    std::optional<std::string> name;
    if (!OnlineTableState::playerRoster ||
        !OnlineTableState::playerRoster->TryGetConfirmedPlayer(connection->ClientId(), seat, name)) {
        Log::Warning("[GameplaySpawn] Confirmed roster entry not found for avatar. connectionId={}",
                     connection->ClientId());
        return;
    }
    const std::string address = s.parts ? s.parts->playerAvatarTemplate : std::string();
    if (address.empty() || !net::NetworkTemplates::Find(address)) {
        Log::Error(
            "[GameplaySpawn] The player avatar template must contain PlayerAvatarSync and a NetworkObject.");
        return;
    }
    Object& avatar = net::NetworkTemplates::Instantiate(address);
    auto* sync = avatar.GetComponentInChildren<PlayerAvatarSync>(true);
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!sync || !framework) {
        Log::Error(
            "[GameplaySpawn] The player avatar template must contain PlayerAvatarSync and a NetworkObject.");
        avatar.Destroy();
        return;
    }
    // The profile is set before the spawn, so that the avatar already carries its seat and name
    // when it is handed to the peers.
    sync->ConfigureServerProfile(seat, name.value_or(""));
    if (!framework->Server().Spawn(avatar, connection)) {
        avatar.Destroy();
        return;
    }
    s.spawnedFreeMultiAvatars[connection->ClientId()] =
        Ref<net::NetworkObject>(avatar.GetComponent<net::NetworkObject>());
    Log::Info("[GameplaySpawn] FreeMulti avatar spawned. connectionId={}", connection->ClientId());
    // Reached only when an avatar was really spawned; each earlier return leaves the connection
    // without announcements.
    network::avatarshare::AvatarShareEndpoints::SendAnnouncements(connection);
}

void OnlineSpawner::SpawnFreeMultiAvatars() {
    if (!GameManager::NetIsServer() || !GameManager::OnlineModeSelected()) return;
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!framework) return;
    std::vector<net::ConnectionPtr> connections;
    for (const auto& [id, connection] : framework->Server().Clients())
        if (connection && connection->IsAuthenticated()) connections.push_back(connection);
    for (const auto& connection : connections) SpawnFreeMultiAvatarForConnection(connection);
}

// Takes just the connections that came through cursor spawning, and relies on the roster filled
// before the scene changed, as names are not confirmed again here.
void OnlineSpawner::SpawnBattleAvatars(const std::vector<net::ConnectionPtr>& readyConnections) {
    if (!GameManager::NetIsServer() || !GameManager::IsBattleMode()) return;
    if (!OnlineTableState::playerRoster) {
        Log::Error(
            "[GameplaySpawn] Player roster was not carried into the battle scene. Battle avatars are "
            "disabled.");
        return;
    }
    for (const auto& connection : readyConnections) SpawnFreeMultiAvatarForConnection(connection);
}

// Brings one player into the running free table: wait until the connection is ready, then spawn
// the avatar, then the cursor, then refresh the host's status line. A cancellation at any wait
// ends it quietly, while a network failure drops the connection.
Task<> OnlineSpawner::PrepareFreeMultiConnectionAsync(net::ConnectionPtr connection, CancellationToken ct) {
    OnlineTableState& s = S();
    std::optional<std::string> failed;
    try {
        co_await SessionManager::Instance()->WaitUntilConnectionReadyAsync(connection, SceneName(*this), true,
                                                                           ct);
        // A player who arrives while a match is being started is held here until that flag clears,
        // and gets no objects before then.
        co_await WaitWhile([&s] { return s.isOnlineGameStarting; }, ct);
    } catch (const OperationCancelled&) {
        co_return;
    } catch (const network::NetworkException& error) {
        failed = fmt::format("{} {}", static_cast<int>(error.Code()), error.what());
    }
    if (failed) {
        Log::Warning("[GameManager] FreeMulti connection readiness failed: {}", *failed);
        connection->Disconnect(true);
        co_return;
    }
    // The connection may have closed during the waits above, in which case there is nobody left to
    // own the objects.
    if (!connection->IsActive()) co_return;
    SpawnFreeMultiAvatarForConnection(connection);
    try {
        co_await SpawnOwnedCursorForConnectionAsync(connection, ct);
    } catch (const OperationCancelled&) {
        co_return;
    }
    // The mode is asked again because the cursor wait can last many frames, and this line belongs
    // to the free table only.
    if (OnlineModeExtensions::IsFreeMulti(OnlineTableState::Mode())) s.Status().UpdateNetStats_Host(false);
}

void OnlineSpawner::RegisterBattleAvatarHandlers() {
    if (!GameManager::IsBattleMode() || !GameManager::NetIsServer()) return;
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!SessionManager::Instance() || !framework) return;
    battleRemoteConnectionHandler = framework->Server().remoteConnectionState.Subscribe(
        this, [this](net::ConnectionPtr connection, net::RemoteConnectionState state) {
            OnBattleRemoteConnectionState(connection, state);
        });
    // Players who dropped before the subscription above raise no event here, so their roster
    // entries are looked for once by hand.
    ReleaseVanishedRosterConnections(framework->Server());
}

void OnlineSpawner::ReleaseVanishedRosterConnections(net::ServerManager& serverManager) {
    auto& roster = OnlineTableState::playerRoster;
    if (!roster) return;
    for (const auto& entry : roster->GetEntries()) {
        // Bots and seat 0 keep their entries whatever the client list says; the check for a
        // missing connection is for the other seats.
        if (entry.IsBot || entry.SeatIndex == 0) continue;
        if (serverManager.FindClient(entry.ConnectionId)) continue;
        Log::Warning("[GameplaySpawn] Releasing roster entry for vanished connection. connectionId={}",
                     entry.ConnectionId);
        roster->ReleaseConnection(entry.ConnectionId);
    }
}

void OnlineSpawner::OnBattleRemoteConnectionState(const net::ConnectionPtr& connection,
                                                  net::RemoteConnectionState state) {
    if (state != net::RemoteConnectionState::Stopped || !connection) return;
    OnlineTableState& s = S();
    // Only the records are dropped here. With them gone, a later connection that carries the same
    // id is not mistaken for one already served.
    s.spawnedCursors.erase(connection->ClientId());
    s.spawnedFreeMultiAvatars.erase(connection->ClientId());
    if (OnlineTableState::playerRoster)
        OnlineTableState::playerRoster->ReleaseConnection(connection->ClientId());
}

// A handler id of -1 means not subscribed, so a second call changes nothing.
void OnlineSpawner::StartMeatSpawning() {
    if (meatHandler != -1 || !GameManager::NetIsServer()) return;
    meatHandler = Meat::OnCreate().Subscribe(this, [this] { SpawnNewMeat(); });
}

// The creation event does not say which piece is new, so each call looks through all the meat and
// spawns what is not yet shared. With three spawned pieces and one new one, four are visited and
// one is spawned; pieces made before the subscription are picked up the same way.
void OnlineSpawner::SpawnNewMeat() {
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!framework || !framework->IsServerStarted()) return;
    for (Meat* meat : World::FindAll<Meat>()) {
        auto* networked = meat->GetComponentInParent<net::NetworkObject>(true);
        if (!networked || networked->IsSpawned() || networked->IsOffline()) continue;
        if (networked->TemplateId() == net::NoTemplate) continue;  // a copy the dish only shows
        framework->Server().Spawn(networked->GetObject());
    }
}

// Setting both ids back to -1 makes a repeated call harmless and lets StartMeatSpawning subscribe
// afresh. When the network manager is already gone, the battle handler's id is simply forgotten.
void OnlineSpawner::UnregisterNetworkHandlers() {
    if (battleRemoteConnectionHandler != -1)
        if (net::NetworkManager* framework = GameManager::NetworkFrameworkManager())
            framework->Server().remoteConnectionState.Unsubscribe(battleRemoteConnectionHandler);
    battleRemoteConnectionHandler = -1;
    if (meatHandler != -1) Meat::OnCreate().Unsubscribe(meatHandler);
    meatHandler = -1;
}

}  // namespace qz
