// What the game's backend client and the service agree on over HTTPS: the paths, the JSON field names,
// the error codes and the limits. Every request is a POST with a JSON object as its body; every answer
// is a JSON object. A failed request answers {"error": {"code", "name", "message"}}.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz::services::protocol {

// Paths. All but login need the header "Authorization: Bearer <session>".
inline constexpr std::string_view LoginPath = "/v1/login";                // {"deviceId"}
inline constexpr std::string_view DisplayNamePath = "/v1/display-name";   // {"name"}
inline constexpr std::string_view LeaderboardPath = "/v1/leaderboard";    // {"board", "start", "limit"}
inline constexpr std::string_view AroundPath = "/v1/leaderboard/around";  // {"board", "limit"}
inline constexpr std::string_view FunctionPath = "/v1/function";          // {"name", "args"}
inline constexpr std::string_view HelloPath = "/v1/hello";                // {}: answers the version
// Account operations that no screen uses live under this prefix and answer NotSupported.
inline constexpr std::string_view AccountPrefix = "/v1/account/";

inline constexpr std::string_view SessionScheme = "Bearer ";

// Answers: login {"playerId", "session"}; display name {"displayName"}; boards {"rows": [{"position",
// "playerId", "name", "value"}]}; function {"result": any JSON value, absent when none} or
// {"functionError": {"name", "message"}}; hello {"service", "version"}.

enum class ErrorCode : int32_t {
    InvalidParams = 1000,
    NotAuthenticated = 1074,  // no session, an unknown one or an expired one: log in again
    NotAuthorized = 1089,     // the session may not act for the player named in the request
    UnknownBoard = 1301,
    UnknownFunction = 1302,
    NotSupported = 1303,
    TooManyRequests = 1304,
    RequestTooLarge = 1305,
    NotFound = 1306,
    InternalError = 1399,
};

inline constexpr std::string_view ErrorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidParams: return "InvalidParams";
        case ErrorCode::NotAuthenticated: return "NotAuthenticated";
        case ErrorCode::NotAuthorized: return "NotAuthorized";
        case ErrorCode::UnknownBoard: return "UnknownBoard";
        case ErrorCode::UnknownFunction: return "UnknownFunction";
        case ErrorCode::NotSupported: return "NotSupported";
        case ErrorCode::TooManyRequests: return "TooManyRequests";
        case ErrorCode::RequestTooLarge: return "RequestTooLarge";
        case ErrorCode::NotFound: return "NotFound";
        case ErrorCode::InternalError: return "InternalError";
    }
    return "Unknown";
}

// Limits both sides keep.
inline constexpr std::size_t MaxBodyBytes = 16 * 1024;
inline constexpr std::size_t MinDeviceIdLength = 8;
inline constexpr std::size_t MaxDeviceIdLength = 128;
inline constexpr int MinNameUnits = 3;  // UTF-16 units
inline constexpr int MaxNameUnits = 25;
inline constexpr int MaxBoardRows = 100;
inline constexpr int RequestTimeoutMs = 5000;

// The one text that a server function answers to say it refused (update_ranking answers -1).
inline constexpr std::string_view RefusedResult = "1000";

}  // namespace qz::services::protocol
