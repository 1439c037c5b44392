// Counts eaten meat twice: the player's own lifetime count in the save data, and the count of all
// players, which the server keeps. Each piece is counted locally at once; the worldwide share waits in
// the save data until a sync sends it in batches, and the worldwide total is read back as the sum of the
// top entries of its leaderboard.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "backend/IPlayerAccount.h"
#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"

namespace qz {

class WorldMeatCounter {
public:
    static constexpr const char* WorldStatistic = "world_meat";
    static constexpr int ShardCount = 8;
    static constexpr int32_t MaxPerCall = 1000;
    static constexpr int TextIdWorldMeat = 2111;
    static constexpr int TextIdMyMeat = 2112;

    using Record = IPlayerAccount::MeatCounts;
    using Send = std::function<engine::Task<bool>(int32_t count, engine::CancellationToken token)>;

    // The last known worldwide total; negative while unknown.
    static int64_t CachedWorldTotal;

    static void AddEaten(bool countWorld, bool countMine);
    static void AddEaten(std::optional<Record> record, bool countWorld, bool countMine);

    // Sends what is pending, reads the total back and returns it. One sync at a time: a second caller
    // waits for the running one and returns its total.
    static engine::Task<int64_t> SyncAsync(engine::CancellationToken token);
    // The pieces the server accepted.
    static engine::Task<int32_t> FlushAsync(engine::CancellationToken token);
    // Each batch leaves the pending count before it is sent and comes back only when the server refused
    // it, so that a batch interrupted after the server took it is never sent twice.
    static engine::Task<int32_t> FlushCoreAsync(std::optional<Record> record, Send send,
                                                engine::CancellationToken token);
    static engine::Task<bool> SendAsync(int32_t count);
    static engine::Task<> FetchAsync(engine::CancellationToken token);

    static std::string FormatCount(int64_t value);
    static std::string GetWorldText();
    static std::string GetMyText();
    // Both lines, rebuilt when a total or the language changes.
    static std::string GetSummaryText();

    static int64_t MyTotal();
    static std::optional<Record> CurrentRecord();

    static void ResetForTests();

private:
    static inline bool isSyncing = false;
    static inline int64_t summaryWorld = INT64_MIN;
    static inline int64_t summaryMine = INT64_MIN;
    static inline std::string summaryLanguage;
    static inline std::optional<std::string> summary;
};

}  // namespace qz
