/*
 * Exchanges one token and one verdict between a client and the host before the client is admitted.
 * The client sends ClientToken when its link starts, the host runs Validate on it, and the verdict
 * goes back to the client as well as to the authenticationResult listeners. The subscriptions in
 * handlers tie these steps to the framework's manager.
 */
#include "net/QZLibAuthenticator.h"

#include "engine/replication/NetworkManager.h"

namespace qz::network {

using engine::net::Channel;
using engine::net::ConnectionPtr;
using engine::net::LocalConnectionState;

void QZLibAuthenticator::InitializeOnce(engine::net::NetworkManager& framework) {
    Authenticator::InitializeOnce(framework);
    handlers.push_back(framework.Server().RegisterBroadcast<ConnectionToken>(
        [this](const ConnectionPtr& from, const ConnectionToken& token, Channel) {
            OnTokenReceived(from, token);
        },
        false));
    handlers.push_back(framework.Client().RegisterBroadcast<ConnectionResultBroadcast>(
        [this](const ConnectionResultBroadcast& result, Channel) { OnResultReceived(result); }));
    handlers.push_back(framework.Client().connectionState.Scoped([this](LocalConnectionState state) {
        // Present the token of the current start as soon as the link is up; nothing is resent.
        if (state == LocalConnectionState::Started && manager)
            manager->Client().Broadcast(ClientToken, Channel::Reliable, false);
    }));
}

void QZLibAuthenticator::OnTokenReceived(const ConnectionPtr& connection, const ConnectionToken& token) {
    // A connection that is already admitted is not judged again, so a repeated token changes
    // nothing.
    if (!connection || connection->IsAuthenticated() || !manager) return;
    const ConnectionRejectReason reason = Validate(token);
    const bool passed = reason == ConnectionRejectReason::None;
    // Sent before the event is raised, because a listener may drop the connection and the client
    // would miss the reason.
    manager->Server().Broadcast(connection, ConnectionResultBroadcast{passed, reason}, false);
    authenticationResult.Raise(connection, passed);
}

void QZLibAuthenticator::OnResultReceived(const ConnectionResultBroadcast& result) {
    if (result.Passed)
        onClientAuthenticated.Raise();
    else
        onRejected.Raise(result.Reason);
}

ConnectionRejectReason QZLibAuthenticator::Validate(const ConnectionToken& token) const {
    // An unset or empty expected proof matches nobody. A match only lifts the closed-table check
    // below; version, mode, tick rate, password and capacity still apply.
    const bool hostOwn = ExpectedHostClientProof && !ExpectedHostClientProof->empty() &&
                         token.HostClientProof == ExpectedHostClientProof;
    if (!hostOwn && !AcceptingRemoteConnections) return ConnectionRejectReason::SessionNotAccepting;
    if (token.Version != ExpectedToken.Version) return ConnectionRejectReason::VersionMismatch;
    if (token.GameMode != ExpectedToken.GameMode) return ConnectionRejectReason::GameModeMismatch;
    if (token.TickRate != ExpectedToken.TickRate) return ConnectionRejectReason::TickRateMismatch;
    // With no password expected, whatever the client sent is accepted.
    if (ExpectedToken.Password && !ExpectedToken.Password->empty() &&
        token.Password != ExpectedToken.Password)
        return ConnectionRejectReason::PasswordMismatch;
    if (ExpectedMaxClients >= 1 && manager) {
        int admitted = 0;
        for (const auto& [id, connection] : manager->Server().Clients())
            if (connection->IsAuthenticated()) ++admitted;
        // The one being judged is not authenticated yet, hence the + 1. With a limit of 4, three
        // admitted give 4 and pass; four give 5 and are refused.
        if (admitted + 1 > ExpectedMaxClients) return ConnectionRejectReason::ServerFull;
    }
    return ConnectionRejectReason::None;
}

void QZLibAuthenticator::OnDestroyed() {
    handlers.clear();
    Authenticator::OnDestroyed();
}

}  // namespace qz::network
