/*
 * Runs the host's end of the transport on top of the online service. StartConnection needs a
 * logged-in user and subscribes to the platform's notices: a request adds an entry to _clients,
 * the established notice opens it for traffic, and the closed notice removes it. The host's own
 * client never enters that list; its packets go directly between the two peers under a fixed id.
 * Handing data to the transport can stop this server, so the receive loops check the state again
 * after each packet.
 */
#include "net/ServerPeer.h"

#include "engine/core/Log.h"
#include "net/NetworkException.h"
#include "net/OnlinePlatform.h"

namespace qz::network {

namespace Log = engine::Log;
using engine::net::RemoteConnectionState;

// The counter is static, so all servers in the process share it and a restart does not reuse ids.
// After 32766 is given, the counter stands at 32767, the host's own; the next call steps over it
// and returns 32768.
int32_t ServerPeer::NextId() {
    if (_latestId == Kolvaris::CLIENT_HOST_ID) ++_latestId;  // the host's own client's
    return _latestId++;
}

bool ServerPeer::StartConnection() {
    // Both failure paths below report Stopped, so listeners are not left waiting in Starting.
    SetLocalConnectionState(LocalConnectionState::Starting, true);
    std::optional<std::string> local = LocalUserId();
    if (!local) {
        Log::Error(
            "[ServerPeer] Not logged in to EOS Connect. Call NetworkManager.InitializeAsync before starting "
            "the "
            "transport.");
        SetLocalConnectionState(LocalConnectionState::Stopped, true);
        return false;
    }
    try {
        Log::Info("[ServerPeer] Authenticated with EOS Connect. {}", *local);
        _localUserId = *local;
        _socketId = transport->SocketName();
        OnlinePlatform* platform = Platform();
        // Drops subscriptions of an earlier start, which would otherwise handle each notice a
        // second time.
        notices.clear();
        notices.push_back(platform->connectionRequest.Scoped(
            [this](std::string socket, std::string remote) { OnPeerConnectionRequest(socket, remote); }));
        notices.push_back(platform->established.Scoped(
            [this](std::string socket, std::string remote) { OnPeerConnectionEstablished(socket, remote); }));
        notices.push_back(platform->closed.Scoped(
            [this](std::string socket, std::string remote) { OnPeerConnectionClosed(socket, remote); }));
        // Without its link to the service nobody can reach this host any more.
        notices.push_back(platform->disconnected.Scoped([this] { StopConnection(); }));
        Log::Info("[ServerPeer] Started listening for incoming connections. Handle #{}", *_socketId);
        SetLocalConnectionState(LocalConnectionState::Started, true);
        return true;
    } catch (const std::exception& error) {
        Log::Error("[ServerPeer] Failed to start listening for incoming connections. {}", error.what());
        SetLocalConnectionState(LocalConnectionState::Stopped, true);
        return false;
    }
}

void ServerPeer::OnPeerConnectionRequest(const std::string& socket, const std::string& remote) {
    // The platform's events carry notices for any socket; those for another name are not this
    // server's.
    if (connectionState != LocalConnectionState::Started || socket != _socketId) return;
    // A peer that asks again has left its old link behind.
    for (size_t i = _clients.size(); i-- > 0;) {
        if (_clients[i].RemoteUserId != remote) continue;
        // Copied because the entry is erased before the transport hears of it, and the log line
        // still needs its data.
        Connection stale = _clients[i];
        // The loop runs from the back, so erasing does not shift the entries still to be looked
        // at.
        _clients.erase(_clients.begin() + long(i));
        // A pending request was never reported as Started, so it gets no Stopped either.
        if (stale.established)
            transport->HandleRemoteConnectionState(stale.Id, RemoteConnectionState::Stopped);
        Log::Info(
            "[ServerPeer] Removed stale connection for {} (connection id {}) before accepting a new "
            "connection "
            "request.",
            remote, stale.Id);
    }
    // Pending requests count too: with a limit of 2, one open link and one pending request leave
    // no place for a third peer.
    if (int32_t(_clients.size()) >= _maximumClients) {
        Log::Info("[ServerPeer] Rejecting connection request from {}: server is full ({}/{}).", remote,
                  _clients.size(), _maximumClients);
        return;
    }
    Connection connection{NextId(), _localUserId, remote, _socketId, false};
    // Listed before the accept goes out, so an established notice that overtakes the accept's
    // answer still finds its entry.
    _clients.push_back(connection);
    services::OnlineClient* client = Client();
    if (!client) return;
    auto accept = client->AcceptConnection(socket, remote);
    engine::Ref<Kolvaris> owner(transport);
    accept.OnDone([this, owner, connection](const auto& accept) {
        // The answer can come after the transport has gone, so this is tested before any member is
        // touched.
        if (!owner) return;
        auto answer = accept.Result();
        if (answer) return;
        // Searched by value, since the list may have changed during the wait and an iterator kept
        // from before could be invalid. No match means the entry has already been removed.
        auto it = std::find(_clients.begin(), _clients.end(), connection);
        if (it == _clients.end()) return;
        _clients.erase(it);
        Log::Error(
            "[ServerPeer] Failed to accept connection from {} with handle #{} and connection id {}. {}",
            connection.RemoteUserId, connection.SocketId.value_or(""), connection.Id,
            ResultName(answer.result));
    });
}

void ServerPeer::OnPeerConnectionEstablished(const std::string& socket, const std::string& remote) {
    if (connectionState != LocalConnectionState::Started || socket != _socketId) return;
    // The notice names its peer: only that peer's pending request is established by it.
    auto it = std::find_if(_clients.begin(), _clients.end(),
                           [&](const Connection& c) { return c.RemoteUserId == remote && !c.established; });
    // A repeated notice ends here, as the entry is no longer pending.
    if (it == _clients.end()) return;
    it->established = true;
    // A copy, because the transport's handler may change _clients and invalidate the iterator
    // before the log line.
    const Connection connection = *it;
    transport->HandleRemoteConnectionState(connection.Id, RemoteConnectionState::Started);
    Log::Info(
        "[ServerPeer.OnPeerConnectionEstablished] Established connection from {} with handle #{} and "
        "connection id {}.",
        remote, connection.SocketId.value_or(""), connection.Id);
}

void ServerPeer::OnPeerConnectionClosed(const std::string& socket, const std::string& remote) {
    if (connectionState != LocalConnectionState::Started || socket != _socketId) return;
    // What arrived before the close is handed up first.
    IterateIncoming();
    // Handling those packets may have stopped the server, which already emptied the list.
    if (connectionState != LocalConnectionState::Started) return;
    auto it = std::find_if(_clients.begin(), _clients.end(),
                           [&](const Connection& c) { return c.RemoteUserId == remote; });
    if (it == _clients.end()) {
        Log::Warning("[ServerPeer.OnPeerConnectionClosed] Failed to find connection for remote user id {}.",
                     remote);
        return;
    }
    // Also a request that never became a link frees its place here.
    const Connection connection = *it;
    _clients.erase(it);
    if (connection.established)
        transport->HandleRemoteConnectionState(connection.Id, RemoteConnectionState::Stopped);
    Log::Info(
        "[ServerPeer.OnPeerConnectionClosed] Closed connection from {} with handle #{} and connection id {}.",
        remote, connection.SocketId.value_or(""), connection.Id);
    // CloseConnection goes by socket and peer, not by connection id, so it would also end another
    // entry of the same peer.
    const bool others = std::any_of(_clients.begin(), _clients.end(),
                                    [&](const Connection& c) { return c.RemoteUserId == remote; });
    if (!others)
        if (services::OnlineClient* client = Client(); client && client->IsConnected())
            client->CloseConnection(socket, remote).Forget();
}

bool ServerPeer::StopConnection(int connectionId) {
    if (connectionId == Kolvaris::CLIENT_HOST_ID) {
        if (_clientHost) _clientHost->Stop();
        return true;
    }
    auto it = std::find_if(_clients.begin(), _clients.end(),
                           [&](const Connection& c) { return c.Id == connectionId; });
    if (it == _clients.end()) return false;
    // The service delivers what was sent before the close; the closed notice then ends the connection.
    if (services::OnlineClient* client = Client(); client && client->IsConnected())
        client->CloseConnection(it->SocketId.value_or(transport->SocketName()), it->RemoteUserId).Forget();
    // True means the id was known, not that the link is down: the entry stays in _clients, and
    // GetConnectionState still says Started, until it is removed.
    return true;
}

bool ServerPeer::StopConnection() {
    // Stopping is refused as well, so a call made from a listener during the shutdown ends here.
    if (connectionState == LocalConnectionState::Stopped || connectionState == LocalConnectionState::Stopping)
        return false;
    SetLocalConnectionState(LocalConnectionState::Stopping, true);
    try {
        _clients.clear();
        // Queued packets own pooled buffers, which have to go back to the pool rather than be
        // dropped.
        for (auto& packet : std::exchange(_clientHostIncoming, {}))
            engine::net::BufferPool::Return(std::move(packet.Data));
        if (_clientHost) _clientHost->Stop();
        // Unsubscribed before the links are closed, so the notices this causes do not come back to
        // this peer.
        notices.clear();
        if (services::OnlineClient* client = Client(); client && client->IsConnected() && _socketId)
            client->CloseAllConnections(*_socketId).Forget();
        SetLocalConnectionState(LocalConnectionState::Stopped, true);
        return true;
    } catch (const std::exception& error) {
        Log::Error("[ServerPeer] Failed to stop listening for incoming connections. {}", error.what());
        SetLocalConnectionState(LocalConnectionState::Stopped, true);
        return false;
    }
}

LocalConnectionState ServerPeer::GetConnectionState(int connectionId) const {
    for (const Connection& c : _clients)
        if (c.Id == connectionId) return LocalConnectionState::Started;
    return LocalConnectionState::Stopped;
}

// A remote client's address is its user id on the service. An unknown id, and the host's own
// client, get an empty string.
std::string ServerPeer::GetConnectionAddress(int connectionId) const {
    for (const Connection& c : _clients)
        if (c.Id == connectionId) return c.RemoteUserId;
    return {};
}

void ServerPeer::IterateIncoming() {
    if (connectionState != LocalConnectionState::Started) return;
    while (!_clientHostIncoming.empty()) {
        // Taken off the queue before it is handled, because the handler may stop the server and so
        // empty the queue.
        LocalPacket packet = std::move(_clientHostIncoming.front());
        _clientHostIncoming.pop_front();
        // Returns the buffer on every way out of the loop body, including the early return and an
        // exception.
        struct Back {
            LocalPacket& p;
            ~Back() { engine::net::BufferPool::Return(std::move(p.Data)); }
        } back{packet};
        transport->HandleServerReceivedData(std::span(packet.Data.data(), size_t(packet.Length)),
                                            Channel(packet.Channel), Kolvaris::CLIENT_HOST_ID);
        if (connectionState != LocalConnectionState::Started) return;
    }
    // The count is read once, so packets that arrive meanwhile wait for the next call and a steady
    // sender cannot hold the loop.
    for (size_t count = QueuedPackets(); count > 0; --count) {
        auto packet = Receive("ServerPeer");
        if (!packet) continue;
        auto it = std::find_if(_clients.begin(), _clients.end(), [&](const Connection& c) {
            return c.RemoteUserId == packet->sender && c.established;
        });
        if (it == _clients.end()) continue;  // from nobody this host knows
        transport->HandleServerReceivedData(packet->bytes, Channel(packet->channel), it->Id);
        if (connectionState != LocalConnectionState::Started) return;
    }
}

void ServerPeer::SendToClient(uint8_t channel, std::span<const uint8_t> segment, int connectionId) {
    if (connectionState != LocalConnectionState::Started) return;
    if (connectionId == Kolvaris::CLIENT_HOST_ID) {
        // The segment is copied into a packet of its own, since the span only borrows the caller's
        // bytes.
        if (_clientHost) _clientHost->ReceivedFromServer(LocalPacket::Copy(segment, channel));
        return;
    }
    auto it = std::find_if(_clients.begin(), _clients.end(),
                           [&](const Connection& c) { return c.Id == connectionId; });
    if (it == _clients.end()) {
        Log::Error("ConnectionId {} does not exist, data will not be sent.", connectionId);
        return;
    }
    OnlineResult result = Send(it->RemoteUserId, channel, segment);
    // These two results are taken as a lost link and close the connection. Other failures are only
    // logged, and the data is not sent again.
    if (result == OnlineResult::NoConnection || result == OnlineResult::InvalidParameters) {
        Log::Info("Connection to {} was lost.", connectionId);
        StopConnection(connectionId);
    } else if (result != OnlineResult::Success) {
        Log::Error("Could not send: {}", ResultName(result));
    }
}

// Takes over the packet's buffer: it is queued for IterateIncoming while the host's client is
// started, and otherwise goes straight back to the pool.
void ServerPeer::ReceivedFromClientHost(LocalPacket packet) {
    if (_clientHost && _clientHost->State() == LocalConnectionState::Started)
        _clientHostIncoming.push_back(std::move(packet));
    else
        engine::net::BufferPool::Return(std::move(packet.Data));
}

// Reports the host's own client to the transport like a remote one, under its fixed id. Starting
// and Stopping are passed over, as only the end states matter there.
void ServerPeer::HandleClientHostConnectionStateChange(LocalConnectionState state) {
    if (state == LocalConnectionState::Started)
        transport->HandleRemoteConnectionState(Kolvaris::CLIENT_HOST_ID, RemoteConnectionState::Started);
    else if (state == LocalConnectionState::Stopped)
        transport->HandleRemoteConnectionState(Kolvaris::CLIENT_HOST_ID, RemoteConnectionState::Stopped);
}

}  // namespace qz::network
