// The one-time tickets that admit a logged-in device to the UDP side, and the continuance tokens of
// the online login (a registered device that has no user yet). Issued over HTTPS, redeemed once.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qz::server {

class OnlineTickets {
public:
    using SteadyClock = std::chrono::steady_clock;

    std::string IssueTicket(std::string userId);
    std::optional<std::string> RedeemTicket(std::string_view ticket);  // the user id

    std::string IssueContinuance(int64_t player);
    std::optional<int64_t> RedeemContinuance(std::string_view token);

private:
    template <typename T>
    struct Entry {
        T value;
        SteadyClock::time_point expires;
    };
    void Purge(SteadyClock::time_point now);

    std::mutex mutex;
    std::unordered_map<std::string, Entry<std::string>> tickets;  // by the ticket's hash
    std::unordered_map<std::string, Entry<int64_t>> continuances;
};

}  // namespace qz::server
