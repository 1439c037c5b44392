// The host of an online table: it creates the lobby that describes the table, starts the session as
// host, and from then on admits joiners, hands each a seat, takes each player's display name, keeps the
// seat roster, publishes it to the clients and the lobby, and reacts when players leave or never send
// their name.
#pragma once

#include <map>
#include <string>

#include "engine/core/Task.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Component.h"
#include "net/ConnectionToken.h"
#include "online/messages/GameMessages.h"

namespace qz {

class OnlineTableState;

class OnlineHost final : public engine::Component {
public:
    static constexpr int MaxSessionCreateAttempts = 3;
    static constexpr float SessionCreateRetryDelay = 0.5f;

    engine::Task<> ConnectAsHostAsync(engine::CancellationToken ct);
    network::ConnectionToken BuildConnectionToken() const;
    void GenerateSessionID();
    int GetSessionMaxClients() const;
    // The lobby's game attributes for a new table.
    std::map<std::string, std::string> BuildRoomAttributes(const network::ConnectionToken& token) const;

    void RegisterHostHandlers();
    void OnHostAuthenticationResult(const engine::net::ConnectionPtr& connection, bool passed);
    void OnPlayerProfileReceived(const engine::net::ConnectionPtr& connection,
                                 const network::PlayerProfileBroadcast& profile);
    void SyncRosterState();
    void OnHostRemoteConnectionState(const engine::net::ConnectionPtr& connection,
                                     engine::net::RemoteConnectionState state);
    static void UpdateRoomPropertyAsync(std::string key, std::string value);
    // Opens or closes admission by the roster and, when the lobby says otherwise, writes "O".
    void RefreshAdmission();
    // Each frame on the server: drops seats whose profile never came.
    void FrameStep();
    void UnregisterNetworkHandlers();

private:
    OnlineTableState& S();
    engine::Task<> RunConnectAsHostAsync(engine::CancellationToken ct);

    bool hostHandlersRegistered = false;
    bool serverProfileHandlerRegistered = false;
    int authenticationHandler = -1;
    int remoteStateHandler = -1;
    engine::Subscription profileHandler;
};

}  // namespace qz
