// The online table's avatar-sharing endpoints: the host's relay and this peer's client, when there are
// any. The table's flows call these at the moments that matter (each frame, a client admitted and
// spawned, a connection stopped, the table left); with sharing switched off, as in this build, the set-up
// makes nothing and every call does nothing. The host sets up both, every other peer its client.
#pragma once

#include <limits>
#include <memory>

#include "online/share/AvatarShareClient.h"
#include "online/share/AvatarShareServer.h"

namespace qz::network::avatarshare {

class AvatarShareEndpoints {
public:
    // The host's relay, when the build shares avatars; nothing otherwise.
    static void SetUpServer(engine::net::ServerManager& server, AvatarShareServer::SeatResolver resolveSeat,
                            AvatarShareServer::HostPathResolver resolveHostLocalPath);
    // This peer's client, when the build shares avatars; nothing otherwise.
    static void SetUpClient(engine::net::NetworkManager& network);

    // Whether the set-up makes endpoints: the build's switch, which a test may turn on.
    static bool Enabled() { return enabled; }
    static void SetEnabled(bool on) { enabled = on; }

    static void Tick(double now);
    // When Tick last ran with an endpoint to tick; minus infinity before.
    static double LastTick() { return lastTick; }
    static void SendAnnouncements(const engine::net::ConnectionPtr& connection);
    // A remote connection has stopped: the relay withdraws what it offered and ends its downloads.
    static void OnConnectionStopped(int32_t connectionId);
    // The table is left: both endpoints are disposed and forgotten.
    static void Dispose();

    static AvatarShareServer* Server() { return server.get(); }
    static AvatarShareClient* Client() { return client.get(); }
    // For tests, and for a build that shares: endpoints made elsewhere.
    static void Install(std::unique_ptr<AvatarShareServer> relay, std::unique_ptr<AvatarShareClient> own);

private:
    static inline bool enabled = AvatarShareConfig::IsSupported;
    static inline double lastTick = -std::numeric_limits<double>::infinity();
    static inline std::unique_ptr<AvatarShareServer> server;
    static inline std::unique_ptr<AvatarShareClient> client;
};

}  // namespace qz::network::avatarshare
