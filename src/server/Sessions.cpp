/*
 * Issues login tokens, checks them on later requests, and charges each session and login address
 * to a token bucket. Create returns the token but files the session under its SHA-256 hash, and
 * Find hashes what it is given to reach the entry. One mutex covers the entries, the key lists per
 * player and the address budgets. A key list may still name a session that Find has dropped, so
 * Create and PurgeExpired prune the lists.
 */
#include "server/Sessions.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "server/Crypto.h"

namespace qz::server {

// Refills by elapsed time, then takes one token. At 200 a second an empty bucket holds 20 after
// 100 ms. A clock that steps back adds nothing.
bool RequestBudget::Take(const RateLimit& limit, std::chrono::system_clock::time_point now) {
    if (tokens < 0) {
        tokens = limit.burst;
    } else {
        double seconds = std::chrono::duration<double>(now - last).count();
        tokens = std::min(limit.burst, tokens + std::max(0.0, seconds) * limit.perSecond);
    }
    last = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
}

Sessions::Sessions(WallClock clock, Limits limits) : clock(std::move(clock)), limits(limits) {}

std::string Sessions::Create(int64_t player, std::string playerId) {
    std::string token = RandomHex(32);
    auto now = clock();
    std::scoped_lock lock(mutex);
    if (++createdSincePurge >= 1024) PurgeExpired(now);

    // A player keeps a few sessions (one per running game); the oldest goes first.
    std::vector<std::string>& keys = byPlayer[player];
    std::erase_if(keys, [&](const std::string& key) { return !sessions.contains(key); });
    if (keys.size() >= limits.maxPerPlayer) {
        sessions.erase(keys.front());
        keys.erase(keys.begin());
    }
    std::string key = Sha256Hex(token);
    keys.push_back(key);
    sessions[key] = {{player, std::move(playerId)}, now, {}};
    return token;
}

Sessions::Check Sessions::Find(std::string_view token, SessionInfo& out) {
    auto now = clock();
    std::string key = Sha256Hex(token);
    std::scoped_lock lock(mutex);
    auto found = sessions.find(key);
    if (found == sessions.end()) return Check::Unknown;
    if (now - found->second.lastUse > limits.lifetime) {
        sessions.erase(found);
        return Check::Unknown;
    }
    // A refused request returns before lastUse is renewed, so it does not prolong the session.
    if (!found->second.budget.Take(limits.perSession, now)) return Check::OverBudget;
    found->second.lastUse = now;
    out = found->second.info;
    return Check::Valid;
}

bool Sessions::TakeLogin(const std::string& address) {
    auto now = clock();
    std::scoped_lock lock(mutex);
    if (logins.size() > 100000) logins.clear();  // a flood of addresses: start every budget afresh
    return logins[address].Take(limits.loginsPerAddress, now);
}

// The caller holds the mutex. Sessions go first, so that the key lists are checked against what is
// left.
void Sessions::PurgeExpired(std::chrono::system_clock::time_point now) {
    createdSincePurge = 0;
    std::erase_if(sessions, [&](const auto& item) { return now - item.second.lastUse > limits.lifetime; });
    for (auto it = byPlayer.begin(); it != byPlayer.end();) {
        std::erase_if(it->second, [&](const std::string& key) { return !sessions.contains(key); });
        it = it->second.empty() ? byPlayer.erase(it) : std::next(it);
    }
}

}  // namespace qz::server
