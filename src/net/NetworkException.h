// The one failure of the online library: what failed, an English message, and, when the failure is the
// online service's answer, that answer. Bad arguments and cancellations are not network failures: they
// raise the standard argument errors and engine::OperationCancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "services/protocol/OnlineProtocol.h"

namespace qz::network {

using services::protocol::OnlineResult;

enum class NetworkErrorCode : int32_t {
    Unknown = 0,  // misuse of the session manager
    EosInitializeFailed = 1,
    AuthCredentialsUnavailable = 2,
    ConnectLoginFailed = 3,
    ConnectUserCreationFailed = 4,
    SteamNotAvailable = 5,  // reserved for a platform account; raised nowhere
    SteamTicketFailed = 6,  // reserved for a platform account; raised nowhere
    LobbyCreateFailed = 7,
    LobbySearchFailed = 8,
    LobbyJoinFailed = 9,
    NoLobbyFound = 10,
    LobbyLeaveFailed = 11,
    NotInLobby = 12,
    LobbyAttributeUpdateFailed = 13,
    LobbyKickFailed = 14,
    SessionStartTimeout = 15,
    SessionStopTimeout = 16,
    SceneOperationTimeout = 17,
};

// The printable name of a service result, or its number when it has none.
std::string ResultName(OnlineResult result);

class NetworkException : public std::runtime_error {
public:
    NetworkException(NetworkErrorCode code, const std::string& message);
    NetworkException(NetworkErrorCode code, const std::string& message, OnlineResult eosResult);

    NetworkErrorCode Code() const { return code; }
    std::optional<int32_t> EosResultCode() const { return resultCode; }
    std::optional<OnlineResult> EosResult() const {
        return resultCode ? std::optional(OnlineResult(*resultCode)) : std::nullopt;
    }

private:
    NetworkErrorCode code;
    std::optional<int32_t> resultCode;
};

// Replaces the first "{0}" of `text` with the result's name.
std::string WithResult(std::string text, OnlineResult result);

}  // namespace qz::network
