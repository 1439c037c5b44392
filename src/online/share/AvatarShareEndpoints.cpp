/*
 * Keeps at most one relay and one client in static pointers and forwards the table's calls to
 * whichever exists. Setting one up replaces its predecessor, each frame ticks the relay before the
 * client, and a null pointer turns a call into nothing, so callers need not ask whether sharing is
 * on.
 */
#include "online/share/AvatarShareEndpoints.h"

namespace qz::network::avatarshare {

void AvatarShareEndpoints::SetUpServer(engine::net::ServerManager& manager,
                                       AvatarShareServer::SeatResolver resolveSeat,
                                       AvatarShareServer::HostPathResolver resolveHostLocalPath) {
    if (!enabled) return;
    server.reset();  // the old one lets go of its handlers before the new one takes them
    server =
        std::make_unique<AvatarShareServer>(manager, std::move(resolveSeat), std::move(resolveHostLocalPath));
}

void AvatarShareEndpoints::SetUpClient(engine::net::NetworkManager& network) {
    if (!enabled) return;
    client.reset();
    client = std::make_unique<AvatarShareClient>(network);
}

void AvatarShareEndpoints::Tick(double now) {
    if (server || client) lastTick = now;
    if (server) server->Tick(now);
    if (client) client->Tick(now);
}

void AvatarShareEndpoints::SendAnnouncements(const engine::net::ConnectionPtr& connection) {
    if (server) server->SendAnnouncements(connection);
}

void AvatarShareEndpoints::OnConnectionStopped(int32_t connectionId) {
    if (server) server->OnConnectionStopped(connectionId);
}

void AvatarShareEndpoints::Dispose() {
    client.reset();
    server.reset();
}

// Does not look at the enabled switch. The old endpoints go first, and a null argument leaves that
// side empty.
void AvatarShareEndpoints::Install(std::unique_ptr<AvatarShareServer> relay,
                                   std::unique_ptr<AvatarShareClient> own) {
    Dispose();
    server = std::move(relay);
    client = std::move(own);
}

}  // namespace qz::network::avatarshare
