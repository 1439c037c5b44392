// The game's access to the worldwide leaderboards: logs the player in with the device's identity, sends a
// finished match's score through the server function "update_ranking", and reads one board from the top
// or around the player. Every screen that shows boards keeps one of these for its lifetime.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "foundation/platform/RankingData.h"
#include "services/BackendClient.h"

namespace qz {

// What a screen that submits scores needs.
class IRanking {
public:
    virtual ~IRanking() = default;
    virtual engine::Task<> UploadAsync(std::string uuid, std::string leaderboardId, int32_t score,
                                       std::vector<int32_t> details, bool isTime,
                                       std::function<void()> onError, engine::CancellationToken token) = 0;
};

class RankingPlayfab final : public IRanking {
public:
    static constexpr int AroundLimit = 11;
    static constexpr int TopLimit = 100;
    static constexpr int32_t TimeKey = 0x7fffffff;

    // "m_" + the board's short id.
    static std::string GetLeaderBoardID(const std::string& id) { return "m_" + id; }
    // A time in milliseconds as stored (a shorter time is a larger value), and back; a stored 0 is no time.
    static int32_t EncodeTime(int32_t milliseconds) { return milliseconds ^ TimeKey; }
    static int32_t DecodeTime(int32_t stored) { return stored == 0 ? -1 : stored ^ TimeKey; }

    // The player's backend id, or the empty text when the login failed.
    engine::Task<std::string> LoginAsync(engine::CancellationToken token);
    // One board; the list is this instance's own and is emptied by its next download or upload.
    engine::Task<std::vector<RankingData>*> DownloadAsync(std::string leaderboardId, bool isTime,
                                                          bool isAround, std::function<void()> onError,
                                                          engine::CancellationToken token);
    engine::Task<> UploadAsync(std::string uuid, std::string leaderboardId, int32_t score,
                               std::vector<int32_t> details, bool isTime, std::function<void()> onError,
                               engine::CancellationToken token) override;

    // The rows of one board's answer as the screens show them.
    static void AddResult(std::vector<RankingData>& rows,
                          const std::vector<services::LeaderboardEntry>& board, bool isTime,
                          const std::string& myPlayfabId);
    // The argument object of "update_ranking".
    static std::string UploadArguments(const std::string& statistic, int32_t score,
                                       const std::vector<int32_t>& details);

    std::vector<RankingData> rankingDatas;
};

}  // namespace qz
