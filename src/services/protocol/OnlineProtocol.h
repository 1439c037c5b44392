// What the online client and the service agree on for lobbies and sockets. A device logs in over
// HTTPS and gets a one-time ticket; it then connects over UDP to the same port number and presents the
// ticket. From then on every message is one UDP packet of the reliable-ordered kind on channel 0 (or
// unreliable on channel 1 for socket data):
//   'J' followed by a JSON object with "t", the message type, and for requests "id", echoed in the reply;
//   'D' followed by: channel (1 byte), socket name length (1), socket name, user id length (1), user id,
//       payload. From a client the user id is the receiver; from the service it is the true sender.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qz::services::protocol {

// HTTPS requests of the online login; each answers {"result": OnlineResult, ...}.
inline constexpr std::string_view OnlineLoginPath = "/v1/online/login";    // {"deviceId"}
inline constexpr std::string_view OnlineDevicePath = "/v1/online/device";  // {"deviceId"}
inline constexpr std::string_view OnlineUserPath = "/v1/online/user";      // {"continuanceToken"}

enum class OnlineResult : int32_t {
    Success = 0,
    NoConnection = 1,
    InvalidParameters = 2,
    InvalidUser = 3,
    InvalidState = 5,
    TimedOut = 6,
    NotFound = 18,
    DuplicateNotAllowed = 24,
    LobbyLobbyAlreadyExists = 9002,
    LobbyTooManyPlayers = 9004,
};

inline constexpr std::string_view OnlineResultName(OnlineResult result) {
    switch (result) {
        case OnlineResult::Success: return "Success";
        case OnlineResult::NoConnection: return "NoConnection";
        case OnlineResult::InvalidParameters: return "InvalidParameters";
        case OnlineResult::InvalidUser: return "InvalidUser";
        case OnlineResult::InvalidState: return "InvalidState";
        case OnlineResult::TimedOut: return "TimedOut";
        case OnlineResult::NotFound: return "NotFound";
        case OnlineResult::DuplicateNotAllowed: return "DuplicateNotAllowed";
        case OnlineResult::LobbyLobbyAlreadyExists: return "LobbyLobbyAlreadyExists";
        case OnlineResult::LobbyTooManyPlayers: return "LobbyTooManyPlayers";
    }
    return "Unknown";
}

enum class MemberStatus : int32_t {
    Joined = 0,
    Left = 1,
    Disconnected = 2,
    Kicked = 3,
    Promoted = 4,
    Closed = 5
};

inline constexpr char ControlKind = 'J';
inline constexpr char DataKind = 'D';
inline constexpr uint8_t ReliableChannel = 0;
inline constexpr uint8_t UnreliableChannel = 1;
inline constexpr size_t ChannelCount = 2;

// Limits the service keeps.
inline constexpr size_t MaxPayloadBytes = 1170;
inline constexpr size_t MaxControlBytes = 16 * 1024;
inline constexpr size_t MaxSocketNameBytes = 32;
inline constexpr size_t MaxAttributes = 32;
inline constexpr size_t MaxAttributeKeyBytes = 64;
inline constexpr size_t MaxAttributeValueBytes = 1024;
inline constexpr size_t MaxBucketBytes = 64;
inline constexpr int MaxLobbyMembers = 16;
inline constexpr int MaxSearchResults = 20;
inline constexpr int MaxLobbiesPerUser = 4;
inline constexpr int HelloTimeoutMs = 5000;  // a connection that presents no ticket by then is dropped
inline constexpr int PeerTimeoutMs = 10000;  // a peer silent this long is gone, and its lobbies close
inline constexpr int TicketLifetimeMs = 60000;

// The attribute that holds a lobby's hashed password: matched by searches, never shown.
inline constexpr std::string_view PasswordAttribute = "PASSWORD";

}  // namespace qz::services::protocol
