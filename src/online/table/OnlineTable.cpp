/*
 * Connects a grilling scene to its online session, spawns the players' objects and takes it all
 * down again. ConnectAsync either carries on with a running session or starts one as host or
 * client, and reports success through the manager's isNetInitialized flag, not through a result.
 * SpawnPlayersAsync and FrameStep then do the server's work, with a smaller part for every peer.
 * The flows themselves live in components reached through OnlineTableState, while the roster is
 * static and outlasts a scene, so LeaveAsync has to clear it.
 */
#include "online/table/OnlineTable.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "match/modes/GameController_Net.h"
#include "net/LobbyManager.h"
#include "net/NetworkManager.h"
#include "net/SessionManager.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/flat/FlatOnlineSetup.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/table/MatchStarter.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineHost.h"
#include "online/table/OnlineJoiner.h"
#include "online/table/OnlineResult.h"
#include "online/table/OnlineSpawner.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/OnlineTableState.h"
#include "shell/online/FreeMultiExitDialog.h"

namespace qz {

using namespace engine;

namespace {

using network::avatarshare::AvatarShareEndpoints;

// The seat of a confirmed player whose spawned avatar shows `avatarId`.
std::optional<int32_t> ResolveAvatarShareSeat(int32_t connectionId, const std::string& avatarId) {
    int seat = -1;
    std::optional<std::string> name;
    if (!OnlineTableState::playerRoster ||
        !OnlineTableState::playerRoster->TryGetConfirmedPlayer(connectionId, seat, name))
        return std::nullopt;
    // A confirmed seat alone is not enough: the connection must also own a spawned avatar that
    // shows this very id, so a player can share only the avatar it is wearing.
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
        if (avatar->IsSpawned() && avatar->OwnerId() == connectionId && avatar->AvatarId() == avatarId)
            return seat;
    return std::nullopt;
}

// The file of an avatar loaded from the host's own disk, for the host's own client only.
std::string ResolveHostAvatarSharePath(int32_t connectionId, const std::string& avatarId) {
    network::SessionManager* sessions = network::SessionManager::Instance();
    const net::ConnectionPtr& own = sessions ? sessions->LocalServerConnection() : net::ConnectionPtr();
    // Any connection but the host's own client gets an empty path, so a remote player's request
    // never resolves to a file on this disk.
    if (!own || own->ClientId() != connectionId) return {};
    const avatar::AvatarDescriptorPtr found = avatar::AvatarRegistry::Resolve(avatarId);
    // Avatars from any source other than Mod have no file to offer here and give an empty path as
    // well.
    return found && found->Source() == avatar::AvatarSource::Mod ? found->FilePath() : std::string();
}

// The host runs the relay and, like every other peer, a client of its own; each only where the build
// shares avatars.
void StartAvatarSharing() {
    // Server and client are tested separately because a host runs both and gets both endpoints,
    // while a joined player gets only the client's.
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!framework) return;
    if (framework->IsServerStarted())
        AvatarShareEndpoints::SetUpServer(framework->Server(), ResolveAvatarShareSeat,
                                          ResolveHostAvatarSharePath);
    if (framework->IsClientStarted()) AvatarShareEndpoints::SetUpClient(*framework);
}

}  // namespace

void OnlineTable::Install() {
    GameManager::onlineTable = std::make_shared<OnlineTable>();
    // The manager and its state are looked up at each call, so the hook, which outlives any one
    // scene, holds on to no scene's objects. Without a state it does nothing.
    GameController_Net::ShowResultNet = [] {
        GameManager* manager = GameManager::Instance();
        if (OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr)
            state->Result().ShowResult_Net();
    };
    // The host's avatars take their seat and name only from a confirmed roster entry.
    PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [](int32_t connectionId, int& seat, std::string& name) {
        // Both outputs are reset before the lookup, so that a call made without a roster leaves
        // seat -1 and an empty name instead of the caller's old values.
        seat = -1;
        name.clear();
        std::optional<std::string> found;
        if (!OnlineTableState::playerRoster ||
            !OnlineTableState::playerRoster->TryGetConfirmedPlayer(connectionId, seat, found))
            return false;
        name = found.value_or("");
        return true;
    };
}

// Takes one of three ways: join in with a session already running, connect as host, or connect as
// client. The last two first make sure of the login.
Task<> OnlineTable::ConnectAsync(GameManager& manager, CancellationToken token) {
    OnlineTableState& state = OnlineTableState::Of(manager);
    const OnlineMode mode = GameManager::CurrentOnlineMode();
    // Nobody pauses a table that others share.
    if (manager.buttonPause) manager.buttonPause->GetObject().SetActive(false);
    try {
        if (GameManager::NetIsRunning()) {
            // A battle scene, or the same scene again: the session that brought everyone here goes on.
            if (!GameManager::NetIsServer()) state.Joiner().RegisterClientRosterHandlers();
            // Needed on this path too, since handlers belong to the scene's own components and the
            // session was connected from an earlier one.
            state.Joiner().RegisterClientHandlers();
            // No seat or name is negotiated on this path, so both steps are marked as done at
            // once.
            state.isSeatAssigned = state.isProfileConfirmed = true;
            manager.isNetInitialized = true;
            StartAvatarSharing();
            co_return;
        }
        // A login the service has lost (it restarted, say) is made again before a new table.
        network::NetworkManager* network = network::NetworkManager::Instance();
        SystemManager* system = OnlineTableState::System();
        // The login is attempted only when the network manager exists and reports none. If it
        // fails, the failure flow runs and neither connecting path is entered.
        if (network && !network->IsLoggedIn() && system && !co_await system->EnsureNetworkLoggedInAsync()) {
            co_await state.Status().ConnectFailedAsync();
            co_return;
        }
        if (OnlineModeExtensions::IsHostRole(mode)) {
            if (mode == OnlineMode::Friend_Host && state.parts && state.parts->buttonOnlineStart) {
                MatchStarter* starter = &state.Starter();
                // The button keeps the click action, so the action holds a Ref and looks the
                // starter up when clicked; a click that finds none does nothing.
                Ref<MatchStarter> ref(*starter);
                state.parts->buttonOnlineStart->Setup([ref] {
                    if (MatchStarter* s = ref.Get()) s->OnStartButton();
                });
            }
            co_await state.Host().ConnectAsHostAsync(token);
        } else {
            if (!state.parts || !state.parts->textNetStats)
                Log::Error("[GameManager] The online status label of this scene is not assigned.");
            state.Status().Write(NetStatusLine::GetNetworkStatusText(2000));
            co_await state.Joiner().ConnectAsClientAsync(token);
        }
        // Neither connecting call returns a result, so this flag decides: after a failed attempt
        // no handlers are registered and no sharing is started.
        if (manager.isNetInitialized) {
            state.Joiner().RegisterClientHandlers();
            StartAvatarSharing();
        }
        // A player at a shared free table on a flat screen leaves it through a question of its own.
        if (manager.isNetInitialized && OnlineModeExtensions::IsFreeMulti(mode) &&
            World::FindFirst<PCNetBootstrap>())
            FreeMultiExitDialog::Create();
    } catch (const OperationCancelled&) {
        // A cancelled connect ends quietly and is not reported as a connection failure.
        co_return;
    }
}

// Every peer tells a battle controller its own net id and the player count; all that follows is
// for the server alone.
Task<> OnlineTable::SpawnPlayersAsync(GameManager& manager, CancellationToken token) {
    OnlineTableState& state = OnlineTableState::Of(manager);
    auto* battle = dynamic_cast<GameController_Net*>(manager.gameController.Get());
    if (battle) {
        const SystemManager* system = OnlineTableState::System();
        battle->SetNetId(system ? system->MyNetID() : 0);
        battle->SetPlayerNum(manager.playerNum);
    }
    if (!GameManager::NetIsServer()) co_return;
    OnlineSpawner& spawner = state.Spawner();
    // Meat is watched before the first wait, because cursor spawning can take many frames and
    // pieces made meanwhile must reach the peers too.
    spawner.StartMeatSpawning();
    try {
        if (battle) {
            spawner.RegisterBattleAvatarHandlers();
            // In a battle the cursors come first, and only connections that received one go on to
            // get an avatar. At a free table the avatars are spawned at once and the list of
            // cursor owners is not used.
            const auto ready = co_await spawner.SpawnOwnedCursorsAsync(token);
            spawner.SpawnBattleAvatars(ready);
        } else {
            spawner.SpawnFreeMultiAvatars();
            co_await spawner.SpawnOwnedCursorsAsync(token);
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
}

// The host's step runs on the server only, but avatar sharing ticks on every peer. It is given
// unscaled time, so a change of the game's time scale does not affect it.
void OnlineTable::FrameStep(GameManager& manager) {
    if (OnlineTableState* state = OnlineTableState::Find(manager); state && GameManager::NetIsServer())
        state->Host().FrameStep();
    AvatarShareEndpoints::Tick(Time::Now(Clock::Unscaled));
}

// Without online state on the manager the answer is no. With it, a MatchStarter must sit on the
// same object, as it is used without a check.
bool OnlineTable::CanExitMatching(const GameManager& manager) const {
    const OnlineTableState* state = OnlineTableState::Find(manager);
    return state && state->GetComponent<MatchStarter>()->CanExitMatching();
}

bool OnlineTable::IsHandlingConnectFailure(const GameManager& manager) const {
    const OnlineTableState* state = OnlineTableState::Find(manager);
    return state && state->isConnectFailureHandling;
}

// Only the server moves the battle into its game-over phase; at a free table the cast gives null
// and nothing happens.
void OnlineTable::OnGameOver(GameManager& manager) {
    if (!GameManager::NetIsServer()) return;
    if (auto* battle = dynamic_cast<GameController_Net*>(manager.gameController.Get()))
        battle->EnterGameOverPhase();
}

// Clears the roster, leaves the lobby, then stops the session. Each network step has its own try
// block, so a lobby that cannot be left does not keep the session running.
Task<> OnlineTable::LeaveAsync() {
    OnlineTableState::ClearSessionRoster();
    if (network::LobbyManager::Instance() && network::LobbyManager::Instance()->CurrentLobby().Value()) {
        try {
            co_await network::LobbyManager::Instance()->LeaveLobbyAsync();
        } catch (const std::exception& error) {
            Log::Warning("[GameManager] Leaving the lobby failed: {}", error.what());
        }
    }
    if (network::SessionManager::Instance()) {
        try {
            co_await network::SessionManager::Instance()->StopAsync();
        } catch (const std::exception& error) {
            Log::Warning("[GameManager] Stopping the session failed: {}", error.what());
        }
    }
}

void OnlineTable::Unregister(GameManager& manager) {
    // The sharing endpoints go with the table even when its state has gone before it.
    AvatarShareEndpoints::Dispose();
    // The state is only looked for, not created, as teardown has no use for a new one. Each of the
    // three flows then drops the handlers it registered itself.
    OnlineTableState* state = OnlineTableState::Find(manager);
    if (!state) return;
    state->Host().UnregisterNetworkHandlers();
    state->Joiner().UnregisterNetworkHandlers();
    state->Spawner().UnregisterNetworkHandlers();
}

}  // namespace qz
