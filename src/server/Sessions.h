// Logged-in sessions and the request budgets that bound each session and each address. A session is a
// random token that only its client knows; the service keeps its hash, and forgets it when it has not
// been used for the session lifetime or when the service stops.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Store.h"

namespace qz::server {

struct RateLimit {
    double perSecond = 0;
    double burst = 0;
};

// A token bucket on the wall clock.
class RequestBudget {
public:
    bool Take(const RateLimit& limit, std::chrono::system_clock::time_point now);

private:
    double tokens = -1;  // full before the first request
    std::chrono::system_clock::time_point last;
};

struct SessionInfo {
    int64_t player = 0;
    std::string playerId;
};

class Sessions {
public:
    struct Limits {
        std::chrono::seconds lifetime{24 * 3600};
        RateLimit perSession{200, 400};
        RateLimit loginsPerAddress{20, 60};
        size_t maxPerPlayer = 8;
    };

    Sessions(WallClock clock, Limits limits);

    std::string Create(int64_t player, std::string playerId);
    enum class Check { Valid, Unknown, OverBudget };
    Check Find(std::string_view token, SessionInfo& out);
    bool TakeLogin(const std::string& address);

private:
    struct Entry {
        SessionInfo info;
        std::chrono::system_clock::time_point lastUse;
        RequestBudget budget;
    };
    void PurgeExpired(std::chrono::system_clock::time_point now);

    WallClock clock;
    Limits limits;
    std::mutex mutex;
    std::unordered_map<std::string, Entry> sessions;                 // by the token's hash
    std::unordered_map<int64_t, std::vector<std::string>> byPlayer;  // oldest first
    std::unordered_map<std::string, RequestBudget> logins;
    size_t createdSincePurge = 0;
};

}  // namespace qz::server
