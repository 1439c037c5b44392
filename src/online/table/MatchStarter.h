// How a battle table leaves the lobby table for its battle scene: a quick-match host starts by itself
// when the table is full or after a ten-second countdown that runs while two or more are seated; a
// friend host starts with its button. At the start the seats are closed up from 0 and published, so that
// every player has a seat and a result row in the scene chosen by the head count.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "online/roster/OnlinePlayerRoster.h"

namespace qz {

class OnlineTableState;

class MatchStarter final : public engine::Component {
public:
    static constexpr float MatchWaitSeconds = 10.0f;

    static const char* BattleSceneFor(int confirmedMembers);
    // The roster with pending seats dropped and the confirmed players seated from 0 in their order.
    static std::shared_ptr<network::OnlinePlayerRoster> CompactRoster(
        const network::OnlinePlayerRoster& roster);

    void StartHostMatchWait();
    void CancelHostMatchWait();
    engine::Task<> HOST_MatchWaitAsync(engine::CancellationToken ct);
    void Online_GameStart();
    engine::Task<> OnlineGameStartAsync(engine::CancellationToken ct);
    bool CanExitMatching() const;
    // The friend host's start button.
    void OnStartButton();

protected:
    void OnDestroyed() override { CancelHostMatchWait(); }

private:
    OnlineTableState& S();
    int SeatedMembers();
    std::unique_ptr<engine::CancellationSource> hostMatchWaitCts;
};

}  // namespace qz
