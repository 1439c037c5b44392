// A networked player avatar with its head and hand anchors and nothing else, for tests of what reads or
// drives an avatar.
#pragma once

#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz::testing {

// Registers such an avatar under `address`, as a template the network can spawn.
inline void RegisterTestAvatar(const char* address) {
    using namespace engine;
    Template::Register(address, [](Object* parent) -> Object& {
        Object& o = Object::Create("PlayerAvatar", parent);
        o.AddComponent<net::NetworkObject>();
        auto& sync = o.AddComponent<PlayerAvatarSync>();
        sync.headAnchor = &Object::Create("HeadAnchor", &o).GetTransform();
        sync.handLAnchor = &Object::Create("HandLAnchor", &o).GetTransform();
        sync.handRAnchor = &Object::Create("HandRAnchor", &o).GetTransform();
        return o;
    });
    net::NetworkTemplates::Register(address);
}

}  // namespace qz::testing
