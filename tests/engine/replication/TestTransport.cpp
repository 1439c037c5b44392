/*
 * Moves bytes between transports through TestNetwork's shared list of datagrams in flight. A send
 * draws loss and delay and queues the datagram; the receiving side picks it up in IterateIncoming
 * once it is due, and IterateOutgoing repeats reliable data that has not been acknowledged.
 * Connections opened or closed by a client reach the server as queued notices, while a close by
 * the server sets a flag that the client acts on in its own IterateIncoming. The server's own
 * client bypasses all this through two plain queues.
 */
#include "TestTransport.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace qz::engine::net::testing {

namespace {
double Now() {
    return Time::RealSinceStart();
}
}  // namespace

// ---- The network ----

void TestNetwork::Send(Link& link, bool toServer, Datagram::Kind kind, uint32_t sequence,
                       std::vector<uint8_t> bytes) {
    // Traffic is counted before the loss is drawn, so lost datagrams, acknowledgements and
    // retransmissions all show in the totals. Each datagram costs its payload plus 8 bytes.
    ++datagramsSent;
    (toServer ? bytesToServer : bytesToClients) += bytes.size() + 8;
    std::uniform_real_distribution<double> chance(0, 1), delay(settings.minDelay, settings.maxDelay);
    if (chance(random) < settings.loss) {
        ++datagramsLost;
        return;
    }
    inFlight.push_back({kind, link.id, toServer, sequence, std::move(bytes), Now() + delay(random)});
}

void TestNetwork::SendReliable(Link& link, bool toServer, std::span<const uint8_t> bytes) {
    Stream& stream = toServer ? link.toServer : link.toClient;
    const uint32_t sequence = stream.nextSequence++;
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    // A copy stays here until an acknowledgement covers it; Resend sends from it if the datagram
    // is lost.
    stream.unacknowledged[sequence] = {copy, Now()};
    Send(link, toServer, Datagram::Kind::Data, sequence, std::move(copy));
}

void TestNetwork::Resend(Link& link, bool toServer) {
    Stream& stream = toServer ? link.toServer : link.toClient;
    const double now = Now();
    for (auto& [sequence, entry] : stream.unacknowledged)
        if (now - entry.second >= RetransmitAfter()) {
            // Restarts the wait; otherwise the entry would go out again on every call from now on.
            entry.second = now;
            Send(link, toServer, Datagram::Kind::Data, sequence, entry.first);
        }
}

void TestNetwork::InjectToServer(int id, Channel channel, std::vector<uint8_t> bytes) {
    auto it = links.find(id);
    if (it == links.end()) return;
    // Reliable bytes take the next sequence number of the client's own stream, so they arrive in
    // order with what the client really sent.
    if (channel == Channel::Reliable)
        SendReliable(it->second, true, bytes);
    else
        Send(it->second, true, Datagram::Kind::Unreliable, 0, std::move(bytes));
}

void TestNetwork::Deliver(TestTransport& to, bool server) {
    const double now = Now();
    // Take what is due first: handlers send, and that must not disturb the walk.
    std::vector<Datagram> due;
    for (size_t i = 0; i < inFlight.size();) {
        Datagram& d = inFlight[i];
        // The server takes datagrams of all links, a client only those of its own link.
        const bool mine = d.toServer == server && (server || d.link == to.link);
        if (mine && d.deliverAt <= now) {
            due.push_back(std::move(d));
            // The next element has moved into place i, so i does not advance here.
            inFlight.erase(inFlight.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Different delays have shuffled the send order; arrival time decides, which is how unreliable
    // datagrams come to overtake each other.
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.deliverAt < b.deliverAt; });
    for (Datagram& d : due) {
        auto it = links.find(d.link);
        // Checked for each datagram anew, because a handler run for an earlier one may have closed
        // or removed the link.
        if (it == links.end() || !it->second.open) continue;
        Link& link = it->second;
        auto receive = [&](std::span<const uint8_t> bytes, Channel channel) {
            if (server)
                to.serverReceivedData.Raise(bytes, channel, link.id);
            else
                to.clientReceivedData.Raise(bytes, channel);
        };
        switch (d.kind) {
            case Datagram::Kind::Unreliable: receive(d.bytes, Channel::Unreliable); break;
            case Datagram::Kind::Ack: {
                Stream& stream = d.toServer ? link.toClient : link.toServer;  // the acknowledged direction
                // An acknowledgement names the next sequence the receiver expects, so everything
                // below it is done: 3 clears 0, 1 and 2. A late, smaller one finds nothing left to
                // erase and does no harm.
                stream.unacknowledged.erase(stream.unacknowledged.begin(),
                                            stream.unacknowledged.lower_bound(d.sequence));
                break;
            }
            case Datagram::Kind::Data: {
                Stream& stream = d.toServer ? link.toServer : link.toClient;
                // A sequence below `expected` has been handed over already and is dropped. A later
                // one waits in `early`, where emplace ignores a second copy. If 4 comes while 3 is
                // expected, it is kept; when 3 arrives, both are delivered and `expected` becomes
                // 5.
                if (d.sequence >= stream.expected && stream.early.size() < 4096)
                    stream.early.emplace(d.sequence, std::move(d.bytes));
                // In order, each once.
                while (!stream.early.empty() && stream.early.begin()->first == stream.expected) {
                    // The entry is taken out and `expected` moved on before the handler runs, so
                    // the stream is consistent whatever the handler does.
                    auto bytes = std::move(stream.early.begin()->second);
                    stream.early.erase(stream.early.begin());
                    ++stream.expected;
                    receive(bytes, Channel::Reliable);
                    // The handler may have erased the link, which would leave the reference
                    // dangling, so the map is asked before `open` is read.
                    if (!links.contains(d.link) || !link.open) return;
                }
                // Sent for duplicates as well: a repeat often means the earlier acknowledgement
                // was lost, and without a new one the sender would go on repeating.
                Send(link, !d.toServer, Datagram::Kind::Ack, stream.expected, {});
                break;
            }
        }
    }
}

void TestNetwork::FinishClosing(TestTransport& serverSide) {
    // The ids are collected first, since handlers of the event below may change `links` and must
    // not do so during the walk.
    std::vector<int> done;
    for (auto& [id, l] : links)
        if (l.open && l.closing && l.toClient.unacknowledged.empty()) done.push_back(id);
    for (int id : done) {
        Link& l = links.at(id);
        // Closed before the event is raised, so a handler that asks GetConnectionState already
        // gets Stopped.
        l.open = false;
        if (l.client) l.client->remoteStoppedByServer = true;
        serverSide.remoteConnectionState.Raise(id, RemoteConnectionState::Stopped);
    }
}

// ---- The transport ----

TestTransport::~TestTransport() {
    if (network.server == this) network.server = nullptr;
    // The link holds a raw pointer to this client, so it has to go along with it.
    if (link) network.links.erase(link);
}

void TestTransport::SetServerState(LocalConnectionState state) {
    if (state == serverState) return;
    serverState = state;
    serverConnectionState.Raise(state);
}

void TestTransport::SetClientState(LocalConnectionState state) {
    if (state == clientState) return;
    clientState = state;
    clientConnectionState.Raise(state);
}

bool TestTransport::StartConnection(bool server) {
    if (server) {
        // A network has room for one server; a second transport is refused while the first runs.
        if (serverState != LocalConnectionState::Stopped || network.server) return false;
        SetServerState(LocalConnectionState::Starting);
        network.server = this;
        SetServerState(LocalConnectionState::Started);
        return true;
    }
    if (clientState != LocalConnectionState::Stopped) return false;
    // With its own server running, the client becomes the host client: it gets no link, and the
    // server hears of it at once instead of through a notice.
    if (serverState == LocalConnectionState::Started) {
        hostClient = true;
        SetClientState(LocalConnectionState::Starting);
        SetClientState(LocalConnectionState::Started);
        remoteConnectionState.Raise(HostClientId, RemoteConnectionState::Started);
        return true;
    }
    SetClientState(LocalConnectionState::Starting);
    if (!network.server) {
        // Returns true all the same: the attempt was made, and its failure is told by the state
        // going from Starting to Stopped.
        SetClientState(LocalConnectionState::Stopped);
        return true;
    }
    link = network.nextId++;
    // HostClientId is reserved for the server's own client, so a link never gets it.
    if (link == HostClientId) link = network.nextId++;
    network.links[link] = {link, this};
    // The client counts as started right away; the server learns of it in its next
    // IterateIncoming.
    network.notices.emplace_back(link, true);
    SetClientState(LocalConnectionState::Started);
    return true;
}

void TestTransport::StopHostClient() {
    if (!hostClient) return;
    // Cleared first, so a call made from one of the handlers below returns at once instead of
    // raising the events again.
    hostClient = false;
    hostToServer.clear();
    hostToClient.clear();
    SetClientState(LocalConnectionState::Stopping);
    SetClientState(LocalConnectionState::Stopped);
    remoteConnectionState.Raise(HostClientId, RemoteConnectionState::Stopped);
}

bool TestTransport::StopConnection(bool server) {
    if (server) {
        if (serverState != LocalConnectionState::Started) return false;
        SetServerState(LocalConnectionState::Stopping);
        StopHostClient();
        for (auto& [id, l] : network.links) {
            l.open = false;
            // Remote clients are only flagged here. They raise their own events when they next
            // iterate, and the server raises none for them.
            if (l.client) l.client->remoteStoppedByServer = true;
        }
        network.server = nullptr;
        SetServerState(LocalConnectionState::Stopped);
        return true;
    }
    if (hostClient) {
        StopHostClient();
        return true;
    }
    if (clientState == LocalConnectionState::Stopped) return false;
    SetClientState(LocalConnectionState::Stopping);
    if (link) {
        if (auto it = network.links.find(link); it != network.links.end()) it->second.open = false;
        // The entry stays in the map, closed, until the server has read this notice, raised
        // Stopped and erased it.
        network.notices.emplace_back(link, false);
        link = 0;
    }
    SetClientState(LocalConnectionState::Stopped);
    return true;
}

bool TestTransport::StopConnection(int connectionId, bool immediately) {
    if (connectionId == HostClientId) {
        StopHostClient();
        return true;
    }
    auto it = network.links.find(connectionId);
    if (it == network.links.end() || !it->second.open) return false;
    if (!immediately) {
        // A gentle close: SendToClient refuses new data from now on, and FinishClosing ends the
        // link once the client has acknowledged what was sent before.
        it->second.closing = true;
        return true;
    }
    it->second.open = false;
    if (it->second.client) it->second.client->remoteStoppedByServer = true;
    remoteConnectionState.Raise(connectionId, RemoteConnectionState::Stopped);
    return true;
}

void TestTransport::IterateIncoming(bool server) {
    if (server) {
        if (serverState != LocalConnectionState::Started) return;
        // Notices come before data, so the server hears that a connection started before it
        // receives anything from it. Each is popped before its event, which lets handlers queue
        // more.
        while (!network.notices.empty()) {
            auto [id, opened] = network.notices.front();
            network.notices.pop_front();
            auto it = network.links.find(id);
            if (opened && it != network.links.end() && it->second.open) {
                // The size includes the newcomer: with a maximum of 1 the first link passes, and a
                // second beside it makes 2 and is turned away. The host client is not in `links`
                // and does not count.
                if (static_cast<int>(network.links.size()) > maximumClients) {
                    it->second.open = false;
                    if (it->second.client) it->second.client->remoteStoppedByServer = true;
                    continue;
                }
                remoteConnectionState.Raise(id, RemoteConnectionState::Started);
            } else if (!opened) {
                remoteConnectionState.Raise(id, RemoteConnectionState::Stopped);
                network.links.erase(id);
            }
        }
        // Swapping the queue out lets handlers send or stop the host client during the loop; what
        // they queue waits for the next call.
        auto local = std::exchange(hostToServer, {});
        for (auto& [bytes, channel] : local) serverReceivedData.Raise(bytes, channel, HostClientId);
        network.Deliver(*this, true);
        network.FinishClosing(*this);
        return;
    }
    if (hostClient) {
        auto local = std::exchange(hostToClient, {});
        for (auto& [bytes, channel] : local) clientReceivedData.Raise(bytes, channel);
        return;
    }
    if (clientState != LocalConnectionState::Started) return;
    network.Deliver(*this, false);
    // Handled after delivery, and on the client's own turn, so that its events never fire from
    // inside a server call.
    if (remoteStoppedByServer) {
        remoteStoppedByServer = false;
        // The link is given up before the events, so handlers see a transport that has none.
        const int old = std::exchange(link, 0);
        network.links.erase(old);
        SetClientState(LocalConnectionState::Stopping);
        SetClientState(LocalConnectionState::Stopped);
    }
}

void TestTransport::IterateOutgoing(bool server) {
    if (server) {
        // First sends go out directly from SendToServer and SendToClient; only repeats are made
        // here.
        for (auto& [id, l] : network.links)
            if (l.open) network.Resend(l, false);
        network.FinishClosing(*this);
    } else if (link) {
        if (auto it = network.links.find(link); it != network.links.end() && it->second.open)
            network.Resend(it->second, true);
    }
}

void TestTransport::SendToServer(Channel channel, std::span<const uint8_t> segment) {
    // Too large a segment is a mistake of the caller and throws, whereas sending without an open
    // connection is silently ignored.
    if (segment.size() > static_cast<size_t>(Mtu(channel))) throw std::length_error("segment above the MTU");
    if (hostClient) {
        if (auto* s = network.server)
            s->hostToServer.emplace_back(std::vector<uint8_t>(segment.begin(), segment.end()), channel);
        return;
    }
    auto it = network.links.find(link);
    if (clientState != LocalConnectionState::Started || it == network.links.end() || !it->second.open) return;
    if (channel == Channel::Reliable)
        network.SendReliable(it->second, true, segment);
    else
        network.Send(it->second, true, TestNetwork::Datagram::Kind::Unreliable, 0,
                     std::vector<uint8_t>(segment.begin(), segment.end()));
}

void TestTransport::SendToClient(Channel channel, std::span<const uint8_t> segment, int connectionId) {
    if (segment.size() > static_cast<size_t>(Mtu(channel))) throw std::length_error("segment above the MTU");
    if (serverState != LocalConnectionState::Started) return;
    if (connectionId == HostClientId) {
        hostToClient.emplace_back(std::vector<uint8_t>(segment.begin(), segment.end()), channel);
        return;
    }
    auto it = network.links.find(connectionId);
    // A closing link takes nothing more; new reliable data would keep its unacknowledged list from
    // emptying and put off the close.
    if (it == network.links.end() || !it->second.open || it->second.closing) return;
    if (channel == Channel::Reliable)
        network.SendReliable(it->second, false, segment);
    else
        network.Send(it->second, false, TestNetwork::Datagram::Kind::Unreliable, 0,
                     std::vector<uint8_t>(segment.begin(), segment.end()));
}

RemoteConnectionState TestTransport::GetConnectionState(int connectionId) const {
    if (connectionId == HostClientId)
        return hostClient ? RemoteConnectionState::Started : RemoteConnectionState::Stopped;
    auto it = network.links.find(connectionId);
    return it != network.links.end() && it->second.open ? RemoteConnectionState::Started
                                                        : RemoteConnectionState::Stopped;
}

std::string TestTransport::GetConnectionAddress(int connectionId) const {
    // Connection 7 gives "test:7", a connection that is not started an empty text.
    return GetConnectionState(connectionId) == RemoteConnectionState::Started
               ? "test:" + std::to_string(connectionId)
               : std::string();
}

}  // namespace qz::engine::net::testing
