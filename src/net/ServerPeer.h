// The host side of the transport: listens on the socket for connection requests, accepts them up to
// the client limit, gives each a connection id, follows each through the service's established and
// closed notices, and carries packets to and from the remote clients and the host's own client.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "net/Kolvaris.h"

namespace qz::network {

struct Connection {
    int32_t Id = 0;
    std::string LocalUserId, RemoteUserId;
    std::optional<std::string> SocketId;
    bool established = false;  // the service reported the link open

    bool operator==(const Connection& other) const {
        return Id == other.Id && LocalUserId == other.LocalUserId && RemoteUserId == other.RemoteUserId &&
               SocketId == other.SocketId;
    }
};

class ServerPeer : public CommonPeer {
public:
    bool StartConnection();
    bool StopConnection();
    // Ends one connection; 32767 stops the host's own client.
    bool StopConnection(int connectionId);
    LocalConnectionState GetConnectionState(int connectionId) const;
    std::string GetConnectionAddress(int connectionId) const;
    void IterateIncoming();
    void IterateOutgoing() {}
    void SendToClient(uint8_t channel, std::span<const uint8_t> segment, int connectionId);
    int GetMaximumClients() const { return _maximumClients; }
    void SetMaximumClients(int value) { _maximumClients = value; }
    void SetClientHostPeer(ClientHostPeer* peer) { _clientHost = peer; }

    // From the host's own client.
    void ReceivedFromClientHost(LocalPacket packet);
    void HandleClientHostConnectionStateChange(LocalConnectionState state);

    const std::vector<Connection>& Clients() const { return _clients; }
    // The next id to be given: ids keep rising in a process, and skip the host's own.
    static int32_t NextId();

private:
    void OnPeerConnectionRequest(const std::string& socket, const std::string& remote);
    void OnPeerConnectionEstablished(const std::string& socket, const std::string& remote);
    void OnPeerConnectionClosed(const std::string& socket, const std::string& remote);

    static inline int32_t _latestId = 1;
    std::optional<std::string> _socketId;
    std::string _localUserId;
    std::deque<LocalPacket> _clientHostIncoming;
    ClientHostPeer* _clientHost = nullptr;
    std::vector<engine::Subscription> notices;  // request, established, closed
    std::vector<Connection> _clients;
    int32_t _maximumClients = 32767;
};

}  // namespace qz::network
