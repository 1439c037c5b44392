/*
 * Runs the server's end of the connection: it starts and stops the transport, puts objects on the
 * network, and removes clients. It also sends broadcasts and keeps the handlers for them by key.
 * Spawning gives an object its id and owner, runs its server start, and only then sends it to the
 * clients that observe it. Most operations check that the server is started or the target still
 * active, and otherwise log or return without effect.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

using namespace protocol;
using EngineTime = qz::engine::Time;

// ---- ServerManager ----

bool ServerManager::StartConnection() {
    Transport* t = manager.GetTransport();
    if (!t) {
        Log::Error("[Network] The server cannot start without a transport.");
        return false;
    }
    return t->StartConnection(true);
}

bool ServerManager::StopConnection(bool sendDisconnectMessages) {
    Transport* t = manager.GetTransport();
    if (!t) return false;
    // Queued messages, such as a last notice to the clients, must be flushed and pushed out before
    // the stop below.
    if (sendDisconnectMessages && Started()) {
        for (auto& [id, c] : clients) manager.Flush(c.get());
        t->IterateOutgoing(true);
    }
    return t->StopConnection(true);
}

ConnectionPtr ServerManager::FindClient(int id) const {
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : it->second;
}

// A null owner is allowed and gives owner id -1. Until an id is found nothing on the object
// changes, so a refused spawn can be tried again.
bool ServerManager::Spawn(Object& object, const ConnectionPtr& owner) {
    auto* o = object.GetComponent<NetworkObject>();
    const char* problem = nullptr;
    // The null test has to come first, as the later branches read through the pointer.
    if (!o)
        problem = "it has no NetworkObject";
    else if (o->offline)
        problem = "it is marked offline";
    else if (o->IsSpawned())
        problem = "it is spawned already";
    else if (!Started())
        problem = "the server is not started";
    else if (o->templateId == NoTemplate)
        problem = "it was not made by NetworkTemplates";
    else if (owner && !owner->IsActive())
        problem = "its owner has left";
    if (problem) {
        Log::Error("[Network] Cannot spawn {}: {}.", object.Name(), problem);
        return false;
    }
    int id = -1;
    // Starts after the id given last and wraps round, so a freed id is not reused at once. If the
    // last id, NoObject - 1, is taken, the next candidate is 0. The modulo keeps NoObject itself
    // from being given out.
    for (int tries = 0; tries < NoObject; ++tries) {
        int candidate = (nextObjectId + tries) % NoObject;
        if (!objects.contains(candidate)) {
            id = candidate;
            break;
        }
    }
    if (id < 0) {
        Log::Error("[Network] Cannot spawn {}: every object id is in use.", object.Name());
        return false;
    }
    nextObjectId = (id + 1) % NoObject;
    // Identity, owner, behaviours and the entry in the table are all set before the start runs, so
    // code called from it finds the object complete.
    o->manager = &manager;
    o->objectId = id;
    o->ownerId = owner ? owner->ClientId() : -1;
    o->serverSpawned = true;
    const Scene* scene = object.GetScene();
    o->persistentScene = scene && scene->IsPersistent();
    o->GatherBehaviours();
    objects[id] = o;
    o->StartServerSide();
    // What the start wrote travels in the spawn itself.
    for (NetworkBehaviour* b : o->behaviours)
        for (auto& [i, m] : b->Members()) {
            // Left marked, these values would count as changes still to be sent after the spawn.
            m->ClearPending();
            m->dirty = false;
        }
    o->sealed.clear();
    for (auto& [cid, c] : clients)
        if (manager.Observes(*c, *o)) manager.SendSpawn(*o, *c);
    return true;
}

void ServerManager::Despawn(NetworkObject& o) {
    if (!o.serverSpawned) {
        Log::Warning("[Network] Despawn of an object that this server has not spawned.");
        return;
    }
    // The manager handles the removal first, while the object still exists.
    manager.ObjectDestroyed(o);
    o.GetObject().Destroy();
}

void ServerManager::Kick(const ConnectionPtr& connection, bool immediately) {
    if (!connection || !connection->active) return;
    if (!immediately) {
        // Only marks the connection, which stays active for now; a later immediate kick still goes
        // through.
        connection->disconnectAfterFlush = true;
        return;
    }
    // Copied first, so that the drop does not depend on the connection's state after the transport
    // has stopped it.
    const int id = connection->clientId;
    if (Transport* t = manager.GetTransport()) t->StopConnection(id, true);
    manager.DropConnection(id);
}

Subscription ServerManager::AddBroadcastHandler(uint32_t key, bool requireAuthentication, Dispatch dispatch) {
    const int id = nextHandler++;
    handlers[key].push_back({id, requireAuthentication, std::move(dispatch)});
    // The subscription may outlive the manager, so it holds a checked reference, not this. Removal
    // goes by handler id because one key can have several handlers.
    Ref<NetworkManager> owner(&manager);
    return Subscription([owner, key, id] {
        if (NetworkManager* m = owner.Get())
            std::erase_if(m->server.handlers[key], [id](auto& h) { return h.id == id; });
    });
}

void ServerManager::SendBroadcast(NetworkConnection* to, uint32_t key, const std::vector<uint8_t>& payload,
                                  bool requireAuthenticated, Channel channel) {
    if (!Started()) {
        Log::Warning("[Network] A broadcast was not sent: the server is not started.");
        return;
    }
    // Built once and queued for each recipient. The payload has no length in front and runs to the
    // end of the message: 10 bytes of payload make 15 with the type byte and key.
    auto message = Message(
        Msg::Broadcast,
        [&](Writer& w) {
            w.WriteUInt32Fixed(key);
            w.WriteRaw(payload);
        },
        &manager);
    auto sendTo = [&](NetworkConnection& c) {
        if (!c.active || (requireAuthenticated && !c.authenticated)) return;
        manager.QueueToClient(c, message, channel);
    };
    // A null target means every client; those that are inactive, or not authenticated when that is
    // required, are skipped silently.
    if (to)
        sendTo(*to);
    else
        for (auto& [id, c] : clients) sendTo(*c);
}

}  // namespace qz::engine::net
