// The admission handshake's two messages: what a joining client presents to the host, and the host's
// verdict with the reason of a refusal. Each travels as a broadcast, its fields in declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/replication/Serialization.h"

namespace qz::network {

enum class ConnectionRejectReason : int32_t {
    None = 0,
    VersionMismatch = 1,
    GameModeMismatch = 2,
    PasswordMismatch = 3,
    ServerFull = 4,
    SessionNotAccepting = 5,
    TickRateMismatch = 6,
};

const char* ToString(ConnectionRejectReason reason);

struct ConnectionToken {
    std::optional<std::string> GameMode;
    std::optional<std::string> Version;
    std::optional<std::string> Password;         // none or empty for tables without one
    std::optional<std::string> HostClientProof;  // only in the host's own client's token
    uint16_t TickRate = 0;                       // the sender's tick rate; the session manager fills it in

    bool operator==(const ConnectionToken&) const = default;
};

struct ConnectionResultBroadcast {
    bool Passed = false;
    ConnectionRejectReason Reason = ConnectionRejectReason::None;
};

void NetWrite(engine::net::Writer& w, const ConnectionToken& token);
ConnectionToken NetRead(engine::net::Reader& r, std::type_identity<ConnectionToken>);
void NetWrite(engine::net::Writer& w, const ConnectionResultBroadcast& result);
ConnectionResultBroadcast NetRead(engine::net::Reader& r, std::type_identity<ConnectionResultBroadcast>);

}  // namespace qz::network
