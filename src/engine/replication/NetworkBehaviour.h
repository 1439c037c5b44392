// The base of every behaviour that lives on a networked object. Its synchronised members and remote calls
// are declared as fields, each under an index that must match on every peer:
//
//     class Timer : public NetworkBehaviour {
//         void ScoredRpc(int32_t seat, int32_t points);   // declared before the call that names it
//         SyncVar<float> timeLeft{this, 0, 120.0f};
//         SyncVar<bool> over{this, 1};
//         ObserversCall<&Timer::ScoredRpc> scored{this, 0};
//     };
//
// Only the server writes synchronised values; on a peer that merely observes, writes are refused with a
// warning. An object that is not spawned (single play) holds its values and notifies nobody, so that code
// written for both cases calls its own handlers when it runs offline.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/replication/NetworkConnection.h"
#include "engine/replication/Serialization.h"
#include "engine/scene/Component.h"

namespace qz::engine::net {

class NetworkObject;
class NetworkBehaviour;
class NetworkManager;

struct SyncSettings {
    Channel channel = Channel::Reliable;
    float sendInterval = 0;  // seconds between sends of a changed value; 0 sends at every tick
    // Reliable changes are never merged: each one arrives, in order, with its own handler call. A value
    // that only its latest state matters for (a clock, say) may let changes within a tick merge.
    bool latestOnly = false;
};

// Who applies a received change: a plain client, the host's own client (which already holds the server's
// values and only tracks what it has been told), or the server taking an owner's value.
enum class ApplyAs { Client, HostClient, Server };

using Notifications = std::vector<std::function<void()>>;

// A type's name as it reads in the source, for log lines.
std::string ReadableTypeName(const std::type_info& type);

// How one received change is to be taken.
struct ApplyContext {
    ApplyAs as = ApplyAs::Client;
    bool apply = true;      // false: read and drop (a stale unreliable change)
    bool reliable = true;   // it came on the reliable channel
    Notifications& notify;  // handlers to run once the whole update is in
};

// A synchronised field of a behaviour. Internal machinery of SyncVar, SyncList and the pose of
// NetworkTransform.
class SyncMember {
public:
    SyncMember(const SyncMember&) = delete;
    SyncMember& operator=(const SyncMember&) = delete;
    virtual ~SyncMember() = default;

    uint8_t Index() const { return index; }
    const SyncSettings& Settings() const { return settings; }

protected:
    SyncMember(NetworkBehaviour* owner, uint8_t index, SyncSettings settings);

    NetworkBehaviour& Owner() const { return *owner; }
    // The server of this peer holds the object.
    bool ServerSide() const;
    // Offline or on the server; otherwise warns and answers false.
    bool CheckWritable() const;
    // Call before changing the value on the server: keeps a reliable change that has not gone out yet
    // from being merged with this one.
    void BeforeChange();
    void MarkDirty();

public:
    // The wire side, used by the network manager.
    virtual void WriteFull(Writer& w) const = 0;
    virtual void ReadFull(Reader& r, ApplyAs as) = 0;
    // After a client start: handlers for values that differ from the ones the behaviour was built with.
    virtual void NotifyInitial(Notifications& out) = 0;
    virtual void WriteDelta(Writer& w) = 0;
    virtual void ReadDelta(Reader& r, ApplyContext& context) = 0;
    virtual void ClearPending() {}
    // Called at each tick on the side that samples the value (transform poses).
    virtual void Sample() {}
    // Values this peer sends to the server instead of receiving them (an owner's pose).
    virtual bool OwnerSends() const { return false; }

    bool dirty = false;
    bool needsSettle = false;
    double lastSendTime = -1e9;
    uint32_t lastTick = 0;
    bool hasTick = false;

private:
    NetworkBehaviour* owner;
    uint8_t index;
    SyncSettings settings;
};

class NetworkBehaviour : public Component {
public:
    NetworkBehaviour() = default;
    NetworkBehaviour(const NetworkBehaviour&) = delete;

    // The NetworkObject on this object or above it; null when there is none.
    NetworkObject* GetNetworkObject() const;
    // Spawned on either side of this peer.
    bool IsSpawned() const;
    // The object is spawned by this peer's server.
    bool IsServer() const;
    // The object has started on this peer's client (the host's own client included).
    bool IsClient() const;
    bool IsHost() const { return IsServer() && IsClient(); }
    // This peer's client owns the object.
    bool IsOwner() const;
    // Not spawned anywhere on this peer: values are held and nobody is notified.
    bool IsOffline() const { return !IsSpawned(); }
    int OwnerId() const;
    // Server side: the owning connection, or null.
    ConnectionPtr Owner() const;
    NetworkManager* Manager() const;
    // Position among the networked behaviours of its object.
    uint8_t BehaviourIndex() const { return behaviourIndex; }

protected:
    // On the server, as the object spawns (before anyone is sent it: values set here travel with it).
    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    // On every client the object reaches, the host's own included, once its values are in.
    virtual void OnStartClient() {}
    virtual void OnStopClient() {}

public:
    // ---- Internal: registration and dispatch ----
    enum class CallKind : uint8_t { Server, Observers, Owner };
    struct CallSlot {
        CallKind kind;
        Channel channel;
        bool requireOwnership;
        std::function<void(Reader&, const ConnectionPtr&)> invoke;
    };
    void RegisterMember(SyncMember& member);
    void UnregisterMember(SyncMember& member);
    void RegisterCall(uint8_t index, CallSlot slot);
    const std::map<uint8_t, SyncMember*>& Members() const { return members; }
    const CallSlot* FindCall(uint8_t index) const;
    // Sends a call whose arguments are in `args`; checks that this peer may.
    void SendCall(CallKind kind, uint8_t index, Channel channel, const Writer& args,
                  const std::type_info& type);
    Writer MakeArgsWriter() const;

private:
    friend class NetworkObject;
    friend class NetworkManager;

    void CallHook(void (NetworkBehaviour::*hook)(), const char* what);

    NetworkObject* object = nullptr;
    uint8_t behaviourIndex = 0;
    std::map<uint8_t, SyncMember*> members;
    std::map<uint8_t, CallSlot> calls;
};

}  // namespace qz::engine::net
