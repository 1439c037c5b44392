// Makes an object networked: the server spawns it (from a registered template, optionally owned by one
// client) and every client that has the object's scene gets a copy with the current values. It gathers
// the NetworkBehaviours of its subtree, in depth-first order, which every peer shares.
//
// An object can be marked offline (single play): it is never spawned and its behaviours run alone.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {

inline constexpr uint16_t NoTemplate = 0xFFFF;
inline constexpr int NoObject = 0xFFFF;  // object ids run from 0 to 65534

class NetworkObject final : public Component {
public:
    // -1 while not spawned.
    int ObjectId() const { return objectId; }
    // The owning client's connection id, or -1.
    int OwnerId() const { return ownerId; }
    ConnectionPtr Owner() const;
    uint16_t TemplateId() const { return templateId; }
    void SetTemplateId(uint16_t id) { templateId = id; }

    bool IsSpawned() const { return serverSpawned || clientSpawned; }
    bool IsServer() const { return serverSpawned; }
    bool IsClient() const { return clientStarted; }
    bool IsHost() const { return serverSpawned && clientStarted; }
    bool IsOwner() const;

    bool IsOffline() const { return offline; }
    void SetOffline(bool value) { offline = value; }

    NetworkManager* Manager() const { return manager.Get(); }
    const std::vector<NetworkBehaviour*>& Behaviours() const { return behaviours; }

    // Server: ends the object on every peer and destroys it.
    void Despawn();

protected:
    void OnDestroyed() override;

private:
    friend class NetworkManager;
    friend class ServerManager;
    friend class ClientManager;
    friend class SyncMember;

    void GatherBehaviours();
    void StartServerSide();
    void StopServerSide();
    void StartClientSide();
    void StopClientSide();
    // Writes the pending changes of every member (both channels) into one update.
    void Seal();

    Ref<NetworkManager> manager;
    int objectId = -1;
    int ownerId = -1;
    uint16_t templateId = NoTemplate;
    bool offline = false;
    bool serverSpawned = false, clientSpawned = false, clientStarted = false;
    bool persistentScene = false;
    std::vector<NetworkBehaviour*> behaviours;
    std::vector<int> observers;                // server: connections that have been sent the spawn
    std::vector<std::vector<uint8_t>> sealed;  // server: reliable updates waiting for the tick
};

// A value that names a networked object: sent as its object id, resolved on each read, so it reads as
// absent before the object has reached this peer and after it has gone.
class NetworkObjectRef {
public:
    NetworkObjectRef() = default;
    NetworkObjectRef(std::nullptr_t) {}
    NetworkObjectRef(NetworkObject* object);
    NetworkObjectRef(NetworkObject& object) : NetworkObjectRef(&object) {}

    NetworkObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    NetworkObject* operator->() const;
    // The id it was sent as, or -1.
    int ObjectId() const;
    bool IsNone() const { return !local.Identity() && id < 0 && templateId == NoTemplate; }

    bool operator==(const NetworkObjectRef& other) const;

private:
    friend void NetWrite(Writer&, const NetworkObjectRef&);
    friend NetworkObjectRef NetRead(Reader&, std::type_identity<NetworkObjectRef>);

    Ref<NetworkObject> local;
    Ref<NetworkManager> manager;
    int id = -1;
    uint16_t templateId = NoTemplate;
};

void NetWrite(Writer& w, const NetworkObjectRef& value);
NetworkObjectRef NetRead(Reader& r, std::type_identity<NetworkObjectRef>);

}  // namespace qz::engine::net
