// The transport of the networked objects over the online service's sockets. Peers are addressed by
// user id on one socket name; every segment the framework hands over goes out as exactly one packet,
// and every packet received is handed up as one segment: channel 0 reliable and ordered, 1 unreliable,
// at most 1170 bytes. The host's own client is carried in process as connection 32767, which no remote
// peer is ever given. The transport does no login: the platform must be logged in before a side starts.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replication/Transport.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::services {
class OnlineClient;
}

namespace qz::network {

class Kolvaris;
class ServerPeer;
class OnlinePlatform;
using engine::net::Channel;
using engine::net::LocalConnectionState;
using services::protocol::OnlineResult;

// A packet between the host's server and its own client.
struct LocalPacket {
    std::vector<uint8_t> Data;
    int32_t Length = 0;
    uint8_t Channel = 0;

    static LocalPacket Copy(std::span<const uint8_t> segment, uint8_t channel);
};

class CommonPeer {
public:
    virtual ~CommonPeer() = default;
    void Initialize(Kolvaris& owner) { transport = &owner; }
    LocalConnectionState State() const { return connectionState; }
    virtual void SetLocalConnectionState(LocalConnectionState state, bool server);

protected:
    struct Received {
        std::string sender;
        uint8_t channel = 0;
        std::vector<uint8_t> bytes;
    };
    OnlinePlatform* Platform() const;
    services::OnlineClient* Client() const;
    std::optional<std::string> LocalUserId() const;
    // The packets waiting when a pump begins: a flood cannot hold the frame.
    size_t QueuedPackets() const;
    // The next packet on this transport's socket; others are dropped.
    std::optional<Received> Receive(const char* peerName);
    OnlineResult Send(const std::string& remote, uint8_t channel, std::span<const uint8_t> segment);

    LocalConnectionState connectionState = LocalConnectionState::Stopped;
    Kolvaris* transport = nullptr;
};

// This process's client of a remote host.
class ClientPeer : public CommonPeer {
public:
    bool Start();
    bool Stop();
    void IterateIncoming();
    void SendToServer(uint8_t channel, std::span<const uint8_t> segment);

private:
    void OnEstablished(const std::string& socket, const std::string& peer);
    void OnClosed(const std::string& socket, const std::string& peer);

    std::optional<std::string> _localUserId, _remoteUserId, _socketId;
    std::string _connectionType, _natType;
    engine::Subscription _peerConnectionEstablished, _peerConnectionClosed, _serviceLost;
    uint32_t attempt = 0;  // answers to an earlier start are ignored
};

// The host's own client, served in process.
class ClientHostPeer : public CommonPeer {
public:
    void SetLocalConnectionState(LocalConnectionState state, bool server) override;
    bool Start(ServerPeer& server);
    bool Stop();
    void IterateIncoming();
    void SendToServer(uint8_t channel, std::span<const uint8_t> segment);
    void ReceivedFromServer(LocalPacket packet) { _incoming.push_back(std::move(packet)); }

private:
    ServerPeer* _server = nullptr;
    std::deque<LocalPacket> _incoming;
    uint32_t attempt = 0;
};

class Kolvaris : public engine::net::Transport {
public:
    static constexpr int32_t CLIENT_HOST_ID = engine::net::HostClientId;
    static constexpr int32_t Mtu_ = 1170;

    Kolvaris();
    ~Kolvaris() override;

    const std::string& SocketName() const { return socketName; }
    const std::string& RemoteProductUserId() const { return remoteServerProductUserId; }
    void SetRemoteProductUserId(std::string id) { remoteServerProductUserId = std::move(id); }
    // The platform's local user, or none when nobody is logged in.
    std::optional<std::string> LocalProductUserId() const;
    OnlinePlatform* Platform() const;

    bool StartConnection(bool server) override;
    bool StopConnection(bool server) override;
    bool StopConnection(int connectionId, bool immediately) override;
    bool StopClient(int connectionId, bool immediately) { return StopConnection(connectionId, immediately); }
    void Shutdown() override;
    void IterateIncoming(bool server) override;
    void IterateOutgoing(bool) override {}
    void SendToServer(Channel channel, std::span<const uint8_t> segment) override;
    void SendToClient(Channel channel, std::span<const uint8_t> segment, int connectionId) override;
    LocalConnectionState GetConnectionState(bool server) const override;
    engine::net::RemoteConnectionState GetConnectionState(int connectionId) const override;
    std::string GetConnectionAddress(int connectionId) const override;
    int GetMaximumClients() const override;
    void SetMaximumClients(int value) override;
    int Mtu(Channel) const override { return Mtu_; }
    bool IsLocalTransport(int) const { return false; }

    // Raised by the peers.
    void HandleClientConnectionState(LocalConnectionState state) { clientConnectionState.Raise(state); }
    void HandleServerConnectionState(LocalConnectionState state) { serverConnectionState.Raise(state); }
    void HandleRemoteConnectionState(int id, engine::net::RemoteConnectionState state) {
        remoteConnectionState.Raise(id, state);
    }
    void HandleClientReceivedData(std::span<const uint8_t> data, Channel channel) {
        clientReceivedData.Raise(data, channel);
    }
    void HandleServerReceivedData(std::span<const uint8_t> data, Channel channel, int id) {
        serverReceivedData.Raise(data, channel, id);
    }

    ServerPeer& Server() { return *_server; }
    ClientPeer& Client() { return *_client; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    bool StartServer();
    bool StartClient();
    bool StopClient();

    int32_t _maximumClients = 4095;
    std::string socketName = "Kolvaris";
    std::string remoteServerProductUserId;
    std::unique_ptr<ServerPeer> _server;
    std::unique_ptr<ClientPeer> _client;
    std::unique_ptr<ClientHostPeer> _clientHost;
};

}  // namespace qz::network
