// Transports for tests: a network in memory that links one server transport with any number of client
// transports, with seeded loss, delay and reordering of every datagram. With no loss and no delay it is
// a plain loopback. The reliable channel is built here honestly, over the lossy datagrams: sequence
// numbers, cumulative acknowledgements, retransmission and in-order delivery. A transport whose server
// runs serves its own client in process, as connection HostClientId.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/replication/Transport.h"

namespace qz::engine::net::testing {

struct LinkSettings {
    double loss = 0;      // chance that a datagram is lost, 0 to 1
    double minDelay = 0;  // one-way seconds of real time
    double maxDelay = 0;  // a spread between the two reorders datagrams
    uint64_t seed = 1;
};

class TestTransport;

class TestNetwork {
public:
    explicit TestNetwork(LinkSettings settings = {}) : settings(settings), random(settings.seed) {}

    LinkSettings settings;
    // Counts, for tests that look at the traffic.
    uint64_t datagramsSent = 0, datagramsLost = 0, bytesToServer = 0, bytesToClients = 0;

    // Delivers raw bytes to the server as if the client of connection `id` had sent them.
    void InjectToServer(int id, Channel channel, std::vector<uint8_t> bytes);

private:
    friend class TestTransport;
    struct Datagram {
        enum class Kind : uint8_t { Data, Ack, Unreliable } kind;
        int link;
        bool toServer;
        uint32_t sequence;
        std::vector<uint8_t> bytes;
        double deliverAt;
    };
    struct Stream {  // one direction of the reliable channel
        uint32_t nextSequence = 0;
        std::map<uint32_t, std::pair<std::vector<uint8_t>, double>> unacknowledged;  // bytes, last sent
        uint32_t expected = 0;
        std::map<uint32_t, std::vector<uint8_t>> early;
    };
    struct Link {
        int id;
        TestTransport* client;
        Stream toServer, toClient;
        bool open = true;
        bool closing = false;  // closes once everything sent to the client has arrived
    };

    void Send(Link& link, bool toServer, Datagram::Kind kind, uint32_t sequence, std::vector<uint8_t> bytes);
    void SendReliable(Link& link, bool toServer, std::span<const uint8_t> bytes);
    void Resend(Link& link, bool toServer);
    // Hands what is due to one side; the server side for every link, a client side for its own.
    void Deliver(TestTransport& to, bool server);
    // Ends the links that were asked to close once their data is through.
    void FinishClosing(TestTransport& server);
    double RetransmitAfter() const { return 2 * settings.maxDelay + 0.05; }

    TestTransport* server = nullptr;
    std::map<int, Link> links;
    std::vector<Datagram> inFlight;
    std::deque<std::pair<int, bool>> notices;  // (link, opened) for the server to hear of
    int nextId = 1;
    std::mt19937_64 random;
};

class TestTransport final : public Transport {
public:
    explicit TestTransport(TestNetwork& network) : network(network) {}
    ~TestTransport() override;

    bool StartConnection(bool server) override;
    bool StopConnection(bool server) override;
    bool StopConnection(int connectionId, bool immediately) override;
    void IterateIncoming(bool server) override;
    void IterateOutgoing(bool server) override;
    void SendToServer(Channel channel, std::span<const uint8_t> segment) override;
    void SendToClient(Channel channel, std::span<const uint8_t> segment, int connectionId) override;
    LocalConnectionState GetConnectionState(bool server) const override {
        return server ? serverState : clientState;
    }
    RemoteConnectionState GetConnectionState(int connectionId) const override;
    std::string GetConnectionAddress(int connectionId) const override;
    int GetMaximumClients() const override { return maximumClients; }
    void SetMaximumClients(int value) override { maximumClients = value; }

private:
    friend class TestNetwork;
    void SetServerState(LocalConnectionState state);
    void SetClientState(LocalConnectionState state);
    void StopHostClient();

    TestNetwork& network;
    LocalConnectionState serverState = LocalConnectionState::Stopped;
    LocalConnectionState clientState = LocalConnectionState::Stopped;
    int maximumClients = 4095;
    int link = 0;             // this client's link, 0 when none
    bool hostClient = false;  // this client is the server's own
    std::deque<std::pair<std::vector<uint8_t>, Channel>> hostToServer, hostToClient;
    bool remoteStoppedByServer = false;
};

}  // namespace qz::engine::net::testing
