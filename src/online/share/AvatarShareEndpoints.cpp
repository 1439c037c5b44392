#include "online/share/AvatarShareEndpoints.h"

namespace qz::network::avatarshare {

void AvatarShareEndpoints::SetUpServer(engine::net::ServerManager& manager,
                                       AvatarShareServer::SeatResolver resolveSeat,
                                       AvatarShareServer::HostPathResolver resolveHostLocalPath) {
    if constexpr (AvatarShareConfig::IsSupported)
        server = std::make_unique<AvatarShareServer>(manager, std::move(resolveSeat),
                                                     std::move(resolveHostLocalPath));
}

void AvatarShareEndpoints::SetUpClient(engine::net::NetworkManager& network) {
    if constexpr (AvatarShareConfig::IsSupported) client = std::make_unique<AvatarShareClient>(network);
}

void AvatarShareEndpoints::Tick(double now) {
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
    if (client) client->Dispose();
    if (server) server->Dispose();
    client.reset();
    server.reset();
}

void AvatarShareEndpoints::Install(std::unique_ptr<AvatarShareServer> relay,
                                   std::unique_ptr<AvatarShareClient> own) {
    Dispose();
    server = std::move(relay);
    client = std::move(own);
}

}  // namespace qz::network::avatarshare
