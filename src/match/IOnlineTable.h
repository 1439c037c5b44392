// The online side of a grilling table, as the game manager sees it: connecting as host or client,
// spawning every player's cursor and avatar, the host's per-frame duties, the online result and leaving.
// The online layer implements it and installs it; single play runs without one.
#pragma once

#include <vector>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"

namespace qz {

class GameManager;

class IOnlineTable {
public:
    virtual ~IOnlineTable() = default;

    // Hosts or joins by the selected online mode; completes once the connection flow has finished
    // (the manager's net-initialised flag is then set) or failed (the flow leaves for the title).
    virtual engine::Task<> ConnectAsync(GameManager& manager, engine::CancellationToken token) = 0;
    // Spawns the cursors and avatars of every player on the host; nothing elsewhere.
    virtual engine::Task<> SpawnPlayersAsync(GameManager& manager, engine::CancellationToken token) = 0;
    // Each frame on every peer of a table: the host's duties (stale seats, admission, lobby attributes),
    // and avatar sharing where it runs.
    virtual void FrameStep(GameManager& manager) = 0;
    // Whether the match-wait keys may leave now.
    virtual bool CanExitMatching(const GameManager& manager) const = 0;
    // Whether a failed connection's notice is showing, which leaves for the title by itself.
    virtual bool IsHandlingConnectFailure(const GameManager& manager) const = 0;
    // At game over: the host enters the game-over phase; every peer shows the online result.
    virtual void OnGameOver(GameManager& manager) = 0;
    // Leaves the lobby and stops the session; failures are logged only.
    virtual engine::Task<> LeaveAsync() = 0;
    // Removes every handler the online flows registered.
    virtual void Unregister(GameManager& manager) = 0;
};

}  // namespace qz
