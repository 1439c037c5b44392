/*
 * Opens an online table as its host and then keeps seats, player list and admission in step.
 * RunConnectAsHostAsync creates the lobby, starts the session, waits for the host's own
 * connection, fills the roster and registers the handlers before it lets anyone in. After that
 * events drive the code: a passed authentication reserves a seat, a profile confirms it, a stopped
 * connection frees it, and FrameStep takes back reservations that have waited too long.
 * SyncRosterState carries the roster into OnlineTableState, the lobby attributes and the clients.
 */
#include "online/table/OnlineHost.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "foundation/core/DisplayNameFilter.h"
#include "net/LobbyManager.h"
#include "net/QZLibAuthenticator.h"
#include "net/SessionManager.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/table/MatchStarter.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineSpawner.h"
#include "online/table/OnlineTableState.h"

namespace qz {

using namespace engine;
using network::LobbyManager;
using network::SessionManager;

namespace {

// Packs the list into a single attribute value: players A and B give ["A","B"]. The JSON library
// escapes quotes inside a name, so the list can still be taken apart.
std::string NamesJson(const std::vector<ConnectData>& players) {
    nlohmann::json names = nlohmann::json::array();
    for (const ConnectData& p : players) names.push_back(p.UserName);
    return names.dump();
}

// Key and value are taken by value because the coroutine is started with Forget and can outlive
// its caller's strings. Nobody awaits the result, so a failed write ends here as a warning.
Task<> RunRoomPropertyWrite(std::string key, std::string value) {
    if (!LobbyManager::Instance()) co_return;
    try {
        co_await LobbyManager::Instance()->SetLobbyAttributeAsync(key, value);
    } catch (const std::exception& error) {
        Log::Warning("[GameManager] Lobby属性更新失敗 {}={}: {}", key, value, error.what());
    }
}

// The lobby keeps a member's place until it leaves: a joiner the host turned away loses it too.
Task<> KickFromLobby(std::string userId) {
    LobbyManager* lobbies = LobbyManager::Instance();
    if (!lobbies || userId.empty() || !lobbies->CurrentLobby().Value()) co_return;
    try {
        co_await lobbies->KickMemberAsync(userId);
    } catch (const std::exception& error) {
        Log::Warning("[GameManager] Could not remove a turned-away player from the lobby: {}", error.what());
    }
}

void TurnAway(const net::ConnectionPtr& connection) {
    // The address doubles as the lobby user id. It is copied before the disconnect, so the kick
    // does not depend on what a closed connection still reports.
    const std::string userId = connection->Address();
    connection->Disconnect(true);
    KickFromLobby(userId).Forget();
}

}  // namespace

OnlineTableState& OnlineHost::S() {
    return *GetComponent<OnlineTableState>();
}

// What a joiner has to match. A role that joins by password sends the number the player entered, a
// host role uses its own session id, and any other role leaves the password unset. For a host,
// GenerateSessionID must therefore have run before.
network::ConnectionToken OnlineHost::BuildConnectionToken() const {
    const OnlineTableState& s = *GetComponent<OnlineTableState>();
    const OnlineMode mode = OnlineTableState::Mode();
    network::ConnectionToken token;
    token.GameMode = std::to_string(OnlineModeExtensions::ToRoomModeValue(mode));
    token.Version = GameManager::SERVER_VERSION;
    if (OnlineModeExtensions::IsPasswordJoinRole(mode)) {
        if (const SystemManager* system = OnlineTableState::System()) token.Password = system->OnlinePassword;
    } else if (OnlineModeExtensions::IsHostRole(mode)) {
        token.Password = s.sessionID;
    }
    return token;
}

void OnlineHost::GenerateSessionID() {
    const int number = Random::Shared().Range(0, 99999);  // never 99999
    // Padded to five digits, so 42 becomes "00042"; the id is compared and shown as text, zeros
    // included.
    S().sessionID = fmt::format("{:05d}", number);
}

int OnlineHost::GetSessionMaxClients() const {
    if (OnlineModeExtensions::IsFreeMulti(OnlineTableState::Mode())) return 4;
    const GameManager* manager = GetComponent<OnlineTableState>()->manager.Get();
    const int seats = manager ? manager->playerNum : 4;
    // A player number outside 2 to 4 falls back to four seats, as does a missing manager.
    return seats >= 2 && seats <= 4 ? seats : 4;
}

std::map<std::string, std::string> OnlineHost::BuildRoomAttributes(
    const network::ConnectionToken& token) const {
    const OnlineTableState& s = *GetComponent<OnlineTableState>();
    return {
        {OnlineTableState::LobbyKeyQuick,
         OnlineModeExtensions::IsQuickRole(OnlineTableState::Mode()) ? "true" : "false"},
        {OnlineTableState::LobbyKeyVersion, GameManager::SERVER_VERSION},
        {OnlineTableState::LobbyKeyOpen, "false"},
        {OnlineTableState::LobbyKeyMode, token.GameMode.value_or("0")},
        {OnlineTableState::LobbyKeyNames, NamesJson(s.host_connectDatas)},
    };
}

Task<> OnlineHost::ConnectAsHostAsync(CancellationToken ct) {
    return RunConnectAsHostAsync(ct);
}

// Failures of the lobby, the session or the host's own connection end in ConnectFailedAsync, which
// shows the notice and returns to the title. A cancellation is passed on to the caller without a
// notice, since the table is being left.
Task<> OnlineHost::RunConnectAsHostAsync(CancellationToken ct) {
    OnlineTableState& s = S();
    NetStatusLine& status = s.Status();
    const int maxClients = GetSessionMaxClients();

    s.host_connectDatas.clear();
    s.Starter().CancelHostMatchWait();
    s.isOnlineGameStarting = false;
    OnlineTableState::ClearSessionRoster();
    s.isSeatAssigned = s.isProfileConfirmed = false;
    // Left set from an earlier failure, this flag would make ConnectFailedAsync return at once,
    // and a failure of this attempt would go unseen.
    s.isConnectFailureHandling = false;
    s.sessionCreateAttempt = 0;

    // The order matters: the token takes the session id as its password, and the room attributes
    // take their names from host_connectDatas, so both must be filled before they are built.
    GenerateSessionID();
    const std::string name =
        OnlineTableState::System() ? OnlineTableState::System()->GetNickName() : "Player";
    // The 0 stands in until SyncRosterState rebuilds the list with the real connection ids.
    s.host_connectDatas.emplace_back(0, name);

    const network::ConnectionToken token = BuildConnectionToken();
    const std::map<std::string, std::string> attributes = BuildRoomAttributes(token);

    LobbyManager* lobbies = LobbyManager::Instance();
    SessionManager* sessions = SessionManager::Instance();
    if (!lobbies || !sessions) {
        Log::Error("[GameManager] The online managers are missing.");
        co_await status.ConnectFailedAsync();
        co_return;
    }

    for (;;) {
        ++s.sessionCreateAttempt;
        Log::Info("[SessionCreate] create id={} attempt={}/{}", s.sessionID, s.sessionCreateAttempt,
                  MaxSessionCreateAttempts);
        network::LobbyCreateOptions options;
        options.BucketId = OnlineTableState::LobbyBucketId;
        options.MaxMembers = maxClients;
        options.IsPublic = true;
        options.Password = token.Password;
        options.Attributes = attributes;
        // The message is carried out of the try because C++ allows no co_await inside a catch
        // block, and both the retry delay and the failure notice are awaited. notReady below is
        // kept outside for the same reason.
        std::string failure;
        try {
            co_await lobbies->CreateLobbyAsync(options, ct);
            break;
        } catch (const OperationCancelled&) {
            throw;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        Log::Warning("[SessionCreate] failed attempt={}/{}: {}", s.sessionCreateAttempt,
                     MaxSessionCreateAttempts, failure);
        // The last failed attempt goes straight to the notice; the delay stands between attempts
        // only. Each attempt reuses the same session id and options.
        if (s.sessionCreateAttempt >= MaxSessionCreateAttempts) {
            co_await status.ConnectFailedAsync();
            co_return;
        }
        co_await Delay(SessionCreateRetryDelay, Clock::Scaled, ct);
    }

    bool started = false;
    try {
        started = co_await sessions->StartHostAsync(token, maxClients, ct);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Log::Warning("[GameManager] StartHostAsync failed: {}", error.what());
    }
    if (!started) {
        co_await status.ConnectFailedAsync();
        co_return;
    }

    const net::ConnectionPtr own = sessions->LocalServerConnection();
    if (!own) {
        Log::Error("[GameManager] Authenticated host connection was not resolved.");
        co_await status.ConnectFailedAsync();
        co_return;
    }
    std::optional<network::NetworkException> notReady;
    try {
        co_await sessions->WaitUntilConnectionReadyAsync(own, "", true, ct);
    } catch (const network::NetworkException& error) {
        notReady = error;
    }
    if (notReady) {
        Log::Error("[GameManager] Host readiness failed: {} {}", static_cast<int>(notReady->Code()),
                   notReady->what());
        co_await status.ConnectFailedAsync();
        co_return;
    }

    // Roster and handlers have to be in place before admission opens: without a roster,
    // OnHostAuthenticationResult turns every joiner away.
    OnlineTableState::playerRoster = std::make_shared<network::OnlinePlayerRoster>(maxClients);
    OnlineTableState::playerRoster->ReserveHost(name, own->ClientId());
    RegisterHostHandlers();

    s.roomProperties = attributes;
    s.isSeatAssigned = s.isProfileConfirmed = true;
    if (SystemManager* system = OnlineTableState::System()) {
        system->SetMyNetID(0);
        system->SetMySeatIndex(0);
    }
    s.host_MemberCount = 1;
    s.isConnectFailureHandling = false;

    // The session opens before the lobby says so, so a player who sees the open lobby is not
    // refused by a session still closed. If the lobby cannot be updated, the session is closed
    // again.
    sessions->SetRemoteAdmissionOpen(true);
    s.roomProperties[OnlineTableState::LobbyKeyOpen] = "true";
    std::string openFailure;
    try {
        co_await lobbies->SetLobbyAttributeAsync(OnlineTableState::LobbyKeyOpen, "true", ct);
    } catch (const OperationCancelled&) {
        throw;  // the table is being left: nothing failed
    } catch (const std::exception& error) {
        openFailure = error.what();
    }
    if (!openFailure.empty()) {
        sessions->SetRemoteAdmissionOpen(false);
        Log::Error("[GameManager] Failed to publish ready lobby: {}", openFailure);
        co_await status.ConnectFailedAsync();
        co_return;
    }
    if (s.manager) s.manager->isNetInitialized = true;
    status.UpdateNetStats_Host(false);
}

void OnlineHost::RegisterHostHandlers() {
    SessionManager* sessions = SessionManager::Instance();
    net::NetworkManager* framework = sessions ? sessions->NetworkFrameworkManager() : nullptr;
    // Without a framework nothing is registered and hostHandlersRegistered is not set, which also
    // keeps FrameStep idle.
    if (!framework) return;
    if (network::QZLibAuthenticator* authenticator = sessions->Authenticator())
        authenticationHandler = authenticator->OnAuthenticationResult().Subscribe(
            this, [this](net::ConnectionPtr connection, bool passed) {
                OnHostAuthenticationResult(connection, passed);
            });
    remoteStateHandler = framework->Server().remoteConnectionState.Subscribe(
        this, [this](net::ConnectionPtr connection, net::RemoteConnectionState state) {
            OnHostRemoteConnectionState(connection, state);
        });
    profileHandler = framework->Server().RegisterBroadcast<network::PlayerProfileBroadcast>(
        [this](const net::ConnectionPtr& from, const network::PlayerProfileBroadcast& profile, net::Channel) {
            OnPlayerProfileReceived(from, profile);
        },
        true);
    hostHandlersRegistered = true;
    serverProfileHandlerRegistered = true;
}

// Reserves a seat stamped with the present time and tells that one player its number. The seat
// stays pending until the player's profile arrives; FrameStep measures the wait on the same clock.
// With no roster or no free seat the player is disconnected and also removed from the lobby.
void OnlineHost::OnHostAuthenticationResult(const net::ConnectionPtr& connection, bool passed) {
    if (!passed || !connection) return;
    auto& roster = OnlineTableState::playerRoster;
    int seat = -1;
    if (roster && roster->TryReserveConnection(connection->ClientId(),
                                               static_cast<float>(Time::RealSinceStart()), seat)) {
        if (net::NetworkManager* framework = GameManager::NetworkFrameworkManager())
            framework->Server().Broadcast(connection, network::PlayerSeatAssignmentBroadcast{seat}, false);
        return;
    }
    Log::Warning("[GameManager] 空席がないため切断: connectionId={}", connection->ClientId());
    TurnAway(connection);
}

void OnlineHost::OnPlayerProfileReceived(const net::ConnectionPtr& connection,
                                         const network::PlayerProfileBroadcast& profile) {
    if (!connection) return;
    OnlineTableState& s = S();
    auto& roster = OnlineTableState::playerRoster;
    int seat = -1;
    if (!roster || !roster->TryConfirmProfile(connection->ClientId(), profile.DisplayName, seat)) {
        Log::Warning("[GameManager] 未予約または重複プロフィールを拒否: connectionId={}",
                     connection->ClientId());
        connection->Disconnect(true);
        return;
    }
    // Comes first because it recounts host_MemberCount, which the checks below compare with the
    // table size.
    SyncRosterState();
    s.Spawner().PrepareFreeMultiConnectionAsync(connection, DestroyToken()).Forget();
    const OnlineMode mode = OnlineTableState::Mode();
    if (OnlineModeExtensions::IsFreeMulti(mode)) return;
    // At a quick table for four, the second and third player set the countdown going from 10 and
    // the fourth starts the game at once. A friend table just updates its line and waits for the
    // button.
    if (s.host_MemberCount >= static_cast<float>(GetSessionMaxClients())) {
        if (mode == OnlineMode::Quick)
            s.Starter().Online_GameStart();
        else
            s.Status().UpdateNetStats_Host(false);  // a full friend table shows its full count too
        return;
    }
    if (mode == OnlineMode::Quick)
        s.Starter().StartHostMatchWait();
    else
        s.Status().UpdateNetStats_Host(false);
}

void OnlineHost::SyncRosterState() {
    OnlineTableState& s = S();
    auto& roster = OnlineTableState::playerRoster;
    if (!roster) return;
    s.host_connectDatas.clear();
    for (const auto& entry : roster->GetEntries())
        if (!entry.IsBot)
            s.host_connectDatas.emplace_back(entry.ConnectionId, entry.DisplayName.value_or(""));
    s.host_MemberCount = static_cast<float>(roster->ConfirmedCount());
    const std::string names = NamesJson(s.host_connectDatas);
    // The flag matters during a start: three players at a table for four leave a seat free, yet
    // the room must stay closed.
    const bool open = roster->HasFreeSeat() && !s.isOnlineGameStarting;
    if (SessionManager::Instance()) SessionManager::Instance()->SetRemoteAdmissionOpen(open);
    s.roomProperties[OnlineTableState::LobbyKeyNames] = names;
    s.roomProperties[OnlineTableState::LobbyKeyOpen] = open ? "true" : "false";
    // Both lobby writes run in the background and neither waits for the other, while
    // roomProperties already holds the new values.
    UpdateRoomPropertyAsync(OnlineTableState::LobbyKeyNames, names);
    UpdateRoomPropertyAsync(OnlineTableState::LobbyKeyOpen, open ? "true" : "false");
    // Clients get the whole roster, not the change, so each message stands on its own.
    if (net::NetworkManager* framework = GameManager::NetworkFrameworkManager())
        framework->Server().Broadcast(network::PlayerRosterBroadcast{roster->ToJson()}, true);
}

void OnlineHost::OnHostRemoteConnectionState(const net::ConnectionPtr& connection,
                                             net::RemoteConnectionState state) {
    if (state != net::RemoteConnectionState::Stopped || !connection) return;
    // The avatar-sharing relay, when there is one, withdraws what this player offered.
    network::avatarshare::AvatarShareEndpoints::OnConnectionStopped(connection->ClientId());
    // The spawn records are dropped before the roster is asked, so they go even for a connection
    // that held no seat. If the roster releases nothing, the player list has not changed and no
    // sync is needed.
    OnlineTableState& s = S();
    s.spawnedCursors.erase(connection->ClientId());
    s.spawnedFreeMultiAvatars.erase(connection->ClientId());
    auto& roster = OnlineTableState::playerRoster;
    if (!roster || !roster->ReleaseConnection(connection->ClientId())) return;
    SyncRosterState();
    // When a quick table drops from three players to two, the countdown begins again at 10; from
    // two to one it is cancelled and the line loses its timer. During a start StartHostMatchWait
    // sets no new countdown.
    if (OnlineTableState::Mode() == OnlineMode::Quick) {
        if (s.host_MemberCount >= 2) {
            s.Starter().StartHostMatchWait();
            return;
        }
        s.Starter().CancelHostMatchWait();
    }
    s.Status().UpdateNetStats_Host(false);
}

// Returns without waiting for the lobby, so the caller does not learn whether the write succeeded.
void OnlineHost::UpdateRoomPropertyAsync(std::string key, std::string value) {
    RunRoomPropertyWrite(std::move(key), std::move(value)).Forget();
}

void OnlineHost::RefreshAdmission() {
    OnlineTableState& s = S();
    auto& roster = OnlineTableState::playerRoster;
    if (!roster || !SessionManager::Instance()) return;
    const bool open = roster->HasFreeSeat() && !s.isOnlineGameStarting;
    SessionManager::Instance()->SetRemoteAdmissionOpen(open);
    const char* value = open ? "true" : "false";
    auto found = s.roomProperties.find(OnlineTableState::LobbyKeyOpen);
    // FrameStep calls this once a frame for a free table, so the lobby is written to when the
    // value differs from the stored one and not on each call.
    if (found != s.roomProperties.end() && found->second == value) return;
    s.roomProperties[OnlineTableState::LobbyKeyOpen] = value;
    UpdateRoomPropertyAsync(OnlineTableState::LobbyKeyOpen, value);
}

void OnlineHost::FrameStep() {
    auto& roster = OnlineTableState::playerRoster;
    if (!roster || !hostHandlersRegistered) return;
    // The roster gives up the overdue seats first and returns their connection ids; the loop then
    // turns away those still connected. An id whose connection is already gone is skipped.
    const std::vector<int32_t> expired = roster->ReleaseExpiredPending(
        static_cast<float>(Time::RealSinceStart()), OnlineTableState::SeatAssignTimeoutSeconds);
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    for (int32_t id : expired) {
        net::ConnectionPtr connection = framework ? framework->Server().FindClient(id) : nullptr;
        if (connection && connection->IsActive()) {
            Log::Warning("[GameManager] プロフィール未送信の接続を切断: connectionId={}", id);
            TurnAway(connection);
        }
    }
    // A seat freed by a joiner who never sent its name opens a battle table again too.
    if (OnlineModeExtensions::IsFreeMulti(OnlineTableState::Mode()) || !expired.empty()) RefreshAdmission();
}

// A handle of -1 means no subscription, so a repeated call does nothing more. The managers may
// already be gone at this point, hence the checks, and the handles are reset either way. Clearing
// hostHandlersRegistered also stops the work in FrameStep.
void OnlineHost::UnregisterNetworkHandlers() {
    SessionManager* sessions = SessionManager::Instance();
    if (authenticationHandler != -1 && sessions && sessions->Authenticator())
        sessions->Authenticator()->OnAuthenticationResult().Unsubscribe(authenticationHandler);
    authenticationHandler = -1;
    net::NetworkManager* framework = sessions ? sessions->NetworkFrameworkManager() : nullptr;
    if (remoteStateHandler != -1 && framework)
        framework->Server().remoteConnectionState.Unsubscribe(remoteStateHandler);
    remoteStateHandler = -1;
    hostHandlersRegistered = false;
    profileHandler.Dispose();
    serverProfileHandlerRegistered = false;
}

}  // namespace qz
