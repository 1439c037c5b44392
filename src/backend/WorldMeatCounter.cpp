/*
 * Keeps the account's meat counts and turns them into the lines shown on screen. AddEaten raises
 * the pending and personal counts locally; SyncAsync later logs in if needed, sends the pending
 * pieces through FlushCoreAsync and SendAsync, and lets FetchAsync replace CachedWorldTotal with
 * the server's figure. The isSyncing flag lets one sync run at a time. Batches the server refuses
 * return to the pending count for a later sync. GetSummaryText reuses its text until a total or
 * the language changes.
 */
#include "backend/WorldMeatCounter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "engine/core/NumberFormat.h"

namespace qz {
namespace {

using engine::Log::Warning;

void ThrowIfCancelled(const engine::CancellationToken& token) {
    if (token.IsCancelled()) throw engine::OperationCancelled();
}

// Without an account the English text is used, which agrees with the "en" that GetSummaryText then
// takes as its language.
std::string Text(int id, std::string_view jpn, std::string_view eng, std::string_view chs,
                 std::string_view cht) {
    IPlayerAccount* account = IPlayerAccount::Current();
    return account ? account->GetTextOrFallback(id, jpn, eng, chs, cht) : std::string(eng);
}

}  // namespace

int64_t WorldMeatCounter::CachedWorldTotal = -1;

// Empty until the account reports its startup done; MyTotal turns that into 0, and a flush then
// sends nothing.
std::optional<WorldMeatCounter::Record> WorldMeatCounter::CurrentRecord() {
    IPlayerAccount* account = IPlayerAccount::Current();
    if (!account || !account->IsStartupDone()) return std::nullopt;
    return account->MeatRecord();
}

int64_t WorldMeatCounter::MyTotal() {
    std::optional<Record> record = CurrentRecord();
    return record ? record->meatTotal : 0;
}

void WorldMeatCounter::AddEaten(bool countWorld, bool countMine) {
    IPlayerAccount* account = IPlayerAccount::Current();
    AddEaten(account ? account->MeatRecord() : std::nullopt, countWorld, countMine);
}

void WorldMeatCounter::AddEaten(std::optional<Record> record, bool countWorld, bool countMine) {
    if (!record) return;
    // Both counts stop at the top of their type, since signed overflow would be undefined
    // behaviour. A full pending count drops further worldwide pieces while the personal count
    // still rises.
    if (countWorld && record->worldMeatPending < std::numeric_limits<int32_t>::max())
        ++record->worldMeatPending;
    if (countMine && record->meatTotal < std::numeric_limits<int64_t>::max()) ++record->meatTotal;
}

// Returns the cached total whether or not the sync worked, so the result is -1 when no total was
// ever read. Cancellation reaches the caller as an exception; other standard exceptions end as a
// warning in the log.
engine::Task<int64_t> WorldMeatCounter::SyncAsync(engine::CancellationToken token) {
    if (isSyncing) {
        co_await engine::WaitWhile([] { return isSyncing; }, token);
        co_return CachedWorldTotal;
    }
    // Nothing suspends between the test above and this line, so two coroutines on one thread can't
    // both get past it.
    isSyncing = true;
    std::exception_ptr cancelled;
    try {
        PlayfabManager* manager = PlayfabManager::Instance();
        bool loggedIn = manager && manager->IsLoggedIn();
        if (!loggedIn && manager) loggedIn = !(co_await PlayfabManagerEx::LoginAsync(manager, token)).empty();
        if (loggedIn) {
            std::optional<Record> record = CurrentRecord();
            // The floor applied after the flush needs a total from before it, so one is read first
            // when pieces are waiting and none is known. If this read fails, before stays negative
            // and the floor is skipped.
            if (CachedWorldTotal < 0 && record && record->worldMeatPending >= 1) co_await FetchAsync(token);
            int64_t before = CachedWorldTotal;
            int32_t sent = co_await FlushAsync(token);
            co_await FetchAsync(token);
            // The read may not include the pieces just sent. With before at 5000 and 30 sent, a
            // read of 5000 becomes 5030, while a read of 5100 stays as it is.
            if (sent >= 1 && before >= 0) CachedWorldTotal = std::max(CachedWorldTotal, before + sent);
        }
    } catch (const engine::OperationCancelled&) {
        // Held until the flag is cleared and the save is started; with isSyncing left true, later
        // calls would keep waiting.
        cancelled = std::current_exception();
    } catch (const std::exception& error) {
        Warning("[WorldMeatCounter] sync failed: {}", error.what());
    }
    isSyncing = false;
    // Runs after failures and cancellation too, because the flush may already have taken pieces
    // off the pending count; an older save would bring them back to be sent a second time.
    if (IPlayerAccount* account = IPlayerAccount::Current(); account && account->IsStartupDone())
        account->StartSave();
    if (cancelled) std::rethrow_exception(cancelled);
    co_return CachedWorldTotal;
}

engine::Task<int32_t> WorldMeatCounter::FlushAsync(engine::CancellationToken token) {
    // SendAsync takes no token, so the lambda drops it; FlushCoreAsync checks for cancellation
    // once the answer is in.
    co_return co_await FlushCoreAsync(
        CurrentRecord(), [](int32_t count, engine::CancellationToken) { return SendAsync(count); }, token);
}

engine::Task<int32_t> WorldMeatCounter::FlushCoreAsync(std::optional<Record> record, Send send,
                                                       engine::CancellationToken token) {
    int32_t total = 0;
    if (!record) co_return 0;
    // With 2500 pending the batches are 1000, 1000 and 500. If the second is refused, the loop
    // ends with 1000 returned and 1500 pending, plus anything eaten meanwhile.
    while (record->worldMeatPending >= 1) {
        int32_t count = std::min(record->worldMeatPending, MaxPerCall);
        record->worldMeatPending -= count;
        bool ok = co_await send(count, token);
        ThrowIfCancelled(token);
        if (!ok) {
            // Refused: the batch is pending again, on top of whatever was eaten meanwhile.
            int64_t back = static_cast<int64_t>(record->worldMeatPending) + count;
            // Summed in 64 bits, since pieces eaten during the call may have filled the count up
            // to its maximum.
            record->worldMeatPending = static_cast<int32_t>(std::min<int64_t>(back, INT32_MAX));
            co_return total;
        }
        total += count;
    }
    co_return total;
}

engine::Task<bool> WorldMeatCounter::SendAsync(int32_t count) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager) co_return false;
    services::BackendResult<services::FunctionOutcome> answer =
        co_await manager->RunFunctionDirect("add_world_meat", nlohmann::json{{"count", count}}.dump());
    if (!answer) {
        Warning("[WorldMeatCounter] add_world_meat request failed: count={} error={} message={}", count,
                answer.error.name, answer.error.message);
        co_return false;
    }
    if (answer.value->functionError) {
        Warning("[WorldMeatCounter] add_world_meat failed: count={} error={} message={}", count,
                answer.value->functionError->name, answer.value->functionError->message);
        co_return false;
    }
    // Acceptance is the text "1" exactly. A missing result compares unequal to it and is logged as
    // "null".
    if (answer.value->result == "1") co_return true;
    Warning("[WorldMeatCounter] add_world_meat rejected: count={} result={}", count,
            answer.value->result.value_or("null"));
    co_return false;
}

engine::Task<> WorldMeatCounter::FetchAsync(engine::CancellationToken token) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager) co_return;
    std::optional<PlayfabManager::Leaderboard> board =
        co_await manager->GetLeaderboard(WorldStatistic, true, 0, ShardCount);
    ThrowIfCancelled(token);
    // A failed read keeps the last known total. An empty board instead sums to 0, which counts as
    // known and is shown as a number rather than "---".
    if (!board) co_return;
    int64_t sum = 0;
    for (const services::LeaderboardEntry& entry : *board) sum += entry.value;
    CachedWorldTotal = sum;
}

std::string WorldMeatCounter::FormatCount(int64_t value) {
    return engine::FormatInteger(value, "#,0");
}

std::string WorldMeatCounter::GetWorldText() {
    std::string format = Text(TextIdWorldMeat, "世界で焼かれた肉 {0}枚", "Meat grilled worldwide: {0}",
                              "全世界烤过的肉 {0}片", "全世界烤過的肉 {0}片");
    std::string count = CachedWorldTotal < 0 ? "---" : FormatCount(CachedWorldTotal);
    return engine::FormatText(format, {count});
}

std::string WorldMeatCounter::GetMyText() {
    std::string format = Text(TextIdMyMeat, "あなたが焼いた肉 {0}枚", "Meat you grilled: {0}",
                              "你烤过的肉 {0}片", "你烤過的肉 {0}片");
    return engine::FormatText(format, {FormatCount(MyTotal())});
}

std::string WorldMeatCounter::GetSummaryText() {
    IPlayerAccount* account = IPlayerAccount::Current();
    std::string language = account ? account->LanguageCode() : "en";
    if (summary && summaryWorld == CachedWorldTotal && summaryMine == MyTotal() &&
        summaryLanguage == language)
        return *summary;
    summaryWorld = CachedWorldTotal;
    summaryMine = MyTotal();
    summaryLanguage = language;
    summary = GetWorldText() + "\u3000\uFF0F\u3000" + GetMyText();
    return *summary;
}

void WorldMeatCounter::ResetForTests() {
    CachedWorldTotal = -1;
    isSyncing = false;
    // Clearing the text is enough to force a rebuild, since GetSummaryText tests it before it
    // compares the totals.
    summary.reset();
    summaryWorld = summaryMine = INT64_MIN;
}

}  // namespace qz
