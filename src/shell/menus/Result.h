// The board that ends a single-player match: it stores the play in the records, shows the score and the
// best, sends the score to the mode's board, shows the three boards around the player (all time, daily,
// monthly), adds the earned meat points on the server, sends the eaten-meat count, and offers Replay and
// Title. Its content is also kept as a plain record with a version, for another presenter to mirror.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/leaderboard/RankingPlate.h"
#include "backend/leaderboard/RankingPlayfab.h"
#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class Result : public engine::Component {
public:
    using Plates = std::vector<engine::Ref<RankingPlate>>;
    struct UIParam {
        engine::Ref<engine::Label> textScoreCap, textHighScoreCap, textScore, textHighScore;
        engine::Ref<engine::Button> buttonReplay, buttonTitle, buttonReward;
        Plates rankingPlates, rankingPlates_Daily, rankingPlates_Monthly;
        engine::Ref<engine::Object> objRankingRoot, objRankingRoot_Daily, objRankingRoot_Mothly;
        engine::Ref<engine::Label> textResetDailyRemain, textResetMonthlyRemain, textConnection;
        engine::Ref<engine::Object> objNewRecord;
        engine::Ref<engine::Label> textWorldMeat, textMyMeat;
    };
    struct BoardData {
        enum class State { Connecting = 0, Ready = 1, Error = 2 };
        std::string LeaderboardId;
        bool IsTime = false;
        int32_t Score = 0;
        int32_t HighScore = 0;
        bool IsNewRecord = false;
        State Phase = State::Connecting;
        std::vector<RankingData> Total, Daily, Monthly;
    };
    using Sync = std::function<engine::Task<std::pair<int32_t, int32_t>>(engine::CancellationToken)>;
    static constexpr int TextIdTime = 406, TextIdBestTime = 407, TextIdConnectionFailed = 2101;

    UIParam uiParam;
    RankingPlayfab ranking;

    const BoardData& Data() const { return data; }
    int32_t DataVersion() const { return dataVersion; }
    void SetPhase(BoardData::State phase);

    void Show(std::string leaderboard_id, int32_t result, std::vector<int32_t> details, bool isTime,
              int32_t meat_point);
    engine::Task<> ShowAsync(std::string leaderboard_id, int32_t result, std::vector<int32_t> details,
                             bool isTime, int32_t meat_point);
    bool IsActive() const { return GetObject().ActiveSelf(); }
    engine::Button* ReplayButton() const { return uiParam.buttonReplay.Get(); }
    engine::Button* TitleButton() const { return uiParam.buttonTitle.Get(); }
    void UpdateMeatTexts();
    static engine::Task<std::optional<int32_t>> TrySyncMeatPointAsync(Sync sync,
                                                                      engine::CancellationToken token);
    engine::Task<> DownloadAsync(std::string leaderboard_id, Plates plates, std::vector<RankingData>* copy,
                                 bool isTime, engine::CancellationToken token);

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    void ReportError();
    BoardData data;
    int32_t dataVersion = 0;
};

}  // namespace qz
