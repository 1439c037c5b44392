/*
 * Gives the refusal reasons their log names and defines how the two handshake messages are
 * serialized.
 */
#include "net/ConnectionToken.h"

namespace qz::network {

const char* ToString(ConnectionRejectReason reason) {
    switch (reason) {
        case ConnectionRejectReason::None: return "None";
        case ConnectionRejectReason::VersionMismatch: return "VersionMismatch";
        case ConnectionRejectReason::GameModeMismatch: return "GameModeMismatch";
        case ConnectionRejectReason::PasswordMismatch: return "PasswordMismatch";
        case ConnectionRejectReason::ServerFull: return "ServerFull";
        case ConnectionRejectReason::SessionNotAccepting: return "SessionNotAccepting";
        case ConnectionRejectReason::TickRateMismatch: return "TickRateMismatch";
    }
    // Reached by a number outside the enum, which a cast or a received value can hold.
    return "Unknown";
}

// The order listed here is the order on the wire, so both ends must agree on it.
QZ_NET_RECORD(ConnectionToken, &ConnectionToken::GameMode, &ConnectionToken::Version,
              &ConnectionToken::Password, &ConnectionToken::HostClientProof, &ConnectionToken::TickRate)
QZ_NET_RECORD(ConnectionResultBroadcast, &ConnectionResultBroadcast::Passed,
              &ConnectionResultBroadcast::Reason)

}  // namespace qz::network
