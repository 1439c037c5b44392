// The host's spawning of everything the players share: each player's chopstick cursor and avatar, owned
// by that player's connection, and every piece of meat a dish makes, so that each peer (a late joiner
// too) sees the pieces on the grate. In the lobby table a player gets both once its name is confirmed; in
// a battle everyone who arrived gets them at the scene's start, from the roster carried over.
#pragma once

#include <vector>

#include "engine/core/Task.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Component.h"

namespace qz {

class OnlineTableState;

class OnlineSpawner final : public engine::Component {
public:
    static constexpr double CursorOwnerSceneTimeoutSeconds = 20.0;

    engine::Task<std::vector<engine::net::ConnectionPtr>> SpawnOwnedCursorsAsync(
        engine::CancellationToken ct);
    engine::Task<bool> SpawnOwnedCursorForConnectionAsync(engine::net::ConnectionPtr connection,
                                                          engine::CancellationToken ct);
    void SpawnFreeMultiAvatars();
    void SpawnFreeMultiAvatarForConnection(const engine::net::ConnectionPtr& connection);
    void SpawnBattleAvatars(const std::vector<engine::net::ConnectionPtr>& readyConnections);
    engine::Task<> PrepareFreeMultiConnectionAsync(engine::net::ConnectionPtr connection,
                                                   engine::CancellationToken ct);
    void RegisterBattleAvatarHandlers();
    static void ReleaseVanishedRosterConnections(engine::net::ServerManager& serverManager);
    void OnBattleRemoteConnectionState(const engine::net::ConnectionPtr& connection,
                                       engine::net::RemoteConnectionState state);
    // Host: every new piece of meat of the scene is spawned for all peers.
    void StartMeatSpawning();
    void SpawnNewMeat();
    void UnregisterNetworkHandlers();

private:
    OnlineTableState& S();
    int battleRemoteConnectionHandler = -1;
    int meatHandler = -1;
};

}  // namespace qz
