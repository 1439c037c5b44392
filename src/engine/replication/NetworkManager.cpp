/*
 * Runs a session over one transport for a server, a client or both at once. Transport events
 * change the state of either side and deliver segments, which are split into messages and handled
 * in the input phase of the frame. Outgoing messages only gather in per-connection queues; the
 * pump before rendering samples and collects changed values at each tick, then packs the queues
 * into segments. Both directions share the queue and segment code, and a connection's serverSide
 * flag decides which way a segment goes. Connections and objects are shared with the server and
 * client managers, so handlers must expect either to vanish during a call.
 */
#include "engine/replication/NetworkManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

using namespace protocol;
using EngineTime = qz::engine::Time;

// A 32-bit FNV-1a hash of the type's name as the compiler gives it. Both peers must get the same
// name for a type, or their keys will not match.
uint32_t BroadcastKey(const std::type_info& type) {
    uint32_t hash = 2166136261u;
    for (const char* c = type.name(); *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return hash;
}

// Accepts 1 and 240 themselves; a refused rate leaves the old one in force.
void TimeManager::SetTickRate(uint16_t rate) {
    if (rate < 1 || rate > 240) throw std::out_of_range("tick rate must be between 1 and 240");
    tickRate = rate;
}

// ---- NetworkManager: wiring ----

NetworkManager::NetworkManager() : server(*this), client(*this), scenes(*this) {}

// OnDestroyed sets both ids to 0 as it removes the hooks, so this acts only when that has not run.
NetworkManager::~NetworkManager() {
    if (incomingHook) FrameLoop::RemoveHook(incomingHook);
    if (outgoingHook) FrameLoop::RemoveHook(outgoingHook);
}

void NetworkManager::OnCreated() {
    // A transport or authenticator that was set beforehand is kept; only an empty slot is filled
    // from the components.
    if (!transport)
        if (auto* t = GetComponent<Transport>()) SetTransport(*t);
    if (!authenticator)
        if (auto* a = GetComponent<Authenticator>()) SetAuthenticator(*a);
    // Receiving comes early in the frame and sending late, so what the game changes in between can
    // leave in the same frame when a tick is due.
    incomingHook = FrameLoop::AddHook(FrameLoop::Phase::Input, [this] { PumpIncoming(); }, 1000);
    outgoingHook = FrameLoop::AddHook(FrameLoop::Phase::BeforeRender, [this] { PumpOutgoing(); }, 1000);
    sceneLoadedSubscription =
        SceneManager::Loaded().Subscribe(this, [this](Scene& scene) { scenes.OnEngineSceneLoaded(scene); });
}

void NetworkManager::OnDestroyed() {
    if (incomingHook) FrameLoop::RemoveHook(std::exchange(incomingHook, 0));
    if (outgoingHook) FrameLoop::RemoveHook(std::exchange(outgoingHook, 0));
    SceneManager::Loaded().Unsubscribe(sceneLoadedSubscription);
    UnbindTransport();
    authenticationSubscription.Dispose();
}

void NetworkManager::SetTransport(Transport& value) {
    // The old transport's events are let go first, so that two transports never feed the same
    // handlers.
    UnbindTransport();
    transport = &value;
    BindTransport();
}

void NetworkManager::BindTransport() {
    Transport* t = transport.Get();
    if (!t) return;
    // The subscriptions live as long as their place in this list, so clearing it in
    // UnbindTransport ends them together.
    transportSubscriptions.push_back(
        t->serverConnectionState.Scoped([this](LocalConnectionState s) { OnServerState(s); }));
    transportSubscriptions.push_back(
        t->clientConnectionState.Scoped([this](LocalConnectionState s) { OnClientState(s); }));
    transportSubscriptions.push_back(
        t->remoteConnectionState.Scoped([this](int id, RemoteConnectionState s) { OnRemoteState(id, s); }));
    transportSubscriptions.push_back(t->serverReceivedData.Scoped(
        [this](std::span<const uint8_t> data, Channel channel, int id) { OnServerData(data, channel, id); }));
    transportSubscriptions.push_back(t->clientReceivedData.Scoped(
        [this](std::span<const uint8_t> data, Channel channel) { OnClientData(data, channel); }));
}

void NetworkManager::UnbindTransport() {
    transportSubscriptions.clear();
}

void NetworkManager::SetAuthenticator(Authenticator& value) {
    if (authenticator.Get() == &value) return;  // installed once
    authenticator = &value;
    // Comes before the subscription, so a verdict raised inside InitializeOnce would not be heard.
    value.InitializeOnce(*this);
    authenticationSubscription = value.authenticationResult.Scoped(
        [this](ConnectionPtr connection, bool passed) { Authenticated(connection, passed); });
}

// The server's object wins on a host, where both lists may know the id. The result is null for an
// unknown id and also for a client entry whose object has been destroyed.
NetworkObject* NetworkManager::FindObject(int objectId) const {
    if (auto it = server.objects.find(objectId); it != server.objects.end())
        if (NetworkObject* o = it->second.Get(); o && o->serverSpawned) return o;
    if (auto it = client.objects.find(objectId); it != client.objects.end()) return it->second.Get();
    return nullptr;
}

// ---- States ----

void NetworkManager::OnServerState(LocalConnectionState state) {
    server.state = state;
    if (state == LocalConnectionState::Stopped) {
        // The map is emptied before the loop because destroying an object can lead to
        // ObjectDestroyed, which erases from server.objects.
        auto objects = std::exchange(server.objects, {});
        for (auto& [id, ref] : objects)
            if (NetworkObject* o = ref.Get()) {
                o->StopClientSide();
                o->StopServerSide();
                o->objectId = -1;
                o->GetObject().Destroy();
            }
        // Whoever still holds one of these connections sees it turn inactive; unlike
        // DropConnection, this raises no event for each of them.
        for (auto& [id, c] : std::exchange(server.clients, {})) c->active = false;
        // The next session starts with no global scene: a sequence left from this one would tell its
        // first clients, the host's own among them, to load a scene without a name.
        scenes.globalScene.clear();
        scenes.sequence = 0;
        scenes.serverLoadedFrame = 0;
        scenes.serverLoading = false;
        scenes.pendingLoads.clear();
    }
    // Raised last, so that handlers of a stop find the objects, clients and scene state already
    // cleared.
    server.connectionState.Raise(state);
}

void NetworkManager::OnClientState(LocalConnectionState state) {
    client.state = state;
    // Each start gets a fresh connection, with no queue or half-assembled message from the session
    // before. Its id is -1, which IsValid reports as not valid. The second case covers a transport
    // that reports Started without Starting.
    if (state == LocalConnectionState::Starting ||
        (state == LocalConnectionState::Started && !client.connection))
        client.connection = std::make_shared<NetworkConnection>(*this, -1, false);
    if (state == LocalConnectionState::Stopped) ClearClient();
    client.connectionState.Raise(state);
}

void NetworkManager::ClearClient() {
    // Objects known only to the client are destroyed with the session. Clearing clientSpawned
    // first keeps ObjectDestroyed from stopping them a second time.
    for (auto& [id, ref] : std::exchange(client.objects, {}))
        if (NetworkObject* o = ref.Get()) {
            o->StopClientSide();
            o->clientSpawned = false;
            o->objectId = -1;
            o->GetObject().Destroy();
        }
    // On a host these objects belong to the server, which may go on running, so only their client
    // side stops.
    for (auto& [id, ref] : server.objects)
        if (NetworkObject* o = ref.Get()) o->StopClientSide();
    client.pendingStarts.clear();
    if (client.connection) {
        // The connection stays in place but inactive, and QueueToClient ignores messages for an
        // inactive one.
        client.connection->active = false;
        client.connection->reliable.clear();
        client.connection->unreliable.clear();
    }
    scenes.clientWaiting = false;
    scenes.reportDue = false;
    ++scenes.loadGeneration;
}

void NetworkManager::OnRemoteState(int id, RemoteConnectionState state) {
    if (state == RemoteConnectionState::Started) {
        // A transport may use an id again before its end was reported. The old connection is then
        // dropped in full, with its objects and its Stopped event, before the new one takes the
        // id.
        if (server.clients.contains(id)) DropConnection(id);
        auto connection = std::make_shared<NetworkConnection>(*this, id, true);
        server.clients[id] = connection;
        // Queued before the event and the authenticator run, so it is ahead of whatever they send
        // on the reliable channel.
        QueueToClient(*connection,
                      Message(Msg::Welcome, [id](Writer& w) { w.WriteInt32(id); }, this), Channel::Reliable);
        server.remoteConnectionState.Raise(connection, state);
        if (Authenticator* a = authenticator.Get())
            a->OnRemoteConnection(connection);
        else
            Authenticated(connection, true);
    } else {
        DropConnection(id);
    }
}

// A second call for the same id finds nothing and returns, so the pump and a transport event may
// both report the same end.
void NetworkManager::DropConnection(int id) {
    auto it = server.clients.find(id);
    if (it == server.clients.end()) return;
    // This copy keeps the connection alive past the erase, for the event at the end.
    ConnectionPtr connection = it->second;
    server.clients.erase(it);
    connection->active = false;
    connection->reliable.clear();
    connection->unreliable.clear();
    // Owned objects are collected first, as Despawn may change server.objects while it is being
    // walked. By then the id is gone from the observers, so nothing more is addressed to the lost
    // client.
    std::vector<NetworkObject*> owned;
    for (auto& [oid, ref] : server.objects)
        if (NetworkObject* o = ref.Get()) {
            std::erase(o->observers, id);
            if (o->ownerId == id) owned.push_back(o);
        }
    for (NetworkObject* o : owned) server.Despawn(*o);
    server.remoteConnectionState.Raise(connection, RemoteConnectionState::Stopped);
}

void NetworkManager::Authenticated(const ConnectionPtr& connection, bool passed) {
    // A repeated pass must not send the admission and the scene again, and a verdict may arrive
    // after the connection has ended.
    if (!connection || !connection->active || connection->authenticated) return;
    if (!passed) {
        // Only marks the connection. PumpOutgoing flushes its queues at the next tick and then
        // ends it, so a refusal queued before that still goes out.
        connection->disconnectAfterFlush = true;
        return;
    }
    connection->authenticated = true;
    // Both messages take the reliable queue, so the client learns that it is admitted before it
    // hears of the scene.
    QueueToClient(*connection, Message(Msg::Authenticated, nullptr, this), Channel::Reliable);
    QueueToClient(*connection,
                  Message(
                      Msg::SceneState,
                      [this](Writer& w) {
                          w.WriteString(std::string_view(scenes.globalScene));
                          w.WritePacked(scenes.sequence);
                      },
                      this),
                  Channel::Reliable);
}

// ---- Queues and segments ----

void NetworkManager::QueueToClient(NetworkConnection& connection, std::vector<uint8_t> message,
                                   Channel channel) {
    if (message.size() > MaxMessageSize) throw std::length_error("a network message may not exceed 64 KiB");
    if (!connection.active) return;
    Transport* t = transport.Get();
    // ReadSegment refuses split messages on the unreliable channel, so one that may not fit a
    // single segment goes reliably instead. The same happens when no transport is there to give a
    // size.
    if (channel == Channel::Unreliable && (!t || message.size() + SegmentOverhead > size_t(t->Mtu(channel))))
        channel = Channel::Reliable;
    (channel == Channel::Reliable ? connection.reliable : connection.unreliable)
        .push_back(std::move(message));
}

void NetworkManager::QueueToServer(std::vector<uint8_t> message, Channel channel) {
    if (!client.connection) return;
    QueueToClient(*client.connection, std::move(message), channel);
}

// Packs small messages together and splits large ones, reliable queue first. Without a transport
// the queues are left as they are.
void NetworkManager::Flush(NetworkConnection* connection) {
    Transport* t = transport.Get();
    if (!t || !connection) return;
    const bool toServer = !connection->serverSide;
    auto send = [&](Channel channel, std::span<const uint8_t> segment) {
        if (toServer)
            t->SendToServer(channel, segment);
        else
            t->SendToClient(channel, segment, connection->clientId);
    };
    for (Channel channel : {Channel::Reliable, Channel::Unreliable}) {
        auto& queue = channel == Channel::Reliable ? connection->reliable : connection->unreliable;
        if (queue.empty()) continue;
        // A floor of 64 keeps a tiny or negative answer from the transport from wrapping round in
        // the unsigned sizes below.
        const size_t mtu = static_cast<size_t>(std::max(t->Mtu(channel), 64));
        Writer segment;
        auto ship = [&] {
            if (segment.Length() > 1) send(channel, segment.Data());
            segment.Clear();
        };
        // The queue is taken out before sending, so a message queued on this channel meanwhile
        // waits for the next flush and does not disturb the loop.
        for (auto& message : std::exchange(queue, {})) {
            // Reserves 5 bytes for the packed length, and the test below adds one for the segment
            // kind. With an MTU of 100, a message of 94 bytes needs 94 + 5 + 1 = 100 and goes
            // whole; one of 95 is split.
            const size_t framed = message.size() + 5;
            if (framed + 1 <= mtu) {
                if (segment.Length() + framed > mtu) ship();
                if (segment.Length() == 0) segment.WriteByte(static_cast<uint8_t>(SegmentKind::Messages));
                segment.WritePacked(message.size());
                segment.WriteRaw(message);
                continue;
            }
            // Smaller messages gathered so far leave before the pieces, which keeps the order of
            // the queue.
            ship();
            const size_t chunk = mtu - SegmentOverhead;
            // Each piece carries the full size and its own offset. With a chunk of 1000, a message
            // of 2500 bytes goes as offsets 0, 1000 and 2000, the last with 500 bytes.
            for (size_t offset = 0; offset < message.size(); offset += chunk) {
                Writer piece;
                piece.WriteByte(static_cast<uint8_t>(SegmentKind::Fragment));
                piece.WritePacked(message.size());
                piece.WritePacked(offset);
                piece.WriteRaw(std::span(message).subspan(offset, std::min(chunk, message.size() - offset)));
                send(channel, piece.Data());
            }
        }
        ship();
    }
}

// Calls handle for each packed message, or once when the last piece of a split one is in. Throws
// MalformedMessage on bad framing; messages ahead of the bad one in the segment have been handled
// by then.
void NetworkManager::ReadSegment(NetworkConnection& connection, std::span<const uint8_t> data,
                                 Channel channel,
                                 const std::function<void(std::span<const uint8_t>)>& handle) {
    Reader r(data);
    auto kind = static_cast<SegmentKind>(r.ReadByte());
    if (kind == SegmentKind::Messages) {
        while (!r.AtEnd()) {
            uint64_t length = r.ReadPacked(5);
            if (length == 0 || length > r.Remaining()) throw MalformedMessage("message length out of range");
            handle(r.ReadRaw(length));
        }
        return;
    }
    if (kind != SegmentKind::Fragment) throw MalformedMessage("unknown segment kind");
    if (channel != Channel::Reliable) throw MalformedMessage("a split message on the unreliable channel");
    uint64_t total = r.ReadPacked(5), offset = r.ReadPacked(5);
    if (total == 0 || total > MaxMessageSize) throw MalformedMessage("split message too large");
    auto piece = r.ReadRaw(r.Remaining());
    // Pieces must follow each other without gaps. After 1000 of 2500 bytes, the next must have
    // offset 1000 and total 2500, bring at least one byte and not run past the end.
    if (offset != connection.assembly.size() || (offset > 0 && total != connection.assemblyTotal) ||
        offset + piece.size() > total || piece.empty())
        throw MalformedMessage("split message out of order");
    connection.assemblyTotal = static_cast<uint32_t>(total);
    connection.assembly.insert(connection.assembly.end(), piece.begin(), piece.end());
    if (connection.assembly.size() < total) return;
    // The buffer is emptied before the message is handled, so the next split message starts clean
    // even if the handler throws.
    std::vector<uint8_t> whole = std::exchange(connection.assembly, {});
    connection.assemblyTotal = 0;
    handle(whole);
}

void NetworkManager::OnServerData(std::span<const uint8_t> segment, Channel channel, int id) {
    // The shared pointer keeps the connection alive while its segment is read, even if a message
    // makes the server drop it.
    ConnectionPtr from = server.FindClient(id);
    if (!from || !from->active) return;
    try {
        ReadSegment(*from, segment, channel, [&](std::span<const uint8_t> message) {
            try {
                // Only malformed data costs the client its connection. Another exception is
                // logged, and the rest of the segment is still read.
                HandleServerMessage(from, message, channel);
            } catch (const MalformedMessage&) {
                throw;
            } catch (const std::exception& e) {
                Log::Error("[Network] Handling a message from connection {} failed: {}", id, e.what());
            }
        });
    } catch (const MalformedMessage& e) {
        Log::Warning("[Network] Malformed data from connection {} ({}); disconnecting it.", id, e.what());
        server.Kick(from, true);
    }
}

void NetworkManager::OnClientData(std::span<const uint8_t> segment, Channel channel) {
    // Data that arrives after the stop is ignored, so it cannot bring back a connection.
    if (client.state == LocalConnectionState::Stopped) return;
    if (!client.connection) client.connection = std::make_shared<NetworkConnection>(*this, -1, false);
    try {
        ReadSegment(*client.connection, segment, channel, [&](std::span<const uint8_t> message) {
            try {
                HandleClientMessage(message, channel);
            } catch (const MalformedMessage&) {
                throw;
            } catch (const std::exception& e) {
                Log::Error("[Network] Handling a message from the server failed: {}", e.what());
            }
        });
    } catch (const MalformedMessage& e) {
        Log::Warning("[Network] Malformed data from the server ({}); disconnecting.", e.what());
        client.StopConnection();
    }
}

// ---- Objects ----

void NetworkManager::ObjectDestroyed(NetworkObject& o) {
    if (o.serverSpawned) {
        // Built while the object still has its id and observers, both of which are cleared below.
        auto message = Message(Msg::Despawn, [&](Writer& w) { w.WriteInt32(o.objectId); }, this);
        for (int id : o.observers)
            if (auto c = server.FindClient(id)) QueueToClient(*c, message, Channel::Reliable);
        o.observers.clear();
        o.StopClientSide();
        o.StopServerSide();
        server.objects.erase(o.objectId);
        o.objectId = -1;
    } else if (o.clientSpawned) {
        // A client tells nobody when its copy goes. An object spawned on neither side passes
        // through this method untouched.
        client.objects.erase(o.objectId);
        o.StopClientSide();
        o.clientSpawned = false;
        o.objectId = -1;
    }
}

// ---- The frame ----

void NetworkManager::PumpIncoming() {
    Transport* t = transport.Get();
    if (!t) return;
    if (server.state != LocalConnectionState::Stopped) t->IterateIncoming(true);
    if (client.state != LocalConnectionState::Stopped) t->IterateIncoming(false);
    RunPendingStarts();
    // Without an authenticator a connection is admitted as it starts, so there is nobody to time
    // out.
    if (server.Started() && authenticator) {
        const double now = EngineTime::RealSinceStart();
        std::vector<ConnectionPtr> late;
        // Late connections are collected first because Kick may change server.clients. One already
        // refused is left out, as it is only waiting for its last flush.
        for (auto& [id, c] : server.clients)
            if (!c->authenticated && !c->disconnectAfterFlush && now - c->connectedAt > AuthenticationTimeout)
                late.push_back(c);
        for (auto& c : late) {
            Log::Warning("[Network] Connection {} presented nothing within {} seconds; dropping it.",
                         c->clientId, AuthenticationTimeout);
            server.Kick(c, true);
        }
    }
}

void NetworkManager::PumpOutgoing() {
    // Runs in every frame, before the test that ends frames without a tick.
    scenes.ClientPump();
    const double now = EngineTime::RealSinceStart();
    // The small tolerance keeps a rounding error from putting a due tick off by a whole frame.
    if (now + 1e-9 < time.nextTickTime) return;
    // At most one tick runs in a frame, and missed ones are not made up. With an interval of 0.05
    // and a tick due at 1.00, a frame at 1.01 sets the next to 1.05, while a frame at 1.30 sets it
    // to 1.30.
    time.nextTickTime = std::max(time.nextTickTime + time.TickInterval(), now);
    ++time.tick;
    Transport* t = transport.Get();
    if (server.Started()) {
        ServerTick(now);
        // A copy of the ids: a flush may drop a connection.
        static thread_local ReusedList<int> lists;
        auto ids = lists.Take();
        for (auto& [id, c] : server.clients) ids->push_back(id);
        for (int id : *ids) {
            ConnectionPtr c = server.FindClient(id);
            if (!c) continue;
            Flush(c.get());
            // Checked after the flush, so the last messages are with the transport before the
            // connection is stopped.
            if (c->disconnectAfterFlush) {
                if (t) t->StopConnection(id, false);
                DropConnection(id);
            }
        }
        if (t) t->IterateOutgoing(true);
    }
    if (client.state == LocalConnectionState::Started) {
        ClientTick(now);
        Flush(client.connection.get());
        if (t) t->IterateOutgoing(false);
    }
    // Raised at every tick, even when neither side is running.
    time.postTick.Raise();
}

void NetworkManager::ServerTick(double now) {
    for (auto& [id, ref] : server.objects) {
        NetworkObject* o = ref.Get();
        if (!o || !o->serverSpawned) continue;
        // Samples are taken before anything is tested or built, so that this tick's updates carry
        // them.
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members()) m->Sample();
        auto send = [&](const std::vector<uint8_t>& message, Channel channel) {
            for (int observer : o->observers)
                if (auto c = server.FindClient(observer)) QueueToClient(*c, message, channel);
        };
        // Sealed updates hold earlier reliable changes, so they go ahead of the one built below to
        // keep the changes in order.
        for (auto& update : std::exchange(o->sealed, {})) send(update, Channel::Reliable);
        bool reliableDue = false;
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members())
                if ((m->dirty && m->Settings().channel == Channel::Reliable && Due(*m, now)) ||
                    SettleDue(*m, now))
                    reliableDue = true;
        // One due member is enough to build the reliable update for the whole object.
        if (reliableDue) {
            auto update = BuildUpdate(*o, true, false);
            if (!update.empty()) send(update, Channel::Reliable);
        }
        // Tried at every tick; an empty result means there is nothing to send.
        auto update = BuildUpdate(*o, false, false);
        if (!update.empty()) send(update, Channel::Unreliable);
    }
}

void NetworkManager::ClientTick(double now) {
    if (server.Started()) return;  // the host's objects are the server's
    for (auto& [id, ref] : client.objects) {
        NetworkObject* o = ref.Get();
        // A client sends only for objects that have started here and that it owns.
        if (!o || !o->clientStarted || !o->IsOwner()) continue;
        bool settle = false;
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members())
                if (m->OwnerSends()) {
                    m->Sample();
                    settle = settle || SettleDue(*m, now);
                }
        // A due settle goes out reliably, since the unreliable updates that carry the values
        // otherwise may be lost.
        if (settle) {
            auto update = BuildUpdate(*o, true, true);
            if (!update.empty()) QueueToServer(std::move(update), Channel::Reliable);
        }
        auto update = BuildUpdate(*o, false, true);
        if (!update.empty()) QueueToServer(std::move(update), Channel::Unreliable);
    }
}

}  // namespace qz::engine::net
