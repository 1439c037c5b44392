// The replication messages as the manager reads and writes them: on the server, what clients send and
// the spawns and updates it sends them; on a client, what the server sends; and remote calls either way.
#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

using namespace protocol;
using EngineTime = qz::engine::Time;

// ---- Server side of messages ----

void NetworkManager::HandleServerMessage(const ConnectionPtr& from, std::span<const uint8_t> message,
                                         Channel channel) {
    // Every message is one type byte followed by its body, and a body that breaks the format ends
    // in MalformedMessage. Messages that are merely late, such as those for an object already
    // gone, return quietly instead, because an honest client can send them.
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
                // The copy starts at the payload for each handler; reading from r itself would
                // leave the second handler at the end of the message.
                Reader copy = r;
                h.dispatch(copy, from, channel);
                handled = true;
            }
            // This throws only when no handler took the message. With one open handler and one
            // that needs admission, an early broadcast reaches the open one and skips the other
            // without an error.
            if (refused && !handled)
                throw MalformedMessage("a broadcast that needs admission, before admission");
            return;
        }
        case Msg::SceneLoaded: {
            std::string name = r.ReadStringOrEmpty();
            auto seq = static_cast<uint32_t>(r.ReadPacked(5));
            // A report counts only for the scene the server is on now. If the server has moved on
            // to sequence 5, a client's report for 4 is dropped, so it is not shown objects on the
            // strength of a scene already replaced.
            if (!from->authenticated || seq != scenes.sequence) return;
            from->sceneName = std::move(name);
            from->sceneSequence = seq;
            from->sceneReported = true;
            from->startScenesServer = from->startScenesClient = true;
            // Observes() tests the flags set just above, so they must be in place first. The event
            // comes last, when the spawns for this connection are already queued, so anything a
            // handler then sends reliably is queued behind them.
            ShowObjects(from);
            scenes.clientSceneLoaded.Raise(from);
            return;
        }
        case Msg::Call: {
            int id = r.ReadInt32();
            uint8_t behaviourIndex = r.ReadByte(), index = r.ReadByte();
            NetworkObject* o = FindObject(id);
            // The object may have been despawned while the call was under way, so an unknown id is
            // not treated as malformed.
            if (!o || !o->serverSpawned || !from->authenticated) return;
            if (behaviourIndex >= o->behaviours.size())
                throw MalformedMessage("call to an unknown behaviour");
            NetworkBehaviour* b = o->behaviours[behaviourIndex];
            const auto* slot = b->FindCall(index);
            // Clients may invoke only calls of the Server kind; an index that belongs to an
            // Observers or Owner call is rejected like one that does not exist.
            if (!slot || slot->kind != NetworkBehaviour::CallKind::Server)
                throw MalformedMessage("call to an unknown server call");
            // SendCall makes the same check on the client, but the server decides by its own
            // ownerId. The two can differ for a moment when ownership changes, hence a warning and
            // a drop, not an exception.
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
            // The final true marks the sender as the owner, which makes ApplyUpdate throw for any
            // member that an owner does not send.
            ApplyUpdate(*o, r, ApplyAs::Server, channel, true);
            return;
        }
        default: throw MalformedMessage("unknown message from a client");
    }
}

// Decides whether a connection should hold a copy of an object. The connection must be active,
// admitted and have reported its scene. After that, a persistent object is visible from any scene,
// while another one must be in the active scene and the connection in that same scene; an object
// without a scene is not shown.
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
        // Connections already observing are skipped, so calling this again after a later scene
        // report does not spawn the same object twice.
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
        // Updates already built go out before the one built from the members still dirty, so
        // observers apply them in that order. The exchange empties the list, so none is sent a
        // second time.
        for (auto& update : std::exchange(o.sealed, {}))
            for (int id : o.observers)
                if (auto c = server.FindClient(id)) QueueToClient(*c, update, Channel::Reliable);
        // A reliable build takes every dirty member, unreliable ones included, and marks them
        // clean. With no observers the result goes to nobody, and nothing is lost, since the full
        // values written below already contain those changes.
        auto update = BuildUpdate(o, true, false);
        if (!update.empty())
            for (int id : o.observers)
                if (auto c = server.FindClient(id)) QueueToClient(*c, update, Channel::Reliable);
    }
    const Transform& t = o.GetObject().GetTransform();
    auto message = Message(
        Msg::Spawn,
        [&](Writer& w) {
            // ClientSpawn reads these fields in exactly this order and with these widths; change
            // both together.
            w.WriteInt32(o.objectId);
            w.WriteUInt16(o.templateId);
            w.WriteInt32(o.ownerId);
            w.WriteBool(o.persistentScene);
            w.WriteVector3(t.LocalPosition());
            w.WriteQuaternion(t.LocalRotation());
            w.WriteVector3(t.LocalScale());
            // The counts and the member indexes let the client verify that its template has the
            // same layout before it takes a value. Each count travels as one byte.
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
    // Updates and calls go to the ids in this list, so the connection joins it only once its spawn
    // is queued.
    o.observers.push_back(connection.clientId);
}

// Building has a side effect: each member taken is marked clean and its pending changes are
// cleared. The caller must therefore send the result to everyone who needs it, as a second build
// would not contain the same changes. An empty vector means there was nothing to send.
std::vector<uint8_t> NetworkManager::BuildUpdate(NetworkObject& o, bool reliable, bool ownerSide) {
    // Reliable updates carry every pending change; unreliable ones only the due unreliable ones.
    const double now = EngineTime::RealSinceStart();
    // Entries go to a writer of their own because their count precedes them in the message and is
    // known only after the loop. With three dirty members of which an owner sends two, an
    // owner-side build writes a count of 2.
    Writer entries(this);
    uint64_t count = 0;
    for (NetworkBehaviour* b : o.behaviours)
        for (auto& [i, m] : b->Members()) {
            if (ownerSide && !m->OwnerSends()) continue;
            const bool unreliableMember = m->Settings().channel == Channel::Unreliable;
            // A reliable build also takes clean members whose last value went out unreliably and
            // is due to be settled, since that packet may have been lost with no later change to
            // replace it.
            bool take =
                reliable ? (m->dirty || SettleDue(*m, now)) : (m->dirty && unreliableMember && Due(*m, now));
            if (!take) continue;
            entries.WriteByte(b->behaviourIndex);
            entries.WriteByte(i);
            // The delta must be written before ClearPending, which discards the changes it is made
            // from.
            m->WriteDelta(entries);
            m->ClearPending();
            m->dirty = false;
            m->lastSendTime = now;
            // Only an unreliable send leaves a value to be settled; sending the same member
            // reliably clears the mark.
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

// Reads the part of an update after the object id, in the layout BuildUpdate writes: tick, count,
// then entries of behaviour index, member index and delta. The server uses it for owners' values,
// and a client for the server's.
void NetworkManager::ApplyUpdate(NetworkObject& o, Reader& r, ApplyAs as, Channel channel, bool fromOwner) {
    auto tick = static_cast<uint32_t>(r.ReadPacked(5));
    uint64_t count = r.ReadPacked(5);
    // Each entry takes at least two bytes, so a count above the bytes left cannot be genuine. A
    // count of 500 with 40 bytes left is refused before any entry is applied.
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
        // An owner keeps its own values; an older unreliable value never overwrites a newer one. The
        // ticks are the sender's: a host's own client, which applies nothing, hears the server's ticks,
        // and must leave the order of the owner's values alone.
        if (!fromOwner && iOwn && m.OwnerSends()) context.apply = false;
        if (m.Settings().channel == Channel::Unreliable && as != ApplyAs::HostClient) {
            // Only a strictly older tick is refused. After tick 120, a late update of tick 118 is
            // skipped, while a second one of tick 120 still applies. Reliable updates of these
            // members move lastTick too, so an unreliable packet overtaken by a reliable one
            // cannot undo it.
            if (m.hasTick && tick < m.lastTick) context.apply = false;
            if (context.apply) {
                m.lastTick = tick;
                m.hasTick = true;
            }
        }
        // The delta is read even when it is not to be applied, because the reader has to pass its
        // bytes to reach the next entry.
        m.ReadDelta(r, context);
    }
    // Change handlers run after the last entry, so each sees the whole update in place and not a
    // mix of old and new values.
    for (auto& handler : notify) handler();
}

// ---- Client side of messages ----

void NetworkManager::HandleClientMessage(std::span<const uint8_t> message, Channel channel) {
    Reader r(message, this);
    auto type = static_cast<Msg>(r.ReadByte());
    // The connection must exist by the time a message is handled; it is dereferenced without a
    // check.
    NetworkConnection& self = *client.connection;
    switch (type) {
        case Msg::Welcome: self.clientId = r.ReadInt32(); return;
        case Msg::Authenticated:
            // The flag is set before the event, so a handler can at once send broadcasts that
            // require admission.
            self.authenticated = true;
            client.authenticated.Raise();
            return;
        case Msg::Broadcast: {
            uint32_t key = r.ReadUInt32Fixed();
            auto it = client.handlers.find(key);
            if (it == client.handlers.end()) return;
            // Copied for the same reason as on the server: a handler may change the registrations
            // while the loop runs.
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
    // On a host the client shares the server's object, so nothing is instantiated and the id,
    // owner and transform in the message go unused.
    const bool host = server.Started();
    NetworkObject* o = nullptr;
    if (host) {
        o = FindObject(id);
        if (!o || !o->serverSpawned) return;  // despawned since
    } else {
        // A spawn for an id already held replaces the old copy, which is stopped and destroyed
        // first.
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
        // The behaviours must be gathered before the values are read, as the layout check below
        // compares against them.
        o->GatherBehaviours();
        // Registered before its values are read, so that the failure path can remove it through
        // ClientDespawn.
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
                // The members are read on a host as well, which keeps the reader in step with the
                // message; the HostClient mode tells each member that it already holds the
                // server's value.
                m->ReadFull(r, host ? ApplyAs::HostClient : ApplyAs::Client);
            }
        }
    } catch (...) {
        // A half-filled copy is not kept. On a host the object belongs to the server and stays as
        // it is.
        if (!host) ClientDespawn(id);
        throw;
    }
    // The start is left to RunPendingStarts, so objects whose spawns arrive in a row can all exist
    // before the first of them starts.
    client.pendingStarts.push_back(o);
}

void NetworkManager::ClientDespawn(int id) {
    if (server.Started()) {
        // On a host only the client side ends here; the object itself is the server's to destroy.
        if (NetworkObject* o = FindObject(id)) o->StopClientSide();
        return;
    }
    auto it = client.objects.find(id);
    if (it == client.objects.end()) return;
    Ref<NetworkObject> ref = it->second;
    // Taken out of the map before any callback runs, so code called from StopClientSide no longer
    // finds the object there. The Ref copied above keeps hold of it meanwhile.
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
    // An unreliable update can arrive before the spawn or after the despawn of its object, so an
    // unknown id is ignored.
    if (!o) return;
    ApplyUpdate(*o, r, server.Started() ? ApplyAs::HostClient : ApplyAs::Client, channel, false);
}

void NetworkManager::ClientCall(Reader& r) {
    int id = r.ReadInt32();
    uint8_t behaviourIndex = r.ReadByte(), index = r.ReadByte();
    // A call may directly follow the spawn of its object. Without this the object would not have
    // started yet and the check below would drop the call.
    RunPendingStarts();
    NetworkObject* o = FindObject(id);
    if (!o || !o->clientStarted) return;
    if (behaviourIndex >= o->behaviours.size()) throw MalformedMessage("call to an unknown behaviour");
    NetworkBehaviour* b = o->behaviours[behaviourIndex];
    const auto* slot = b->FindCall(index);
    // The reverse of the server's rule: Observers and Owner calls are accepted here, Server calls
    // are not.
    if (!slot || slot->kind == NetworkBehaviour::CallKind::Server)
        throw MalformedMessage("call to an unknown client call");
    slot->invoke(r, nullptr);
}

void NetworkManager::RunPendingStarts() {
    // The list is emptied before the loop, so a spawn queued by a starting object goes to a fresh
    // list, to be started by the next run, and does not disturb this iteration.
    auto pending = std::exchange(client.pendingStarts, {});
    // An entry may be out of date by now: the object may be destroyed, despawned or already
    // started, and is then skipped.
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
            // An object whose client side has not started cannot send, so a server call made
            // before that is dropped with a warning, not kept for later.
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
            // Both kinds go only to observers. With observers 1, 2 and 5 and owner 2, an Observers
            // call goes to all three and an Owner call to 2 alone; an owner that does not observe
            // the object gets nothing.
            for (int id : o.observers) {
                if (kind == NetworkBehaviour::CallKind::Owner && id != o.ownerId) continue;
                if (auto c = server.FindClient(id)) QueueToClient(*c, message, channel);
            }
            return;
        }
    }
}

}  // namespace qz::engine::net
