// The game's server functions over the backend client: the login with this device's id, the check-in
// of the player's server data, and the meat-point economy (grants, spending, mode unlocks, items). The
// server keeps the balance; every call returns what it reports. Spending calls refuse to run while the
// cached server data is out of step, and the currency calls hold the loading icon for their whole run.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "backend/BackendExceptions.h"
#include "backend/InventoryData.h"
#include "backend/PlayfabManager.h"
#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"

namespace qz {

// The modes unlocked with meat points; the others are always open.
enum class UnlockFlags : int32_t { None = 0, TimeAttack = 1, Combo = 2, GrillMaster = 4, BestFriend = 8 };

inline UnlockFlags operator|(UnlockFlags a, UnlockFlags b) {
    return static_cast<UnlockFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasFlag(UnlockFlags set, UnlockFlags flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}
// "TimeAttack", "Combo", ... for one member; the number's digits otherwise.
std::string UnlockFlagName(UnlockFlags flag);

// One element of a decoded "check_in" answer: an integer, a real number, a text, or anything else as
// its JSON text.
struct CheckInItem {
    enum class Kind { Integer, Real, Text, Other } kind = Kind::Other;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

class PlayfabManagerEx {
public:
    // The player's backend id for this run; empty until the first call needs it.
    static std::string uuid;

    // The saved id when there is one, else this device's own.
    static engine::Task<std::string> GetUUIDAsync(engine::CancellationToken token);
    // The backend id, or the empty string when the login failed.
    static engine::Task<std::string> LoginAsync(PlayfabManager* manager, engine::CancellationToken token);
    static engine::Task<std::vector<CheckInItem>> CheckInAsync(PlayfabManager* manager,
                                                               engine::CancellationToken token);
    // (Balance, BalanceChange).
    static engine::Task<std::pair<int32_t, int32_t>> AddMeatPointAsync(PlayfabManager* manager, int32_t value,
                                                                       engine::CancellationToken token);
    static engine::Task<std::pair<int32_t, int32_t>> SubMeatPointAsync(PlayfabManager* manager, int32_t value,
                                                                       engine::CancellationToken token);
    static engine::Task<int32_t> UnlockModeAsync(PlayfabManager* manager, int32_t price, UnlockFlags flag,
                                                 engine::CancellationToken token);
    // The balance after a buy; 0 for a plain save.
    static engine::Task<int32_t> UpdateInventory(PlayfabManager* manager, InventoryData inventory, bool buy,
                                                 engine::CancellationToken token);
    static engine::Task<> DeletePlayerAsync(PlayfabManager* manager, engine::CancellationToken token);

    // The strict reading of an "add_gem" answer; fails with MeatPointSyncException.
    static std::pair<int32_t, int32_t> ParseMeatPointResponse(const std::optional<std::string>& response);
    // The lenient conversion of spending answers: absent or null is 0, reals round half to even, texts
    // are parsed, booleans are 1 and 0. Fails with std::overflow_error or std::invalid_argument.
    static int32_t ToInt32(const nlohmann::json* value);
    // A "check_in" answer as a list; CloudScriptFailedException when it is not a JSON array.
    static std::vector<CheckInItem> ParseCheckInList(const std::optional<std::string>& result);

    // Forgets the backend id of this run, as a new process would; for tests.
    static void ResetForTests();

private:
    static engine::Task<> EnsureIdAsync(engine::CancellationToken token);
    static engine::Task<> EnsureSyncedAsync(std::string funcName, engine::CancellationToken token);
    static engine::Task<std::optional<std::string>> SpendAsync(std::string funcName, std::string arguments,
                                                               engine::CancellationToken token);
};

}  // namespace qz
