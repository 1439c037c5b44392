/*
 * Passes the client's requests to start and stop on to the transport, and keeps the handlers for
 * broadcasts from the server. Starting and stopping only ask: the state changes when the transport
 * raises its event and the network manager takes it in. Outgoing broadcasts join the manager's
 * queue and leave at a later tick.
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

// ---- ClientManager ----

bool ClientManager::StartConnection() {
    Transport* t = manager.GetTransport();
    if (!t) {
        Log::Error("[Network] The client cannot start without a transport.");
        return false;
    }
    return t->StartConnection(false);
}

bool ClientManager::StopConnection() {
    Transport* t = manager.GetTransport();
    return t && t->StopConnection(false);
}

// The id tells apart handlers under one key, so ending a subscription removes just its own. The
// subscription looks the manager up again through a Ref, so it does nothing once the manager is
// gone.
Subscription ClientManager::AddBroadcastHandler(uint32_t key, Dispatch dispatch) {
    const int id = nextHandler++;
    handlers[key].emplace_back(id, std::move(dispatch));
    Ref<NetworkManager> owner(&manager);
    return Subscription([owner, key, id] {
        if (NetworkManager* m = owner.Get())
            std::erase_if(m->client.handlers[key], [id](auto& h) { return h.first == id; });
    });
}

void ClientManager::SendBroadcast(uint32_t key, const std::vector<uint8_t>& payload,
                                  bool requireAuthenticated, Channel channel) {
    // A refused broadcast is dropped, not kept for later.
    if (!Started() || (requireAuthenticated && !IsAuthenticated())) {
        Log::Warning("[Network] A broadcast to the server was not sent: the client is not {}.",
                     Started() ? "admitted yet" : "connected");
        return;
    }
    manager.QueueToServer(Message(
                              Msg::Broadcast,
                              [&](Writer& w) {
                                  w.WriteUInt32Fixed(key);
                                  w.WriteRaw(payload);
                              },
                              &manager),
                          channel);
}

}  // namespace qz::engine::net
