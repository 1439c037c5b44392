// Packets as a peer's transport hands them to the replication layer, on both sides: a server with one
// remote client and a client of a remote server. The input is a run of segments, each a header byte
// (bit 0: to the server, bit 1: the unreliable channel), a length byte and that many bytes.
#include "engine/replication/NetworkManager.h"
#include "engine/replication/Transport.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace qz::engine;
using namespace qz::engine::net;

constexpr int RemoteId = 7;

// A transport that sends nowhere and receives only what the test hands it.
class FuzzTransport final : public Transport {
public:
    bool StartConnection(bool server) override {
        SetState(server, LocalConnectionState::Starting);
        SetState(server, LocalConnectionState::Started);
        if (server) {
            remote = RemoteConnectionState::Started;
            remoteConnectionState.Raise(RemoteId, remote);
        }
        return true;
    }
    // Lets the remote client in again after the server dropped it.
    void Reconnect() {
        if (serverState != LocalConnectionState::Started || remote == RemoteConnectionState::Started) return;
        remote = RemoteConnectionState::Started;
        remoteConnectionState.Raise(RemoteId, remote);
    }
    bool StopConnection(bool server) override {
        SetState(server, LocalConnectionState::Stopped);
        return true;
    }
    bool StopConnection(int connectionId, bool) override {
        if (connectionId != RemoteId || remote == RemoteConnectionState::Stopped) return false;
        remote = RemoteConnectionState::Stopped;
        remoteConnectionState.Raise(RemoteId, remote);
        return true;
    }
    void IterateIncoming(bool) override {}
    void IterateOutgoing(bool) override {}
    void SendToServer(Channel, std::span<const uint8_t>) override {}
    void SendToClient(Channel, std::span<const uint8_t>, int) override {}
    LocalConnectionState GetConnectionState(bool server) const override {
        return server ? serverState : clientState;
    }
    RemoteConnectionState GetConnectionState(int connectionId) const override {
        return connectionId == RemoteId ? remote : RemoteConnectionState::Stopped;
    }
    std::string GetConnectionAddress(int) const override { return "fuzz"; }
    int GetMaximumClients() const override { return 4; }
    void SetMaximumClients(int) override {}

private:
    void SetState(bool server, LocalConnectionState state) {
        LocalConnectionState& mine = server ? serverState : clientState;
        if (mine == state) return;
        mine = state;
        (server ? serverConnectionState : clientConnectionState).Raise(state);
    }

    LocalConnectionState serverState = LocalConnectionState::Stopped;
    LocalConnectionState clientState = LocalConnectionState::Stopped;
    RemoteConnectionState remote = RemoteConnectionState::Stopped;
};

struct Peer {
    Object* object;
    FuzzTransport* transport;
    NetworkManager* manager;

    explicit Peer(const char* name) : object(&Object::Create(name)) {
        // As the game's own network manager, it outlives the scenes the server has the client load.
        object->KeepAcrossLoads();
        transport = &object->AddComponent<FuzzTransport>();
        manager = &object->AddComponent<NetworkManager>();
    }
};

void StartScene() {
    static const bool once = [] {
        SceneManager::Register("Empty", [](Scene&) {});
        SceneManager::Load("Empty");
        FrameLoop::RunFrame(1.0 / 60);
        return true;
    }();
    (void)once;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    StartScene();
    // Made once: a fresh pair for each input costs 20 ms. What an input stopped is started again.
    static Peer server("Server"), client("Client");
    if (!server.manager->Server().Started()) server.manager->Server().StartConnection();
    server.transport->Reconnect();
    if (!client.manager->Client().Started()) client.manager->Client().StartConnection();

    std::span<const uint8_t> rest(data, size);
    while (rest.size() >= 2) {
        const uint8_t header = rest[0];
        const size_t length = std::min<size_t>(rest[1], rest.size() - 2);
        std::span<const uint8_t> segment = rest.subspan(2, length);
        rest = rest.subspan(2 + length);
        const Channel channel = header & 2 ? Channel::Unreliable : Channel::Reliable;
        if (header & 1)
            server.transport->serverReceivedData.Raise(segment, channel, RemoteId);
        else
            client.transport->clientReceivedData.Raise(segment, channel);
        if (header & 4) FrameLoop::RunFrame(1.0 / 60);
    }
    return 0;
}
