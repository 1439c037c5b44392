/*
 * Moves scores between the game's screens and the backend's boards. LoginAsync picks the player's
 * id and logs in, UploadAsync encodes a time and hands the score to a server function, and
 * DownloadAsync reads a board that AddResult decodes into rows. Uploads and downloads share
 * rankingDatas and empty it before they call the backend. A missing PlayfabManager counts as a
 * failure in all three.
 */
#include "backend/leaderboard/RankingPlayfab.h"

#include <nlohmann/json.hpp>

#include "backend/IPlayerAccount.h"
#include "backend/PlayfabManager.h"

namespace qz {

using namespace engine;

Task<std::string> RankingPlayfab::LoginAsync(CancellationToken token) {
    IPlayerAccount* account = IPlayerAccount::Current();
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!account || !manager) co_return std::string();
    std::string saved = account->SavedLoginId();
    std::string id = saved.empty() ? account->DeviceUniqueIdentifier() : saved;
    if (manager->IsLoggedIn()) co_return id;
    // Whatever another screen installed is replaced: this screen shows its own failures.
    manager->SetCallBacks([] {}, [](std::function<void()>) {}, [] {});
    token.ThrowIfCancelled();
    std::optional<services::BackendLogin> login = co_await manager->Login(id);
    token.ThrowIfCancelled();
    if (!login) co_return std::string();
    // The instance is looked up again because it may have changed or gone while the login was
    // awaited.
    if (PlayfabManager* still = PlayfabManager::Instance())
        co_await still->UpdateDisplayName(account->GetNickName());
    // Reached only after a successful login, so a device id that failed to log in is never saved.
    if (saved.empty()) {
        account->StoreLoginId(id);
        account->StartSave();
    }
    co_return id;
}

void RankingPlayfab::AddResult(std::vector<RankingData>& rows,
                               const std::vector<services::LeaderboardEntry>& board, bool isTime,
                               const std::string& myPlayfabId) {
    for (const services::LeaderboardEntry& entry : board) {
        // A stored 0 decodes to -1, which RankingPlate::FormatScore shows as dashes.
        int32_t score = isTime ? DecodeTime(entry.value) : entry.value;
        // Positions count from 0 and ranks from 1.
        rows.emplace_back(static_cast<int32_t>(entry.position + 1), entry.displayName, score,
                          entry.playerId == myPlayfabId);
    }
}

// On failure onError runs and the returned list is empty, not null. onError must hold a function,
// as calling an empty std::function throws. The pointer leads into this object, so it is valid
// only as long as the object lives.
Task<std::vector<RankingData>*> RankingPlayfab::DownloadAsync(std::string leaderboardId, bool isTime,
                                                              bool isAround, std::function<void()> onError,
                                                              CancellationToken) {
    std::string statistic = GetLeaderBoardID(leaderboardId);
    rankingDatas.clear();
    PlayfabManager* manager = PlayfabManager::Instance();
    std::optional<PlayfabManager::Leaderboard> board;
    if (manager) {
        if (isAround)
            board = co_await manager->GetLeaderboardAroundPlayer(statistic, AroundLimit);
        else
            board = co_await manager->GetLeaderboard(statistic, true, 0, TopLimit);
    }
    if (!board) {
        onError();
        co_return &rankingDatas;
    }
    PlayfabManager* now = PlayfabManager::Instance();
    AddResult(rankingDatas, *board, isTime, now ? now->MyPlayfabId() : std::string());
    co_return &rankingDatas;
}

std::string RankingPlayfab::UploadArguments(const std::string& statistic, int32_t score,
                                            const std::vector<int32_t>& details) {
    // The keys in this order: the service reads them by name, people read them in logs.
    nlohmann::ordered_json arguments;
    // ordered_json keeps insertion order; a plain nlohmann::json would sort the keys and put
    // "details" first.
    arguments["type"] = statistic;
    arguments["score"] = score;
    arguments["details"] = details;
    return arguments.dump();
}

Task<> RankingPlayfab::UploadAsync(std::string uuid, std::string leaderboardId, int32_t score,
                                   std::vector<int32_t> details, bool isTime, std::function<void()> onError,
                                   CancellationToken) {
    std::string statistic = GetLeaderBoardID(leaderboardId);
    // Flipping the lower 31 bits turns 50000 ms into 2147433647 and 60000 ms into 2147423647, so
    // the faster time is the higher score.
    if (isTime) score = EncodeTime(score);
    rankingDatas.clear();
    std::optional<std::string> result;
    if (PlayfabManager* manager = PlayfabManager::Instance())
        result = co_await manager->CloudScriptAsync(uuid, "update_ranking",
                                                    UploadArguments(statistic, score, details));
    // No manager, no answer and the answer "-1" all end in the same single call of onError.
    if (!result || *result == "-1") onError();
}

}  // namespace qz
