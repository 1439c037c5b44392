/*
 * Couples an ENet host to the online hub in one loop on a thread of its own. A turn waits up to 5
 * ms for network events, hands them to the hub, ticks it, then sends the packets and carries out
 * the drops that the hub has queued. The hub knows peers only by number; the map in Impl ties
 * those numbers to ENet's peers. Once started, the loop thread alone touches the host, the hub and
 * the map, so they have no lock; only the running flag is shared.
 */
#include "server/UdpServer.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "engine/core/Log.h"
#include "server/OnlineHub.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::server {
namespace {

namespace protocol = services::protocol;

// One initialization serves the whole process. When it throws, call_once leaves the flag unset, so
// the next server to be built tries again.
void InitializeEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("cannot start the UDP library");
    });
}

}  // namespace

struct UdpServer::Impl {
    ENetHost* host = nullptr;
    OnlineHub hub;
    // Peers that are connected and not dropped. An id missing here is neither heard nor sent to.
    std::unordered_map<OnlineHub::PeerId, ENetPeer*> peers;
    // Starts at 1 because a cleared data pointer reads back as 0.
    OnlineHub::PeerId nextPeer = 1;
    std::thread thread;
    std::atomic<bool> running = false;

    Impl(const std::string& address, uint16_t port, OnlineTickets& tickets) : hub(tickets) {
        InitializeEnet();
        ENetAddress bind{};
        bind.port = port;
        if (address == "0.0.0.0" || address == "::") {
            bind.host = ENET_HOST_ANY;
        } else {
            in_addr parsed{};
            if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
                throw std::runtime_error(fmt::format("the UDP side needs an IPv4 address, not {}", address));
            }
            // Already in network byte order, as ENet wants the host; the port stays in host order.
            bind.host = parsed.s_addr;
        }
        // Up to 4000 peers; the two zeros set no bandwidth limit.
        host = enet_host_create(&bind, 4000, protocol::ChannelCount, 0, 0);
        if (!host) throw std::runtime_error(fmt::format("cannot listen for UDP on {}:{}", address, port));
        host->maximumPacketSize = 64 * 1024;
        // Room for bursts of many tables' packets between two turns of the loop.
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
        host->maximumWaitingData = 256 * 1024;
    }

    ~Impl() {
        if (host) enet_host_destroy(host);
    }

    void Handle(const ENetEvent& event, OnlineHub::SteadyClock::time_point now) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                OnlineHub::PeerId id = nextPeer++;
                event.peer->data = reinterpret_cast<void*>(uintptr_t(id));
                // The first 0 keeps ENet's default retry limit. With minimum and maximum equal, a
                // peer that stops acknowledging is given up after PeerTimeoutMs, whatever its
                // round trip time.
                enet_peer_timeout(event.peer, 0, protocol::PeerTimeoutMs, protocol::PeerTimeoutMs);
                peers[id] = event.peer;
                hub.Connected(id, now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto id = OnlineHub::PeerId(uintptr_t(event.peer->data));
                std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                       event.packet->dataLength);
                // A peer dropped in Flush can still deliver until its disconnect is complete. Its
                // packets are skipped here but must still be destroyed below.
                if (peers.contains(id)) hub.Received(id, event.channelID, bytes, now);
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto id = OnlineHub::PeerId(uintptr_t(event.peer->data));
                // Also reached for a peer that the hub itself asked to drop, so the hub hears of
                // that id once more.
                hub.Disconnected(id);
                peers.erase(id);
                event.peer->data = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    void Flush() {
        for (OnlineHub::Outgoing& out : hub.TakeOutgoing()) {
            auto peer = peers.find(out.peer);
            if (peer == peers.end()) continue;
            ENetPacket* packet = enet_packet_create(out.bytes.data(), out.bytes.size(),
                                                    out.reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            // ENet takes over the packet only when the send succeeds; otherwise it is still ours
            // to free.
            if (enet_peer_send(peer->second, out.channel, packet) != 0) enet_packet_destroy(packet);
        }
        // Drops come after the packets, and disconnect_later waits for what is queued, so a last
        // message still goes out.
        for (OnlineHub::PeerId id : hub.TakeDrops()) {
            auto peer = peers.find(id);
            if (peer == peers.end()) continue;
            enet_peer_disconnect_later(peer->second, 0);
            peers.erase(peer);  // whatever it sends from now on is ignored
        }
        enet_host_flush(host);
    }

    void Run() {
        while (running) {
            ENetEvent event;
            int got = enet_host_service(host, &event, 5);
            auto now = OnlineHub::SteadyClock::now();
            // Takes the events already queued without waiting again; all of them share one
            // timestamp.
            while (got > 0) {
                Handle(event, now);
                got = enet_host_check_events(host, &event);
            }
            hub.Tick(now);
            Flush();
        }
    }
};

UdpServer::UdpServer(const std::string& address, uint16_t port, OnlineTickets& tickets)
    : impl(std::make_unique<Impl>(address, port, tickets)) {}

UdpServer::~UdpServer() {
    // The thread uses impl, so it must have ended before impl is destroyed.
    Stop();
}

void UdpServer::Start() {
    // Assigning to a thread that is still joinable would end the process.
    if (impl->running) return;
    impl->running = true;
    impl->thread = std::thread([this] { impl->Run(); });
}

void UdpServer::Stop() {
    impl->running = false;
    // The check allows Stop without Start, and Stop twice.
    if (impl->thread.joinable()) impl->thread.join();
}

}  // namespace qz::server
