// The online side of every grilling scene, installed once by the program: it hands each call of the
// game manager to that scene's online flows, which it makes on the manager's object the first time.
#pragma once

#include "match/IOnlineTable.h"

namespace qz {

class OnlineTable final : public IOnlineTable {
public:
    // Puts an online table in the game manager's slot, and the battle's result hook in place.
    static void Install();

    engine::Task<> ConnectAsync(GameManager& manager, engine::CancellationToken token) override;
    engine::Task<> SpawnPlayersAsync(GameManager& manager, engine::CancellationToken token) override;
    void FrameStep(GameManager& manager) override;
    bool CanExitMatching(const GameManager& manager) const override;
    bool IsHandlingConnectFailure(const GameManager& manager) const override;
    void OnGameOver(GameManager& manager) override;
    engine::Task<> LeaveAsync() override;
    void Unregister(GameManager& manager) override;
};

}  // namespace qz
