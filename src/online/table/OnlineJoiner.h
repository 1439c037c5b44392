// A player who does not host: it finds a table by quick match or by room number (a quick search that
// finds none hosts instead), connects its session to the lobby's owner with its token, takes the seat
// the host sends, sends its display name and waits until the host's roster lists it. It follows the
// roster afterwards, its own seat included, and goes back to the title when the connection is lost.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "net/ConnectionToken.h"
#include "net/LobbyManager.h"
#include "online/messages/GameMessages.h"

namespace qz {

class OnlineTableState;

// The hubs a search could go through, home hub first; nothing searches by hub yet.
class RegionMatchmaking {
public:
    explicit RegionMatchmaking(std::optional<std::string> bestRegionCode);
    static std::optional<std::string> Normalize(std::optional<std::string> code);
    static std::string MapToHub(std::optional<std::string> code);

    const std::string& HomeHub() const { return homeHub; }
    int TotalCount() const { return static_cast<int>(order.size()); }
    int CurrentNumber() const { return position + 1; }
    const std::string& CurrentTarget() const { return order[static_cast<size_t>(position)]; }
    const std::vector<std::string>& Order() const { return order; }
    bool Advance();

private:
    std::string homeHub;
    std::vector<std::string> order;
    int position = 0;
};

class OnlineJoiner final : public engine::Component {
public:
    static constexpr int MaxQuickLobbySearchAttempts = 2;
    static constexpr int MaxPasswordLobbySearchAttempts = 5;
    static constexpr float QuickLobbySearchRetryDelay = 0.5f;
    static constexpr float PasswordLobbySearchRetryDelay = 1.0f;
    static constexpr float ReadinessTimeoutSeconds = 10.0f;

    engine::Task<> ConnectAsClientAsync(engine::CancellationToken ct);
    engine::Task<network::LobbyInfoPtr> JoinQuickLobbyWithRetryAsync(network::ConnectionToken connToken,
                                                                     engine::CancellationToken ct);
    engine::Task<network::LobbyInfoPtr> JoinPasswordLobbyWithRetryAsync(std::string password,
                                                                        network::ConnectionToken connToken,
                                                                        engine::CancellationToken ct);
    void RegisterClientRosterHandlers();
    void OnSeatAssignmentReceived(const network::PlayerSeatAssignmentBroadcast& assignment);
    void OnRosterReceived(const network::PlayerRosterBroadcast& roster);
    void RegisterClientHandlers();
    void OnClientDisconnected();
    void UnregisterNetworkHandlers();

private:
    OnlineTableState& S();
    engine::Subscription seatHandler, rosterHandler;
    bool clientRosterHandlersRegistered = false;
    int clientDisconnectSubscription = -1, sessionEndSubscription = -1;
};

}  // namespace qz
