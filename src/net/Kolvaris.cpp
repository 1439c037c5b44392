/*
 * Moves network packets between the game and an online relay service, or through memory for the
 * host's own client. The transport owns a server peer, a remote client peer and a client host
 * peer, and a start request picks among them by what is already running. Peers report each state
 * change back to the transport's handlers, which may stop a peer in the middle of its own work, so
 * loops and callbacks check the state again. Received data waits until IterateIncoming pulls it.
 * Attempt counters make answers to an earlier start harmless after a stop.
 */
#include "net/Kolvaris.h"

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "net/NetworkException.h"
#include "net/OnlinePlatform.h"
#include "net/ServerPeer.h"

namespace qz::network {

namespace Log = engine::Log;
using engine::net::RemoteConnectionState;

// The packet owns a rented buffer, so the segment may be reused after the call. Readers must go by
// Length, not by the buffer's own size, and whoever consumes the packet returns the buffer to the
// pool.
LocalPacket LocalPacket::Copy(std::span<const uint8_t> segment, uint8_t channel) {
    LocalPacket packet;
    packet.Data = engine::net::BufferPool::Rent(segment.size());
    std::copy(segment.begin(), segment.end(), packet.Data.begin());
    packet.Length = int32_t(segment.size());
    packet.Channel = channel;
    return packet;
}

// ---- CommonPeer ----

void CommonPeer::SetLocalConnectionState(LocalConnectionState state, bool server) {
    // A repeated state is not reported again.
    if (state == connectionState) return;
    // Stored before the handler runs, so a handler that asks for the state or calls Stop sees the
    // new value.
    connectionState = state;
    if (server)
        transport->HandleServerConnectionState(state);
    else
        transport->HandleClientConnectionState(state);
}

OnlinePlatform* CommonPeer::Platform() const {
    return transport ? transport->Platform() : nullptr;
}

services::OnlineClient* CommonPeer::Client() const {
    OnlinePlatform* platform = Platform();
    return platform ? &platform->Online() : nullptr;
}

std::optional<std::string> CommonPeer::LocalUserId() const {
    return transport ? transport->LocalProductUserId() : std::nullopt;
}

// Zero without a platform, which ends the receive loop before it starts.
size_t CommonPeer::QueuedPackets() const {
    services::OnlineClient* client = Client();
    return client ? client->QueuedPackets() : 0;
}

std::optional<CommonPeer::Received> CommonPeer::Receive(const char*) {
    services::OnlineClient* client = Client();
    if (!client) return std::nullopt;
    auto packet = client->Receive();
    // An empty result can also mean a packet for another socket, so callers go on to the next
    // packet instead of taking the queue for empty.
    if (!packet || packet->socket != transport->SocketName()) return std::nullopt;
    return Received{std::move(packet->sender), packet->channel, std::move(packet->bytes)};
}

// Sends only while Started. A missing client counts as NoConnection, which
// ClientPeer::SendToServer takes as a lost link.
OnlineResult CommonPeer::Send(const std::string& remote, uint8_t channel, std::span<const uint8_t> segment) {
    if (connectionState != LocalConnectionState::Started) return OnlineResult::InvalidState;
    services::OnlineClient* client = Client();
    OnlineResult result =
        client ? client->Send(transport->SocketName(), remote, channel, segment) : OnlineResult::NoConnection;
    if (result != OnlineResult::Success)
        Log::Warning("Failed to send packet to {} with size {} with error {}", remote, segment.size(),
                     ResultName(result));
    return result;
}

// ---- ClientPeer ----

bool ClientPeer::Start() {
    // The outcome is told through state changes: a missing login goes from Starting to Stopped,
    // and the return value is true all the same.
    SetLocalConnectionState(LocalConnectionState::Starting, false);
    std::optional<std::string> local = LocalUserId();
    if (!local) {
        Log::Error(
            "[ClientPeer] Not logged in to EOS Connect. Call NetworkManager.InitializeAsync before starting "
            "the "
            "transport.");
        SetLocalConnectionState(LocalConnectionState::Stopped, false);
        return true;
    }
    Log::Info("[ClientPeer] Authenticated with EOS Connect. {}", *local);
    _localUserId = local;
    _remoteUserId = transport->RemoteProductUserId();
    _socketId = transport->SocketName();
    // Not null here: the local user id above can only have come through a platform.
    OnlinePlatform* platform = Platform();
    // The three subscriptions stand before AcceptConnection is called, so an event that follows at
    // once is not missed.
    _peerConnectionEstablished = platform->established.Scoped(
        [this](std::string socket, std::string peer) { OnEstablished(socket, peer); });
    _peerConnectionClosed =
        platform->closed.Scoped([this](std::string socket, std::string peer) { OnClosed(socket, peer); });
    _serviceLost = platform->disconnected.Scoped([this] { Stop(); });

    // Start and Stop both raise `attempt`, so an answer that comes after either no longer matches
    // `mine`.
    const uint32_t mine = ++attempt;
    auto accept = platform->Online().AcceptConnection(*_socketId, *_remoteUserId);
    engine::Ref<Kolvaris> owner(transport);
    accept.OnDone([this, owner, mine](const auto& accept) {
        // `owner` is tested first: this peer belongs to the transport, and its fields can't be
        // read once that is gone.
        if (!owner || mine != attempt || connectionState == LocalConnectionState::Stopped) return;
        auto answer = accept.Result();
        if (!answer) {
            Log::Error("[{}] AcceptConnection failed with error: {}", "ClientPeer",
                       ResultName(answer.result));
            Stop();
            return;
        }
        // An accepted request does not make the client Started; OnEstablished does that.
        _natType = "Unknown";  // the service relays every packet
        Log::Info("[ClientPeer] NATType: {}", _natType);
    });
    return true;
}

// Counts only while Starting, and only for this client's socket and host; a late or foreign event
// changes nothing.
void ClientPeer::OnEstablished(const std::string& socket, const std::string& peer) {
    if (connectionState != LocalConnectionState::Starting || socket != _socketId || peer != _remoteUserId)
        return;
    _peerConnectionEstablished = {};
    _connectionType = "NewConnection";
    SetLocalConnectionState(LocalConnectionState::Started, false);
    Log::Info("[ClientPeer] Connection to server established. ConnectionType: {}", _connectionType);
}

void ClientPeer::OnClosed(const std::string& socket, const std::string& peer) {
    // Only the link to this client's host ends it.
    if (socket != _socketId || peer != _remoteUserId) return;
    // What the host sent before it closed is delivered first: a refusal, above all.
    IterateIncoming();
    // Handling the last packets may already have stopped this peer.
    if (connectionState == LocalConnectionState::Stopped) return;
    _peerConnectionEstablished = {};
    _peerConnectionClosed = {};
    Log::Info("[ClientPeer] Connection to server closed.");
    Stop();
}

// Returns true only when a close request went out. A client that never connected, or whose service
// is lost, still ends up Stopped but gets false.
bool ClientPeer::Stop() {
    // Testing Stopping as well keeps a state handler that calls Stop from entering it again.
    if (connectionState == LocalConnectionState::Stopped || connectionState == LocalConnectionState::Stopping)
        return false;
    SetLocalConnectionState(LocalConnectionState::Stopping, false);
    // Makes an AcceptConnection answer still under way go unheard.
    ++attempt;
    bool closed = false;
    if (services::OnlineClient* client = Client();
        client && client->IsConnected() && _socketId && _remoteUserId) {
        // Not awaited: the peer is Stopped locally without waiting for the service's answer.
        client->CloseConnection(*_socketId, *_remoteUserId).Forget();
        closed = true;
    }
    _peerConnectionEstablished = {};
    _peerConnectionClosed = {};
    _serviceLost = {};
    SetLocalConnectionState(LocalConnectionState::Stopped, false);
    if (!closed) Log::Info("[ClientPeer] Failed to close connection. Error: {}", "NoConnection");
    return closed;
}

void ClientPeer::IterateIncoming() {
    if (connectionState == LocalConnectionState::Stopped || connectionState == LocalConnectionState::Stopping)
        return;
    // The count is taken once, so packets that arrive during handling wait for the next call and
    // the loop can't run on without end.
    for (size_t count = QueuedPackets(); count > 0; --count) {
        auto packet = Receive("ClientPeer");
        if (!packet || packet->sender != _remoteUserId) continue;  // only the host speaks to a client
        transport->HandleClientReceivedData(packet->bytes, Channel(packet->channel));
        // The handler may have called Stop, and the remaining packets must not reach a stopped
        // client.
        if (connectionState == LocalConnectionState::Stopped) return;
    }
}

void ClientPeer::SendToServer(uint8_t channel, std::span<const uint8_t> segment) {
    if (connectionState != LocalConnectionState::Started || !_remoteUserId) return;
    OnlineResult result = Send(*_remoteUserId, channel, segment);
    // These two results mean that the link is gone and stop the client. Other failures are logged
    // and leave it Started.
    if (result == OnlineResult::NoConnection || result == OnlineResult::InvalidParameters) {
        Log::Info("[ClientPeer] Connection to server was lost.");
        Stop();
    } else if (result != OnlineResult::Success) {
        Log::Error("[ClientPeer] Could not send: {}", ResultName(result));
    }
}

// ---- ClientHostPeer ----

void ClientHostPeer::SetLocalConnectionState(LocalConnectionState state, bool server) {
    // The transport hears of the change first, then the server peer.
    CommonPeer::SetLocalConnectionState(state, server);
    // The server is told only of Started and Stopped, not of the steps between.
    if ((state == LocalConnectionState::Started || state == LocalConnectionState::Stopped) && _server)
        _server->HandleClientHostConnectionStateChange(state);
}

namespace {
// Waits for the server peer to listen: the host's own client is up once it does, or gives up.
engine::Task<> WaitForServer(engine::Ref<Kolvaris> owner, ClientHostPeer* peer, ServerPeer* server,
                             uint32_t mine, const uint32_t* attempt) {
    // Gives the server 30 seconds of scaled time to start listening.
    const double until = engine::Time::Now(engine::Clock::Scaled) + 30.0;
    co_await engine::WaitUntil([=] {
        // `owner` comes first because the peers and the counter live inside the transport. The
        // counter is passed by pointer so that each check reads its present value and notices a
        // Stop.
        return !owner || *attempt != mine || server->State() == LocalConnectionState::Started ||
               engine::Time::Now(engine::Clock::Scaled) >= until;
    });
    // Checked again after the wait, which also ends when the transport is gone or another attempt
    // has begun.
    if (!owner || *attempt != mine || peer->State() != LocalConnectionState::Starting) co_return;
    // Reached with the server Started or the time used up; the second case takes the client from
    // Starting to Stopped.
    peer->SetLocalConnectionState(server->State() == LocalConnectionState::Started
                                      ? LocalConnectionState::Started
                                      : LocalConnectionState::Stopped,
                                  false);
}
}  // namespace

bool ClientHostPeer::Start(ServerPeer& server) {
    _server = &server;
    server.SetClientHostPeer(this);
    // Starts only from Stopped, and beside a server that runs or is starting.
    if (connectionState != LocalConnectionState::Stopped ||
        (server.State() != LocalConnectionState::Started && server.State() != LocalConnectionState::Starting))
        return false;
    // Must come before the wait, since WaitForServer does nothing more for a peer in another
    // state.
    SetLocalConnectionState(LocalConnectionState::Starting, false);
    WaitForServer(engine::Ref<Kolvaris>(transport), this, &server, ++attempt, &attempt).Forget();
    return true;
}

bool ClientHostPeer::Stop() {
    if (connectionState == LocalConnectionState::Stopped || connectionState == LocalConnectionState::Stopping)
        return false;
    // The queue is emptied before its buffers go back to the pool, so unread packets neither leak
    // nor reach a later session.
    for (auto& packet : std::exchange(_incoming, {})) engine::net::BufferPool::Return(std::move(packet.Data));
    ++attempt;
    SetLocalConnectionState(LocalConnectionState::Stopping, false);
    SetLocalConnectionState(LocalConnectionState::Stopped, false);
    // Unlinked only after Stopped was reported, because that report goes to the server through
    // `_server`.
    if (_server) _server->SetClientHostPeer(nullptr);
    _server = nullptr;
    return true;
}

void ClientHostPeer::IterateIncoming() {
    if (connectionState != LocalConnectionState::Started) return;
    while (!_incoming.empty()) {
        // Taken off the queue before the handler runs: a handler that stops this peer clears
        // `_incoming`, and the loop then ends by itself.
        LocalPacket packet = std::move(_incoming.front());
        _incoming.pop_front();
        // Returns the buffer at the end of each pass, even if the handler throws.
        struct Back {
            LocalPacket& p;
            ~Back() { engine::net::BufferPool::Return(std::move(p.Data)); }
        } back{packet};
        transport->HandleClientReceivedData(std::span(packet.Data.data(), size_t(packet.Length)),
                                            Channel(packet.Channel));
    }
}

void ClientHostPeer::SendToServer(uint8_t channel, std::span<const uint8_t> segment) {
    if (connectionState != LocalConnectionState::Started || !_server ||
        _server->State() != LocalConnectionState::Started)
        return;
    // Hands over a copy, because the caller's segment is only borrowed for this call.
    _server->ReceivedFromClientHost(LocalPacket::Copy(segment, channel));
}

// ---- Kolvaris ----

Kolvaris::Kolvaris()
    : _server(std::make_unique<ServerPeer>()),
      _client(std::make_unique<ClientPeer>()),
      _clientHost(std::make_unique<ClientHostPeer>()) {}

// Defaulted here, where the peers' types are complete, as unique_ptr needs to delete them.
Kolvaris::~Kolvaris() = default;

void Kolvaris::OnCreated() {
    _server->Initialize(*this);
    _client->Initialize(*this);
    _clientHost->Initialize(*this);
    // Applies a limit that was set before the peers were initialized.
    _server->SetMaximumClients(_maximumClients);
}

void Kolvaris::OnDestroyed() {
    Shutdown();
}

OnlinePlatform* Kolvaris::Platform() const {
    return OnlinePlatform::For(this);
}

std::optional<std::string> Kolvaris::LocalProductUserId() const {
    OnlinePlatform* platform = Platform();
    return platform ? platform->LocalUserId() : std::nullopt;
}

bool Kolvaris::StartConnection(bool server) {
    return server ? StartServer() : StartClient();
}

// False only if a server is already running; otherwise true, with the outcome left to the state
// changes.
bool Kolvaris::StartServer() {
    if (_server->State() != LocalConnectionState::Stopped) {
        Log::Error("Server is already running.");
        return false;
    }
    if (_client->State() != LocalConnectionState::Stopped) {
        // A running remote client gives way to the host's own client.
        _client->Stop();
        _server->StartConnection();
        // With the server no longer Stopped, this request reaches StartClient's first branch and
        // starts the in-memory client.
        StartConnection(false);
    } else {
        _server->StartConnection();
    }
    return true;
}

// A server in any state but Stopped means that this process hosts, so the client runs through
// memory. Otherwise the remote client starts.
bool Kolvaris::StartClient() {
    if (_server->State() != LocalConnectionState::Stopped) {
        _clientHost->Start(*_server);
        return true;
    }
    if (_client->State() != LocalConnectionState::Stopped) {
        Log::Error("Client is already running.");
        return false;
    }
    // A client host left over from an earlier server must end before the remote client takes its
    // place.
    if (_clientHost->State() != LocalConnectionState::Stopped) _clientHost->Stop();
    _client->Start();
    return true;
}

bool Kolvaris::StopClient() {
    // Both stops run before the results are joined; putting the calls into the `||` would skip the
    // second when the first returns true.
    const bool remote = _client->Stop();
    const bool host = _clientHost->Stop();
    return remote || host;
}

bool Kolvaris::StopConnection(bool server) {
    return server ? _server->StopConnection() : StopClient();
}

bool Kolvaris::StopConnection(int connectionId, bool) {
    return _server->StopConnection(connectionId);
}

void Kolvaris::Shutdown() {
    // The client goes first, so that the host's own client can still report its end to a live
    // server peer.
    StopConnection(false);
    StopConnection(true);
}

void Kolvaris::IterateIncoming(bool server) {
    if (server) {
        _server->IterateIncoming();
        return;
    }
    // Both client peers are polled, and each returns at once when it is not running.
    _client->IterateIncoming();
    _clientHost->IterateIncoming();
}

void Kolvaris::SendToServer(Channel channel, std::span<const uint8_t> segment) {
    // Offered to both client peers; one that is not Started drops it.
    _client->SendToServer(uint8_t(channel), segment);
    _clientHost->SendToServer(uint8_t(channel), segment);
}

void Kolvaris::SendToClient(Channel channel, std::span<const uint8_t> segment, int connectionId) {
    _server->SendToClient(uint8_t(channel), segment, connectionId);
}

LocalConnectionState Kolvaris::GetConnectionState(bool server) const {
    return server ? _server->State() : _client->State();
}

RemoteConnectionState Kolvaris::GetConnectionState(int connectionId) const {
    // Starting and Stopping count as Stopped here, since the result knows only two states.
    return _server->GetConnectionState(connectionId) == LocalConnectionState::Started
               ? RemoteConnectionState::Started
               : RemoteConnectionState::Stopped;
}

std::string Kolvaris::GetConnectionAddress(int connectionId) const {
    // The host's own client has no remote peer, so its address is the local user id, or empty text
    // without a login.
    if (connectionId == CLIENT_HOST_ID) return LocalProductUserId().value_or(std::string());
    return _server->GetConnectionAddress(connectionId);
}

int Kolvaris::GetMaximumClients() const {
    return _server->GetMaximumClients();
}

void Kolvaris::SetMaximumClients(int value) {
    // Kept here as well, because OnCreated hands the value to the server peer again.
    _maximumClients = value;
    _server->SetMaximumClients(value);
}

}  // namespace qz::network
