// The networked-object framework of one peer: a server, a client (on a host both, the client being the
// host's own), their clock and their scene loading, over one pluggable transport. It is a component of a
// persistent object; the transport and the authenticator are components of the same object or set
// explicitly. Everything runs on the main thread, in the frame loop: received data is handled at the
// start of each frame, and changes go out at each network tick (30 a second by default).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/replication/Authenticator.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/Transport.h"

namespace qz::engine {
class Scene;
class Template;
}  // namespace qz::engine

namespace qz::engine::net {

inline constexpr size_t MaxMessageSize = 64 * 1024;  // the most a split message may reassemble to
inline constexpr double AuthenticationTimeout = 30;  // seconds of real time to present oneself

// The key under which a broadcast type travels: the same in every copy of this program.
uint32_t BroadcastKey(const std::type_info& type);

enum class PhysicsMode { Engine, TimeManager, Disabled };

class TimeManager {
public:
    static constexpr uint16_t DefaultTickRate = 30;
    uint16_t TickRate() const { return tickRate; }
    // 1 to 240; anything else throws std::out_of_range.
    void SetTickRate(uint16_t rate);
    uint32_t Tick() const { return tick; }
    double TickInterval() const { return 1.0 / tickRate; }
    PhysicsMode GetPhysicsMode() const { return physicsMode; }
    // After each tick's changes have been sent.
    Event<> postTick;

private:
    friend class NetworkManager;
    uint16_t tickRate = DefaultTickRate;
    uint32_t tick = 0;
    double nextTickTime = 0;
    PhysicsMode physicsMode = PhysicsMode::Engine;
};

// What a global scene load asks for; the load-end event hands back the same object.
struct SceneLoadData {
    std::string sceneName;
    bool replaceAll = true;
};
struct SceneUnloadData {
    std::string sceneName;
};

class NetworkSceneManager {
public:
    explicit NetworkSceneManager(NetworkManager& manager) : manager(manager) {}

    // Server: loads the scene on the server and on every client (the current scene again too). Only
    // single-scene loads (replaceAll) are possible: the engine holds one scene at a time.
    void LoadGlobalScenes(std::shared_ptr<SceneLoadData> data);
    // Server: not possible while the engine holds one scene at a time; throws std::logic_error.
    void UnloadGlobalScenes(std::shared_ptr<SceneUnloadData> data);
    // Just before a global load replaces the scene: on the server, and on each client it reaches.
    Event<std::shared_ptr<SceneLoadData>> loadStart;
    // When the server has loaded the scene of a global load.
    Event<std::shared_ptr<SceneLoadData>> loadEnd;
    Event<std::shared_ptr<SceneUnloadData>> unloadEnd;
    // Server: a connection has loaded and started a scene (its first ones included).
    Event<ConnectionPtr> clientSceneLoaded;

    // The sequence number of the global scene the server last loaded (0: none).
    uint32_t GlobalSequence() const { return sequence; }

    // How a client loads a scene the server asks for; the engine's single-scene load by default.
    using Loader = std::function<Task<>(std::string)>;
    void SetClientLoader(Loader loader) { clientLoader = std::move(loader); }

private:
    friend class NetworkManager;
    friend class NetworkConnection;
    void OnEngineSceneLoaded(Scene& scene);
    void ClientSceneState(const std::string& name, uint32_t seq);
    void ClientPump();
    static Task<> ClientLoad(Ref<NetworkManager> owner, std::string name, uint32_t seq, uint32_t generation);

    NetworkManager& manager;
    std::string globalScene;
    uint32_t sequence = 0;
    bool serverLoading = false;
    std::vector<std::shared_ptr<SceneLoadData>> pendingLoads;
    Loader clientLoader;
    // Client: the scene state it has been told and what it has reported.
    std::string clientScene;
    uint32_t clientSequence = 0;
    bool clientWaiting = false;
    uint64_t reportAfterFrame = 0;
    uint64_t serverLoadedFrame = 0;
    bool reportDue = false;
    uint32_t loadGeneration = 0;
};

class ServerManager {
public:
    explicit ServerManager(NetworkManager& manager) : manager(manager) {}

    bool StartConnection();
    bool StopConnection(bool sendDisconnectMessages = true);
    bool Started() const { return state == LocalConnectionState::Started; }
    LocalConnectionState State() const { return state; }
    Event<LocalConnectionState> connectionState;
    Event<ConnectionPtr, RemoteConnectionState> remoteConnectionState;

    // Active connections by client id.
    const std::map<int, ConnectionPtr>& Clients() const { return clients; }
    ConnectionPtr FindClient(int id) const;

    // Spawns an object made by NetworkTemplates, owned by `owner` (or nobody). False, with an error in
    // the log, when it cannot be spawned.
    bool Spawn(Object& object, const ConnectionPtr& owner = nullptr);
    void Despawn(NetworkObject& object);
    const std::map<int, Ref<NetworkObject>>& Objects() const { return objects; }

    template <Serializable T>
    Subscription RegisterBroadcast(std::function<void(const ConnectionPtr&, const T&, Channel)> handler,
                                   bool requireAuthentication = true) {
        return AddBroadcastHandler(
            BroadcastKey(typeid(T)), requireAuthentication,
            [handler = std::move(handler)](Reader& r, const ConnectionPtr& from, Channel channel) {
                T message = r.Read<T>();
                handler(from, message, channel);
            });
    }
    // To one connection. With `requireAuthenticated`, nothing is sent to one not yet admitted.
    template <Serializable T>
    void Broadcast(const ConnectionPtr& to, const T& message, bool requireAuthenticated = true,
                   Channel channel = Channel::Reliable) {
        SendBroadcast(to.get(), BroadcastKey(typeid(T)), Encode(message), requireAuthenticated, channel);
    }
    // To every connection.
    template <Serializable T>
    void Broadcast(const T& message, bool requireAuthenticated = true, Channel channel = Channel::Reliable) {
        SendBroadcast(nullptr, BroadcastKey(typeid(T)), Encode(message), requireAuthenticated, channel);
    }

    // Ends one connection, at once or once what is queued for it has gone out.
    void Kick(const ConnectionPtr& connection, bool immediately);

private:
    friend class NetworkManager;
    friend class NetworkSceneManager;
    using Dispatch = std::function<void(Reader&, const ConnectionPtr&, Channel)>;
    struct Handler {
        int id;
        bool requireAuthentication;
        Dispatch dispatch;
    };
    template <typename T>
    std::vector<uint8_t> Encode(const T& message);
    Subscription AddBroadcastHandler(uint32_t key, bool requireAuthentication, Dispatch dispatch);
    void SendBroadcast(NetworkConnection* to, uint32_t key, const std::vector<uint8_t>& payload,
                       bool requireAuthenticated, Channel channel);

    NetworkManager& manager;
    LocalConnectionState state = LocalConnectionState::Stopped;
    std::map<int, ConnectionPtr> clients;
    std::map<int, Ref<NetworkObject>> objects;
    int nextObjectId = 0;
    std::map<uint32_t, std::vector<Handler>> handlers;
    int nextHandler = 1;
};

class ClientManager {
public:
    explicit ClientManager(NetworkManager& manager) : manager(manager) {}

    bool StartConnection();
    bool StopConnection();
    bool Started() const { return state == LocalConnectionState::Started; }
    LocalConnectionState State() const { return state; }
    Event<LocalConnectionState> connectionState;
    // Raised when the server has admitted this client.
    Event<> authenticated;

    // This client's connection as it sees it; null while not connected.
    const ConnectionPtr& Connection() const { return connection; }
    bool IsAuthenticated() const { return connection && connection->IsAuthenticated(); }
    // The copies this client holds (on a host, the server's objects are shared instead).
    const std::map<int, Ref<NetworkObject>>& Objects() const { return objects; }

    template <Serializable T>
    Subscription RegisterBroadcast(std::function<void(const T&, Channel)> handler) {
        return AddBroadcastHandler(BroadcastKey(typeid(T)),
                                   [handler = std::move(handler)](Reader& r, Channel channel) {
                                       T message = r.Read<T>();
                                       handler(message, channel);
                                   });
    }
    // To the server. With `requireAuthenticated`, nothing is sent before this client is admitted.
    template <Serializable T>
    void Broadcast(const T& message, Channel channel = Channel::Reliable, bool requireAuthenticated = true) {
        Writer w(&manager);
        w.Write(message);
        SendBroadcast(BroadcastKey(typeid(T)), w.Take(), requireAuthenticated, channel);
    }

private:
    friend class NetworkManager;
    friend class NetworkSceneManager;
    using Dispatch = std::function<void(Reader&, Channel)>;
    Subscription AddBroadcastHandler(uint32_t key, Dispatch dispatch);
    void SendBroadcast(uint32_t key, const std::vector<uint8_t>& payload, bool requireAuthenticated,
                       Channel channel);

    NetworkManager& manager;
    LocalConnectionState state = LocalConnectionState::Stopped;
    ConnectionPtr connection;
    std::map<int, Ref<NetworkObject>> objects;
    std::vector<Ref<NetworkObject>> pendingStarts;
    std::map<uint32_t, std::vector<std::pair<int, Dispatch>>> handlers;
    int nextHandler = 1;
};

class NetworkManager final : public Component {
public:
    NetworkManager();
    ~NetworkManager() override;

    ServerManager& Server() { return server; }
    ClientManager& Client() { return client; }
    TimeManager& Time() { return time; }
    NetworkSceneManager& Scenes() { return scenes; }
    const ServerManager& Server() const { return server; }
    const ClientManager& Client() const { return client; }

    // Both are found on this object when not set; an authenticator is installed once.
    void SetTransport(Transport& transport);
    Transport* GetTransport() const { return transport.Get(); }
    void SetAuthenticator(Authenticator& authenticator);
    Authenticator* GetAuthenticator() const { return authenticator.Get(); }

    bool IsServerStarted() const { return server.Started(); }
    bool IsClientStarted() const { return client.Started(); }
    bool IsHost() const { return server.Started() && client.Started(); }
    bool IsOffline() const { return !server.Started() && !client.Started(); }

    // A spawned object of this peer by id, the server's first.
    NetworkObject* FindObject(int objectId) const;

    // ---- Internal ----
    void QueueToClient(NetworkConnection& connection, std::vector<uint8_t> message, Channel channel);
    void QueueToServer(std::vector<uint8_t> message, Channel channel);
    void SendCall(NetworkBehaviour& behaviour, NetworkBehaviour::CallKind kind, uint8_t index,
                  Channel channel, const Writer& args, const char* name);
    // Sends the pending changes of an object as one reliable update now (keeps changes apart).
    std::vector<uint8_t> BuildUpdate(NetworkObject& object, bool reliable, bool ownerSide);
    void ObjectDestroyed(NetworkObject& object);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    friend class ServerManager;
    friend class ClientManager;
    friend class NetworkSceneManager;
    friend class NetworkConnection;

    void BindTransport();
    void UnbindTransport();
    void OnServerState(LocalConnectionState state);
    void OnClientState(LocalConnectionState state);
    void OnRemoteState(int id, RemoteConnectionState state);
    void OnServerData(std::span<const uint8_t> segment, Channel channel, int id);
    void OnClientData(std::span<const uint8_t> segment, Channel channel);
    // Splits a segment into messages; fragments are joined on `connection`.
    void ReadSegment(NetworkConnection& connection, std::span<const uint8_t> segment, Channel channel,
                     const std::function<void(std::span<const uint8_t>)>& handle);
    void HandleServerMessage(const ConnectionPtr& from, std::span<const uint8_t> message, Channel channel);
    void HandleClientMessage(std::span<const uint8_t> message, Channel channel);
    void ClientSpawn(Reader& r);
    void ClientDespawn(int id);
    void ClientUpdate(Reader& r, Channel channel);
    void ClientCall(Reader& r);
    void RunPendingStarts();
    void ApplyUpdate(NetworkObject& object, Reader& r, ApplyAs as, Channel channel, bool fromOwner);

    void Authenticated(const ConnectionPtr& connection, bool passed);
    void SendSpawn(NetworkObject& object, NetworkConnection& connection);
    bool Observes(const NetworkConnection& connection, const NetworkObject& object) const;
    void ShowObjects(const ConnectionPtr& connection);
    void DropConnection(int id);
    void ClearClient();

    void PumpIncoming();
    void PumpOutgoing();
    void ServerTick(double now);
    void ClientTick(double now);
    void Flush(NetworkConnection* connection);

    ServerManager server;
    ClientManager client;
    TimeManager time;
    NetworkSceneManager scenes;
    Ref<Transport> transport;
    Ref<Authenticator> authenticator;
    std::vector<Subscription> transportSubscriptions;
    Subscription authenticationSubscription;
    int incomingHook = 0, outgoingHook = 0;
    int sceneLoadedSubscription = 0;
};

template <typename T>
std::vector<uint8_t> ServerManager::Encode(const T& message) {
    Writer w(&manager);
    w.Write(message);
    return w.Take();
}

}  // namespace qz::engine::net
