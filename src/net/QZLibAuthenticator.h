// The host's admission check. Every client presents a ConnectionToken as soon as its connection is up;
// the host compares it with what it expects (version, game mode, tick rate, room password, capacity,
// and whether the table is open at all), answers with the verdict before it admits or drops the
// connection, and reports the verdict to the framework and to the game. The host's own client proves
// itself with a value only this process knows, so it is admitted while the table is closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replication/Authenticator.h"
#include "net/ConnectionToken.h"

namespace qz::network {

class QZLibAuthenticator : public engine::net::Authenticator {
public:
    // (connection, passed): the framework's own handler, subscribed first, admits or drops.
    engine::Event<engine::net::ConnectionPtr, bool>& OnAuthenticationResult() { return authenticationResult; }

    // Written by the session manager only.
    ConnectionToken ExpectedToken;
    ConnectionToken ClientToken;
    std::optional<std::string> ExpectedHostClientProof;
    int32_t ExpectedMaxClients = 0;  // over admitted connections; 0 or less: no limit
    bool AcceptingRemoteConnections = true;

    // On a client: the host's verdict.
    engine::Event<ConnectionRejectReason>& OnRejected() { return onRejected; }
    engine::Event<>& OnClientAuthenticated() { return onClientAuthenticated; }

    void InitializeOnce(engine::net::NetworkManager& manager) override;
    // The first failed check, or None.
    ConnectionRejectReason Validate(const ConnectionToken& token) const;

protected:
    void OnDestroyed() override;

private:
    void OnTokenReceived(const engine::net::ConnectionPtr& connection, const ConnectionToken& token);
    void OnResultReceived(const ConnectionResultBroadcast& result);

    engine::Event<ConnectionRejectReason> onRejected;
    engine::Event<> onClientAuthenticated;
    std::vector<engine::Subscription> handlers;
};

}  // namespace qz::network
