// The framing under the networked objects, shared by the managers: what each message is, and how messages
// are made. Internal to this folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net::protocol {

// What the first byte of each message says it is.
enum class Msg : uint8_t {
    Welcome = 1,    // server to client: your connection id
    Authenticated,  // server to client: you are admitted
    Broadcast,      // either way: key (4 bytes), payload
    SceneState,     // server to client: the global scene (name, sequence; 0 for none)
    SceneLoaded,    // client to server: that scene is loaded and started
    Spawn,
    Despawn,
    Update,       // server to client: changes of one object
    OwnerUpdate,  // owner to server: the values an owner sends
    Call,
};

enum class SegmentKind : uint8_t { Messages = 1, Fragment = 2 };

constexpr double SettleDelay = 0.2;  // seconds of quiet before an unreliable value is confirmed reliably
constexpr size_t SegmentOverhead = 1 + 5 + 5;

inline std::vector<uint8_t> Message(Msg type, const std::function<void(Writer&)>& body,
                                    NetworkManager* context) {
    Writer w(context);
    w.WriteByte(static_cast<uint8_t>(type));
    if (body) body(w);
    return w.Take();
}

inline bool Due(const SyncMember& m, double now) {
    return now - m.lastSendTime >= m.Settings().sendInterval - 1e-9;
}
inline bool SettleDue(const SyncMember& m, double now) {
    return m.needsSettle && !m.dirty &&
           now - m.lastSendTime >= std::max(SettleDelay, 2.0 * m.Settings().sendInterval);
}

}  // namespace qz::engine::net::protocol
