// The pluggable link under the networked objects. A transport moves whole segments of at most Mtu()
// bytes between the server and its clients on two channels: 0 reliable and ordered, 1 unreliable. It
// never splits a segment; the layer above does. A segment handed to a received-data handler is valid
// only inside that handler.
//
// A server's own client (the host's) is the transport's business too: it is served in process, and the
// server sees it as connection HostClientId.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace qz::engine::net {

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

enum class LocalConnectionState { Stopped, Starting, Started, Stopping };
enum class RemoteConnectionState { Stopped, Started };

const char* ToString(LocalConnectionState state);

inline constexpr int HostClientId = 32767;
inline constexpr int DefaultMtu = 1170;

class Transport : public Component {
public:
    // Raised by the transport; the network manager subscribes.
    Event<LocalConnectionState> clientConnectionState;
    Event<LocalConnectionState> serverConnectionState;
    Event<int, RemoteConnectionState> remoteConnectionState;
    Event<std::span<const uint8_t>, Channel> clientReceivedData;
    Event<std::span<const uint8_t>, Channel, int> serverReceivedData;

    // False when the side refuses to start at once; otherwise its state events follow.
    virtual bool StartConnection(bool server) = 0;
    virtual bool StopConnection(bool server) = 0;
    // Ends one client's connection. `immediately` may drop what is still queued for it.
    virtual bool StopConnection(int connectionId, bool immediately) = 0;
    virtual void Shutdown() {
        StopConnection(false);
        StopConnection(true);
    }

    // Hands what has arrived to the received-data events; called once a frame for each running side.
    virtual void IterateIncoming(bool server) = 0;
    // Sends what is queued; called after each network tick.
    virtual void IterateOutgoing(bool server) = 0;

    virtual void SendToServer(Channel channel, std::span<const uint8_t> segment) = 0;
    virtual void SendToClient(Channel channel, std::span<const uint8_t> segment, int connectionId) = 0;

    virtual LocalConnectionState GetConnectionState(bool server) const = 0;
    virtual RemoteConnectionState GetConnectionState(int connectionId) const = 0;
    virtual std::string GetConnectionAddress(int connectionId) const = 0;
    virtual int GetMaximumClients() const = 0;
    virtual void SetMaximumClients(int value) = 0;
    virtual int Mtu(Channel) const { return DefaultMtu; }
};

// Buffers shared by transports and the layer above, so that received packets need no allocation.
class BufferPool {
public:
    static std::vector<uint8_t> Rent(size_t minimumSize);
    static void Return(std::vector<uint8_t> buffer);
};

}  // namespace qz::engine::net
