// The game's client of the backend service: login by device id, display name, leaderboards and server
// functions over HTTPS. Requests run on the main thread and complete as tasks, each within the time
// limit, also when the service is down. The service's certificate is pinned at first contact and
// checked from then on; a changed one is refused with a message that says what to do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace qz::services {

struct BackendError {
    int code = 0;      // the service's error code; 0 when the request did not reach the service
    std::string name;  // "NotAuthenticated", "InvalidParams", ... or "NoConnection", "Timeout",
                       // "CertificateChanged", "BadAnswer", "NotLoggedIn", "Closed"
    std::string message;
};

template <typename T>
struct BackendResult {
    std::optional<T> value;
    BackendError error;  // when there is no value

    explicit operator bool() const { return value.has_value(); }
    static BackendResult Fail(BackendError e) { return {std::nullopt, std::move(e)}; }
};

struct BackendLogin {
    std::string playerId;
};

struct LeaderboardEntry {
    int64_t position = 0;  // from 0
    std::string playerId;
    std::string displayName;
    int32_t value = 0;
};

// What a server function gave back. `result` is the text form of its return value: JSON for objects
// and arrays, a string's own text, digits for a number; none when it returned nothing. A function
// that could not run on its arguments gives `functionError` (name and message) instead.
struct FunctionOutcome {
    std::optional<std::string> result;
    std::optional<BackendError> functionError;
};

// The online side's login over HTTPS. `result` is an online result code (Success, NotFound when the
// device is not registered, InvalidUser when it has no user yet: then `continuanceToken` is set).
struct OnlineLoginAnswer {
    int result = 0;
    std::string userId;
    std::string ticket;  // one-time admission to the UDP side
    std::string continuanceToken;
};

class BackendClient {
public:
    struct Options {
        std::string host = "127.0.0.1";
        uint16_t port = 0;
        // Where pinned certificates are kept, one "host:port pin" a line. Empty: in memory only.
        std::filesystem::path knownServers;
        // The pin to expect (the game's own embedded service); then nothing is stored.
        std::string pin;
        int timeoutMs = 5000;
    };

    explicit BackendClient(Options options);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // A login is held from a successful Login until Logout, or until the service answers that the
    // session is unknown (1074) or may not do what was asked (1089).
    bool IsLoggedIn() const;
    const std::string& PlayerId() const;  // of the last successful login
    void Logout();

    engine::Task<BackendResult<BackendLogin>> Login(std::string deviceId);
    engine::Task<BackendResult<std::string>> UpdateDisplayName(std::string name);
    engine::Task<BackendResult<std::vector<LeaderboardEntry>>> GetLeaderboard(std::string board, int start,
                                                                              int limit);
    engine::Task<BackendResult<std::vector<LeaderboardEntry>>> GetLeaderboardAroundPlayer(std::string board,
                                                                                          int limit);
    // `argumentsJson` is a JSON object's text.
    engine::Task<BackendResult<FunctionOutcome>> RunFunction(std::string name, std::string argumentsJson);

    // An account operation by name ("link-custom-id", "login-email", ...): the answer's JSON text. The
    // sign-in operations need no session.
    engine::Task<BackendResult<std::string>> AccountRequest(std::string operation, std::string bodyJson,
                                                            bool needsSession = true);

    engine::Task<BackendResult<OnlineLoginAnswer>> OnlineLogin(std::string deviceId);
    engine::Task<BackendResult<int>> CreateOnlineDevice(
        std::string deviceId);  // Success or DuplicateNotAllowed
    engine::Task<BackendResult<int>> CreateOnlineUser(std::string continuanceToken);

    const std::string& Host() const;
    uint16_t Port() const;

    // Moves the transfers on. It runs by itself once a frame while requests are in flight; tests and
    // loops without frames may call it too.
    void Poll();
    size_t InFlight() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

}  // namespace qz::services
