// One client's connection as a server sees it, or the local client's own connection as that client sees
// it. Held by shared pointer: it stays readable after the connection has ended (IsActive turns false).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/replication/Transport.h"

namespace qz::engine {
class Scene;
}

namespace qz::engine::net {

class NetworkManager;

class NetworkConnection {
public:
    NetworkConnection(NetworkManager& manager, int clientId, bool serverSide);
    NetworkConnection(const NetworkConnection&) = delete;

    int ClientId() const { return clientId; }
    bool IsValid() const { return clientId >= 0; }
    bool IsActive() const { return active; }
    bool IsAuthenticated() const { return authenticated; }
    bool IsHostClient() const { return clientId == HostClientId; }
    // Whether the client has its first scenes up, as the server (true) or the client itself sees it. With
    // no global scene loaded this turns true as soon as the client has reported in.
    bool LoadedStartScenes(bool asServer) const { return asServer ? startScenesServer : startScenesClient; }
    // Whether the client has this scene loaded and started. The scene that holds what is kept across
    // loads counts as always loaded.
    bool IsInScene(const Scene& scene) const;
    const std::string& SceneName() const { return sceneName; }
    // What the transport calls the peer's address; empty when unknown.
    std::string Address() const;
    // Server side: ends the connection, at once or once what is queued for it has gone out.
    void Disconnect(bool immediately);

private:
    friend class NetworkManager;
    friend class ServerManager;
    friend class ClientManager;
    friend class NetworkSceneManager;

    Ref<NetworkManager> manager;
    int clientId;
    bool serverSide;
    bool active = true;
    bool authenticated = false;
    bool startScenesServer = false, startScenesClient = false;
    bool sceneReported = false;
    std::string sceneName;
    uint32_t sceneSequence = 0;
    double connectedAt = 0;
    bool disconnectAfterFlush = false;

    // Outgoing messages, packed into segments at the next tick.
    std::vector<std::vector<uint8_t>> reliable, unreliable;
    // A reliable message arriving in pieces.
    std::vector<uint8_t> assembly;
    uint32_t assemblyTotal = 0;
};

using ConnectionPtr = std::shared_ptr<NetworkConnection>;

}  // namespace qz::engine::net
