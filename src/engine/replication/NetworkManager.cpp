#include "engine/replication/NetworkManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

using namespace protocol;
using EngineTime = qz::engine::Time;

uint32_t BroadcastKey(const std::type_info& type) {
    uint32_t hash = 2166136261u;
    for (const char* c = type.name(); *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return hash;
}

void TimeManager::SetTickRate(uint16_t rate) {
    if (rate < 1 || rate > 240) throw std::out_of_range("tick rate must be between 1 and 240");
    tickRate = rate;
}

// ---- NetworkManager: wiring ----

NetworkManager::NetworkManager() : server(*this), client(*this), scenes(*this) {}

NetworkManager::~NetworkManager() {
    if (incomingHook) FrameLoop::RemoveHook(incomingHook);
    if (outgoingHook) FrameLoop::RemoveHook(outgoingHook);
}

void NetworkManager::OnCreated() {
    if (!transport)
        if (auto* t = GetComponent<Transport>()) SetTransport(*t);
    if (!authenticator)
        if (auto* a = GetComponent<Authenticator>()) SetAuthenticator(*a);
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
    UnbindTransport();
    transport = &value;
    BindTransport();
}

void NetworkManager::BindTransport() {
    Transport* t = transport.Get();
    if (!t) return;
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
    value.InitializeOnce(*this);
    authenticationSubscription = value.authenticationResult.Scoped(
        [this](ConnectionPtr connection, bool passed) { Authenticated(connection, passed); });
}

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
        auto objects = std::exchange(server.objects, {});
        for (auto& [id, ref] : objects)
            if (NetworkObject* o = ref.Get()) {
                o->StopClientSide();
                o->StopServerSide();
                o->objectId = -1;
                o->GetObject().Destroy();
            }
        for (auto& [id, c] : std::exchange(server.clients, {})) c->active = false;
        scenes.globalScene.clear();
        scenes.serverLoading = false;
        scenes.pendingLoads.clear();
    }
    server.connectionState.Raise(state);
}

void NetworkManager::OnClientState(LocalConnectionState state) {
    client.state = state;
    if (state == LocalConnectionState::Starting ||
        (state == LocalConnectionState::Started && !client.connection))
        client.connection = std::make_shared<NetworkConnection>(*this, -1, false);
    if (state == LocalConnectionState::Stopped) ClearClient();
    client.connectionState.Raise(state);
}

void NetworkManager::ClearClient() {
    for (auto& [id, ref] : std::exchange(client.objects, {}))
        if (NetworkObject* o = ref.Get()) {
            o->StopClientSide();
            o->clientSpawned = false;
            o->objectId = -1;
            o->GetObject().Destroy();
        }
    for (auto& [id, ref] : server.objects)
        if (NetworkObject* o = ref.Get()) o->StopClientSide();
    client.pendingStarts.clear();
    if (client.connection) {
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
        if (server.clients.contains(id)) DropConnection(id);
        auto connection = std::make_shared<NetworkConnection>(*this, id, true);
        server.clients[id] = connection;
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

void NetworkManager::DropConnection(int id) {
    auto it = server.clients.find(id);
    if (it == server.clients.end()) return;
    ConnectionPtr connection = it->second;
    server.clients.erase(it);
    connection->active = false;
    connection->reliable.clear();
    connection->unreliable.clear();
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
    if (!connection || !connection->active || connection->authenticated) return;
    if (!passed) {
        connection->disconnectAfterFlush = true;
        return;
    }
    connection->authenticated = true;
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
    if (channel == Channel::Unreliable && (!t || message.size() + SegmentOverhead > size_t(t->Mtu(channel))))
        channel = Channel::Reliable;
    (channel == Channel::Reliable ? connection.reliable : connection.unreliable)
        .push_back(std::move(message));
}

void NetworkManager::QueueToServer(std::vector<uint8_t> message, Channel channel) {
    if (!client.connection) return;
    QueueToClient(*client.connection, std::move(message), channel);
}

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
        const size_t mtu = static_cast<size_t>(std::max(t->Mtu(channel), 64));
        Writer segment;
        auto ship = [&] {
            if (segment.Length() > 1) send(channel, segment.Data());
            segment.Clear();
        };
        for (auto& message : std::exchange(queue, {})) {
            const size_t framed = message.size() + 5;
            if (framed + 1 <= mtu) {
                if (segment.Length() + framed > mtu) ship();
                if (segment.Length() == 0) segment.WriteByte(static_cast<uint8_t>(SegmentKind::Messages));
                segment.WritePacked(message.size());
                segment.WriteRaw(message);
                continue;
            }
            ship();
            const size_t chunk = mtu - SegmentOverhead;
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
    if (offset != connection.assembly.size() || (offset > 0 && total != connection.assemblyTotal) ||
        offset + piece.size() > total || piece.empty())
        throw MalformedMessage("split message out of order");
    connection.assemblyTotal = static_cast<uint32_t>(total);
    connection.assembly.insert(connection.assembly.end(), piece.begin(), piece.end());
    if (connection.assembly.size() < total) return;
    std::vector<uint8_t> whole = std::exchange(connection.assembly, {});
    connection.assemblyTotal = 0;
    handle(whole);
}

void NetworkManager::OnServerData(std::span<const uint8_t> segment, Channel channel, int id) {
    ConnectionPtr from = server.FindClient(id);
    if (!from || !from->active) return;
    try {
        ReadSegment(*from, segment, channel, [&](std::span<const uint8_t> message) {
            try {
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

// ---- Server side of messages ----

void NetworkManager::HandleServerMessage(const ConnectionPtr& from, std::span<const uint8_t> message,
                                         Channel channel) {
    Reader r(message, this);
    auto type = static_cast<Msg>(r.ReadByte());
    switch (type) {
        case Msg::Broadcast: {
            uint32_t key = r.ReadUInt32Fixed();
            auto it = server.handlers.find(key);
            if (it == server.handlers.end()) return;
            bool refused = false, handled = false;
            auto handlers = it->second;  // a handler may register or unregister others
            for (auto& h : handlers) {
                if (h.requireAuthentication && !from->authenticated) {
                    refused = true;
                    continue;
                }
                Reader copy = r;
                h.dispatch(copy, from, channel);
                handled = true;
            }
            if (refused && !handled)
                throw MalformedMessage("a broadcast that needs admission, before admission");
            return;
        }
        case Msg::SceneLoaded: {
            std::string name = r.ReadStringOrEmpty();
            auto seq = static_cast<uint32_t>(r.ReadPacked(5));
            if (!from->authenticated || seq != scenes.sequence) return;
            from->sceneName = std::move(name);
            from->sceneSequence = seq;
            from->sceneReported = true;
            from->startScenesServer = from->startScenesClient = true;
            ShowObjects(from);
            scenes.clientSceneLoaded.Raise(from);
            return;
        }
        case Msg::Call: {
            int id = r.ReadInt32();
            uint8_t behaviourIndex = r.ReadByte(), index = r.ReadByte();
            NetworkObject* o = FindObject(id);
            if (!o || !o->serverSpawned || !from->authenticated) return;
            if (behaviourIndex >= o->behaviours.size())
                throw MalformedMessage("call to an unknown behaviour");
            NetworkBehaviour* b = o->behaviours[behaviourIndex];
            const auto* slot = b->FindCall(index);
            if (!slot || slot->kind != NetworkBehaviour::CallKind::Server)
                throw MalformedMessage("call to an unknown server call");
            if (slot->requireOwnership && o->ownerId != from->clientId) {
                Log::Warning(
                    "[Network] Dropped call {} of {} from connection {}, which does not own the object.",
                    index, ReadableTypeName(typeid(*b)), from->clientId);
                return;
            }
            slot->invoke(r, from);
            return;
        }
        case Msg::OwnerUpdate: {
            int id = r.ReadInt32();
            NetworkObject* o = FindObject(id);
            if (!o || !o->serverSpawned || !from->authenticated) return;
            if (o->ownerId != from->clientId) {
                Log::Warning(
                    "[Network] Dropped values for object {} from connection {}, which does not own it.", id,
                    from->clientId);
                return;
            }
            ApplyUpdate(*o, r, ApplyAs::Server, channel, true);
            return;
        }
        default: throw MalformedMessage("unknown message from a client");
    }
}

bool NetworkManager::Observes(const NetworkConnection& c, const NetworkObject& o) const {
    if (!c.active || !c.authenticated || !c.startScenesServer || !c.sceneReported) return false;
    if (o.persistentScene) return true;
    const Scene* scene = o.GetObject().GetScene();
    return scene && scene == &SceneManager::Active() && c.IsInScene(*scene);
}

void NetworkManager::ShowObjects(const ConnectionPtr& connection) {
    for (auto& [id, ref] : server.objects) {
        NetworkObject* o = ref.Get();
        if (!o || !o->serverSpawned) continue;
        if (std::find(o->observers.begin(), o->observers.end(), connection->clientId) != o->observers.end())
            continue;
        if (Observes(*connection, *o)) SendSpawn(*o, *connection);
    }
}

void NetworkManager::SendSpawn(NetworkObject& o, NetworkConnection& connection) {
    // Changes not yet sent go to the current observers first, so that the newcomer, who gets the
    // current values whole, never receives them on top.
    bool pending = !o.sealed.empty();
    for (NetworkBehaviour* b : o.behaviours)
        for (auto& [i, m] : b->Members()) pending = pending || m->dirty;
    if (pending) {
        for (auto& update : std::exchange(o.sealed, {}))
            for (int id : o.observers)
                if (auto c = server.FindClient(id)) QueueToClient(*c, update, Channel::Reliable);
        auto update = BuildUpdate(o, true, false);
        if (!update.empty())
            for (int id : o.observers)
                if (auto c = server.FindClient(id)) QueueToClient(*c, update, Channel::Reliable);
    }
    const Transform& t = o.GetObject().GetTransform();
    auto message = Message(
        Msg::Spawn,
        [&](Writer& w) {
            w.WriteInt32(o.objectId);
            w.WriteUInt16(o.templateId);
            w.WriteInt32(o.ownerId);
            w.WriteBool(o.persistentScene);
            w.WriteVector3(t.LocalPosition());
            w.WriteQuaternion(t.LocalRotation());
            w.WriteVector3(t.LocalScale());
            w.WriteByte(static_cast<uint8_t>(o.behaviours.size()));
            for (NetworkBehaviour* b : o.behaviours) {
                w.WriteByte(static_cast<uint8_t>(b->Members().size()));
                for (auto& [i, m] : b->Members()) {
                    w.WriteByte(i);
                    m->WriteFull(w);
                }
            }
        },
        this);
    QueueToClient(connection, std::move(message), Channel::Reliable);
    o.observers.push_back(connection.clientId);
}

std::vector<uint8_t> NetworkManager::BuildUpdate(NetworkObject& o, bool reliable, bool ownerSide) {
    // Reliable updates carry every pending change; unreliable ones only the due unreliable ones.
    const double now = EngineTime::RealSinceStart();
    Writer entries(this);
    uint64_t count = 0;
    for (NetworkBehaviour* b : o.behaviours)
        for (auto& [i, m] : b->Members()) {
            if (ownerSide && !m->OwnerSends()) continue;
            const bool unreliableMember = m->Settings().channel == Channel::Unreliable;
            bool take =
                reliable ? (m->dirty || SettleDue(*m, now)) : (m->dirty && unreliableMember && Due(*m, now));
            if (!take) continue;
            entries.WriteByte(b->behaviourIndex);
            entries.WriteByte(i);
            m->WriteDelta(entries);
            m->ClearPending();
            m->dirty = false;
            m->lastSendTime = now;
            m->needsSettle = unreliableMember && !reliable;
            ++count;
        }
    if (count == 0) return {};
    return Message(
        ownerSide ? Msg::OwnerUpdate : Msg::Update,
        [&](Writer& w) {
            w.WriteInt32(o.objectId);
            w.WritePacked(time.tick);
            w.WritePacked(count);
            w.WriteRaw(entries.Data());
        },
        this);
}

void NetworkManager::ApplyUpdate(NetworkObject& o, Reader& r, ApplyAs as, Channel channel, bool fromOwner) {
    auto tick = static_cast<uint32_t>(r.ReadPacked(5));
    uint64_t count = r.ReadPacked(5);
    if (count > r.Remaining()) throw MalformedMessage("update entry count out of range");
    Notifications notify;
    const bool iOwn = as != ApplyAs::Server && o.IsOwner();
    for (uint64_t n = 0; n < count; ++n) {
        uint8_t behaviourIndex = r.ReadByte(), index = r.ReadByte();
        if (behaviourIndex >= o.behaviours.size()) throw MalformedMessage("update of an unknown behaviour");
        const auto& members = o.behaviours[behaviourIndex]->Members();
        auto it = members.find(index);
        if (it == members.end()) throw MalformedMessage("update of an unknown member");
        SyncMember& m = *it->second;
        if (fromOwner && !m.OwnerSends()) throw MalformedMessage("an owner may not send this value");
        ApplyContext context{as, true, channel == Channel::Reliable, notify};
        // An owner keeps its own values; an older unreliable value never overwrites a newer one.
        if (!fromOwner && iOwn && m.OwnerSends()) context.apply = false;
        if (m.Settings().channel == Channel::Unreliable) {
            if (m.hasTick && tick < m.lastTick) context.apply = false;
            if (context.apply) {
                m.lastTick = tick;
                m.hasTick = true;
            }
        }
        m.ReadDelta(r, context);
    }
    for (auto& handler : notify) handler();
}

// ---- Client side of messages ----

void NetworkManager::HandleClientMessage(std::span<const uint8_t> message, Channel channel) {
    Reader r(message, this);
    auto type = static_cast<Msg>(r.ReadByte());
    NetworkConnection& self = *client.connection;
    switch (type) {
        case Msg::Welcome: self.clientId = r.ReadInt32(); return;
        case Msg::Authenticated:
            self.authenticated = true;
            client.authenticated.Raise();
            return;
        case Msg::Broadcast: {
            uint32_t key = r.ReadUInt32Fixed();
            auto it = client.handlers.find(key);
            if (it == client.handlers.end()) return;
            auto handlers = it->second;
            for (auto& [id, dispatch] : handlers) {
                Reader copy = r;
                dispatch(copy, channel);
            }
            return;
        }
        case Msg::SceneState: {
            std::string name = r.ReadStringOrEmpty();
            scenes.ClientSceneState(name, static_cast<uint32_t>(r.ReadPacked(5)));
            return;
        }
        case Msg::Spawn: ClientSpawn(r); return;
        case Msg::Despawn: ClientDespawn(r.ReadInt32()); return;
        case Msg::Update: ClientUpdate(r, channel); return;
        case Msg::Call: ClientCall(r); return;
        default: throw MalformedMessage("unknown message from the server");
    }
}

void NetworkManager::ClientSpawn(Reader& r) {
    int id = r.ReadInt32();
    uint16_t templateId = r.ReadUInt16();
    int owner = r.ReadInt32();
    bool persistent = r.ReadBool();
    Vec3 position = r.ReadVector3();
    Quat rotation = r.ReadQuaternion();
    Vec3 scale = r.ReadVector3();
    const bool host = server.Started();
    NetworkObject* o = nullptr;
    if (host) {
        o = FindObject(id);
        if (!o || !o->serverSpawned) return;  // despawned since
    } else {
        if (client.objects.contains(id)) ClientDespawn(id);
        if (!NetworkTemplates::Contains(templateId)) throw MalformedMessage("spawn of an unknown template");
        Object& made = NetworkTemplates::Instantiate(templateId);
        if (persistent) made.KeepAcrossLoads();
        made.GetTransform().SetLocalPosition(position);
        made.GetTransform().SetLocalRotation(rotation);
        made.GetTransform().SetLocalScale(scale);
        o = made.GetComponent<NetworkObject>();
        o->manager = this;
        o->objectId = id;
        o->ownerId = owner;
        o->clientSpawned = true;
        o->persistentScene = persistent;
        o->GatherBehaviours();
        client.objects[id] = o;
    }
    try {
        uint8_t behaviourCount = r.ReadByte();
        if (behaviourCount != o->behaviours.size()) throw MalformedMessage("spawn does not fit the template");
        for (NetworkBehaviour* b : o->behaviours) {
            uint8_t memberCount = r.ReadByte();
            if (memberCount != b->Members().size()) throw MalformedMessage("spawn does not fit the template");
            for (auto& [i, m] : b->Members()) {
                if (r.ReadByte() != i) throw MalformedMessage("spawn does not fit the template");
                m->ReadFull(r, host ? ApplyAs::HostClient : ApplyAs::Client);
            }
        }
    } catch (...) {
        if (!host) ClientDespawn(id);
        throw;
    }
    client.pendingStarts.push_back(o);
}

void NetworkManager::ClientDespawn(int id) {
    if (server.Started()) {
        if (NetworkObject* o = FindObject(id)) o->StopClientSide();
        return;
    }
    auto it = client.objects.find(id);
    if (it == client.objects.end()) return;
    Ref<NetworkObject> ref = it->second;
    client.objects.erase(it);
    if (NetworkObject* o = ref.Get()) {
        o->StopClientSide();
        o->clientSpawned = false;
        o->objectId = -1;
        o->GetObject().Destroy();
    }
}

void NetworkManager::ClientUpdate(Reader& r, Channel channel) {
    NetworkObject* o = FindObject(r.ReadInt32());
    if (!o) return;
    ApplyUpdate(*o, r, server.Started() ? ApplyAs::HostClient : ApplyAs::Client, channel, false);
}

void NetworkManager::ClientCall(Reader& r) {
    int id = r.ReadInt32();
    uint8_t behaviourIndex = r.ReadByte(), index = r.ReadByte();
    RunPendingStarts();
    NetworkObject* o = FindObject(id);
    if (!o || !o->clientStarted) return;
    if (behaviourIndex >= o->behaviours.size()) throw MalformedMessage("call to an unknown behaviour");
    NetworkBehaviour* b = o->behaviours[behaviourIndex];
    const auto* slot = b->FindCall(index);
    if (!slot || slot->kind == NetworkBehaviour::CallKind::Server)
        throw MalformedMessage("call to an unknown client call");
    slot->invoke(r, nullptr);
}

void NetworkManager::RunPendingStarts() {
    auto pending = std::exchange(client.pendingStarts, {});
    for (auto& ref : pending)
        if (NetworkObject* o = ref.Get(); o && !o->clientStarted && o->IsSpawned()) o->StartClientSide();
}

// ---- Sending calls ----

void NetworkManager::SendCall(NetworkBehaviour& b, NetworkBehaviour::CallKind kind, uint8_t index,
                              Channel channel, const Writer& args, const char* name) {
    NetworkObject& o = *b.object;
    auto message = Message(
        Msg::Call,
        [&](Writer& w) {
            w.WriteInt32(o.objectId);
            w.WriteByte(b.behaviourIndex);
            w.WriteByte(index);
            w.WriteRaw(args.Data());
        },
        this);
    switch (kind) {
        case NetworkBehaviour::CallKind::Server: {
            const auto* slot = b.FindCall(index);
            if (!client.Started() || !o.clientStarted) {
                Log::Warning("[Network] Server call {} of {} was not sent: the client is not active.", index,
                             name);
                return;
            }
            if (slot && slot->requireOwnership && !o.IsOwner()) {
                Log::Warning(
                    "[Network] Server call {} of {} was not sent: this peer does not own the object.", index,
                    name);
                return;
            }
            QueueToServer(std::move(message), channel);
            return;
        }
        case NetworkBehaviour::CallKind::Observers:
        case NetworkBehaviour::CallKind::Owner: {
            if (!o.serverSpawned) {
                Log::Warning("[Network] Call {} of {} was not sent: only the server sends it.", index, name);
                return;
            }
            for (int id : o.observers) {
                if (kind == NetworkBehaviour::CallKind::Owner && id != o.ownerId) continue;
                if (auto c = server.FindClient(id)) QueueToClient(*c, message, channel);
            }
            return;
        }
    }
}

// ---- Objects ----

void NetworkManager::ObjectDestroyed(NetworkObject& o) {
    if (o.serverSpawned) {
        auto message = Message(Msg::Despawn, [&](Writer& w) { w.WriteInt32(o.objectId); }, this);
        for (int id : o.observers)
            if (auto c = server.FindClient(id)) QueueToClient(*c, message, Channel::Reliable);
        o.observers.clear();
        o.StopClientSide();
        o.StopServerSide();
        server.objects.erase(o.objectId);
        o.objectId = -1;
    } else if (o.clientSpawned) {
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
    if (server.Started() && authenticator) {
        const double now = EngineTime::RealSinceStart();
        std::vector<ConnectionPtr> late;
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
    scenes.ClientPump();
    const double now = EngineTime::RealSinceStart();
    if (now + 1e-9 < time.nextTickTime) return;
    time.nextTickTime = std::max(time.nextTickTime + time.TickInterval(), now);
    ++time.tick;
    Transport* t = transport.Get();
    if (server.Started()) {
        ServerTick(now);
        std::vector<int> ids;
        for (auto& [id, c] : server.clients) ids.push_back(id);
        for (int id : ids) {
            ConnectionPtr c = server.FindClient(id);
            if (!c) continue;
            Flush(c.get());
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
    time.postTick.Raise();
}

void NetworkManager::ServerTick(double now) {
    for (auto& [id, ref] : server.objects) {
        NetworkObject* o = ref.Get();
        if (!o || !o->serverSpawned) continue;
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members()) m->Sample();
        auto send = [&](const std::vector<uint8_t>& message, Channel channel) {
            for (int observer : o->observers)
                if (auto c = server.FindClient(observer)) QueueToClient(*c, message, channel);
        };
        for (auto& update : std::exchange(o->sealed, {})) send(update, Channel::Reliable);
        bool reliableDue = false;
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members())
                if ((m->dirty && m->Settings().channel == Channel::Reliable && Due(*m, now)) ||
                    SettleDue(*m, now))
                    reliableDue = true;
        if (reliableDue) {
            auto update = BuildUpdate(*o, true, false);
            if (!update.empty()) send(update, Channel::Reliable);
        }
        auto update = BuildUpdate(*o, false, false);
        if (!update.empty()) send(update, Channel::Unreliable);
    }
}

void NetworkManager::ClientTick(double now) {
    if (server.Started()) return;  // the host's objects are the server's
    for (auto& [id, ref] : client.objects) {
        NetworkObject* o = ref.Get();
        if (!o || !o->clientStarted || !o->IsOwner()) continue;
        bool settle = false;
        for (NetworkBehaviour* b : o->behaviours)
            for (auto& [i, m] : b->Members())
                if (m->OwnerSends()) {
                    m->Sample();
                    settle = settle || SettleDue(*m, now);
                }
        if (settle) {
            auto update = BuildUpdate(*o, true, true);
            if (!update.empty()) QueueToServer(std::move(update), Channel::Reliable);
        }
        auto update = BuildUpdate(*o, false, true);
        if (!update.empty()) QueueToServer(std::move(update), Channel::Unreliable);
    }
}

}  // namespace qz::engine::net
