// The admission slot of a server. An authenticator decides, from whatever its clients send it, whether
// each connection may take part, and reports the verdict on `authenticationResult`. The network manager
// subscribes first: a passed connection is marked authenticated and starts to receive the game; a failed
// one is disconnected once what is queued for it (the refusal, above all) has gone out.
//
// Without an authenticator every connection is admitted as it arrives. A connection that has not been
// admitted within 30 seconds is dropped either way.
#pragma once

#include "engine/core/Event.h"
#include "engine/replication/NetworkConnection.h"
#include "engine/scene/Component.h"

namespace qz::engine::net {

class Authenticator : public Component {
public:
    // (connection, passed)
    Event<ConnectionPtr, bool> authenticationResult;

    // Once, when the network manager installs it; the manager subscribes to the result right after.
    virtual void InitializeOnce(NetworkManager& manager) { this->manager = &manager; }
    // A remote connection has started (before anything is heard from it).
    virtual void OnRemoteConnection(const ConnectionPtr&) {}

protected:
    NetworkManager* manager = nullptr;
};

}  // namespace qz::engine::net
