// The service's storage: accounts, display names, leaderboards, balances, inventories and the world
// counter, in one SQLite file. Every operation is one transaction, so an answered write is on disk and a
// failed one changed nothing. Safe to call from any thread; calls run one at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Boards.h"
#include "server/Economy.h"
#include "server/Inventory.h"

namespace qz::server {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct Account {
    int64_t id = 0;        // the row; never leaves the service
    std::string playerId;  // the public id that boards show
    bool created = false;
};

struct BoardRow {
    int64_t position = 0;  // from 0
    std::string playerId;
    std::string name;
    int32_t value = 0;
};

struct PlayerData {
    int32_t balance = 0;
    int32_t flags = 0;
    std::string inventory;  // JSON text
};

struct BalanceChange {
    int32_t balance = 0;
    int32_t change = 0;
};

// How far a device has come with the online side: registered, and given a user.
struct OnlineIdentity {
    enum class State { NoDevice, NoUser, Ready };
    State state = State::NoDevice;
    int64_t player = 0;
    std::string userId;  // the public player id
};

class Store {
public:
    static constexpr int SchemaVersion = 2;

    // Opens or creates the file. Throws std::runtime_error when it cannot be used (unreadable, or
    // written by a newer version of the service).
    Store(const std::filesystem::path& file, WallClock clock, Economy economy);
    ~Store();

    // Finds the account of a device, or makes one. The device id itself is never stored.
    Account Login(std::string_view deviceId);
    bool DeviceMatches(int64_t player, std::string_view deviceId);
    void SetDisplayName(int64_t player, std::string_view name);
    std::string DisplayName(int64_t player);

    std::vector<BoardRow> Top(const BoardInfo& board, int64_t start, int limit);
    // Rows near the player, who is among the first ten; a player without a row stands last with 0.
    std::vector<BoardRow> Around(const BoardInfo& board, int64_t player, int limit);

    // The economy. An empty answer is a refusal, which changes nothing.
    PlayerData CheckIn(int64_t player);
    std::optional<BalanceChange> AddGem(int64_t player, int64_t value);
    std::optional<BalanceChange> SubGem(int64_t player, int64_t value);
    std::optional<int32_t> UnlockMode(int64_t player, int32_t flags);  // flags: the whole new set
    // Saves the inventory. A buy is one purchase, charged in the same transaction: a draw, which raises
    // one count by one, or the opening of one locked display slot. Without a buy no count changes and
    // no slot opens. Answers the balance.
    std::optional<int32_t> UpdateInventory(int64_t player, const Inventory& inventory, bool buy,
                                           std::string& reason);
    void DeletePlayer(int64_t player);
    bool UpdateRanking(int64_t player, std::string_view board, int32_t score);
    void AddWorldMeat(int32_t count);

    // Operator's work on the supporters' boards, by public player id.
    bool SetMember(const BoardInfo& board, std::string_view playerId, int32_t value);
    bool RemoveMember(const BoardInfo& board, std::string_view playerId);

    // The online side's login: no side effects. A device is registered first, then given a user.
    OnlineIdentity OnlineLogin(std::string_view deviceId);
    bool CreateOnlineDevice(std::string_view deviceId);  // false when it was registered already
    void CreateOnlineUser(int64_t player);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace qz::server
