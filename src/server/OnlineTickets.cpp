/*
 * Hands out random tokens and takes them back once, keeping just each token's SHA-256 hash with
 * its value and expiry. Both kinds share one mutex and the same redeeming step, but have separate
 * maps, so a ticket cannot be redeemed as a continuance.
 */
#include "server/OnlineTickets.h"

#include "server/Crypto.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::server {

namespace {

constexpr auto TicketLifetime = std::chrono::milliseconds(services::protocol::TicketLifetimeMs);
constexpr auto ContinuanceLifetime = std::chrono::minutes(10);

template <typename Map>
auto Take(Map& map, std::string_view token, OnlineTickets::SteadyClock::time_point now)
    -> std::optional<decltype(map.begin()->second.value)> {
    // The entry is erased before its expiry is checked, so a late attempt uses up the token too. A
    // token redeemed exactly at its expiry still counts.
    auto found = map.find(Sha256Hex(token));
    if (found == map.end()) return std::nullopt;
    auto entry = std::move(found->second);
    map.erase(found);
    if (entry.expires < now) return std::nullopt;
    return entry.value;
}

}  // namespace

// Call with the mutex held. Below 4096 entries in both maps together nothing is scanned; expired
// ones may linger, but Take refuses them.
void OnlineTickets::Purge(SteadyClock::time_point now) {
    if (tickets.size() + continuances.size() < 4096) return;
    std::erase_if(tickets, [&](const auto& item) { return item.second.expires < now; });
    std::erase_if(continuances, [&](const auto& item) { return item.second.expires < now; });
}

std::string OnlineTickets::IssueTicket(std::string userId) {
    std::string ticket = RandomHex(32);
    auto now = SteadyClock::now();
    std::scoped_lock lock(mutex);
    Purge(now);
    tickets[Sha256Hex(ticket)] = {std::move(userId), now + TicketLifetime};
    return ticket;
}

std::optional<std::string> OnlineTickets::RedeemTicket(std::string_view ticket) {
    std::scoped_lock lock(mutex);
    return Take(tickets, ticket, SteadyClock::now());
}

std::string OnlineTickets::IssueContinuance(int64_t player) {
    std::string token = RandomHex(32);
    auto now = SteadyClock::now();
    std::scoped_lock lock(mutex);
    Purge(now);
    continuances[Sha256Hex(token)] = {player, now + ContinuanceLifetime};
    return token;
}

std::optional<int64_t> OnlineTickets::RedeemContinuance(std::string_view token) {
    std::scoped_lock lock(mutex);
    return Take(continuances, token, SteadyClock::now());
}

}  // namespace qz::server
