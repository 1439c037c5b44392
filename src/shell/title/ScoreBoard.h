// The title's leaderboard panel: six mode tabs, around-me or top rows, the player's own best for the
// mode, three columns (all time, daily, monthly) with countdowns to their resets, and the worldwide and
// own totals of grilled meat.
#pragma once

#include <string>
#include <vector>

#include "backend/leaderboard/RankingPlate.h"
#include "backend/leaderboard/RankingPlayfab.h"
#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

// Tab and side handlers change the current choice, and ShowAsync turns it into rows on the plates.
class ScoreBoard : public engine::Component {
public:
    using Plates = std::vector<engine::Ref<RankingPlate>>;
    struct UIParam {
        engine::Ref<engine::Label> textHighScoreCap, textHighScore;
        // Plate i shows row i of its board, so the order in each list is the order on screen.
        Plates rankingPlates, rankingPlates_Daily, rankingPlates_Monthly;
        engine::Ref<engine::Object> objRankingRoot, objRankingRoot_Daily, objRankingRoot_Monthly;
        engine::Ref<engine::Label> textConnection;
        engine::Ref<engine::Button> buttonScoreAttack, buttonTimeAttack, buttonCombo, buttonGrillMaster,
            buttonBestFriend, buttonMeatPoint, buttonAround, buttonTop;
        engine::Ref<engine::Label> textResetDailyRemain, textResetMonthlyRemain, textWorldMeat, textMyMeat;
        engine::Ref<engine::Button> buttonReward;
    };
    // Ties a tab's button to the board it opens. The button is a pointer to a member of UIParam,
    // so the shared table holds no reference to one panel.
    struct Tab {
        engine::Ref<engine::Button> UIParam::* button;
        const char* id;
        bool isTime;
    };
    static constexpr int TextIdHighScore = 402, TextIdBestTime = 407, TextIdConnectionFailed = 2101;

    UIParam uiParam;
    RankingPlayfab ranking;
    // Which rows to ask for: those around the player, or the top ones. Read at each download.
    bool isAround = true;
    // Board and score kind of the last pressed tab, kept so that the around and top buttons can
    // show the same mode again.
    std::string currentID = "highscores";
    bool currentTime = false;
    // True while a show runs; tab and side presses are ignored until it ends.
    bool isLoading = false;
    bool isFirst = true;
    // Result of the last show; false before the first one.
    bool isDownloadSuccess = false;

    static const std::vector<Tab>& Tabs();
    engine::Task<> ShowAsync(std::string leaderboardId, bool isTime, bool unused = true);
    engine::Task<> DownloadAsync(std::string leaderboardId, Plates plates, bool isTime,
                                 engine::CancellationToken token);
    static void UpdateRankingPlates(const std::vector<RankingData>& rows, const Plates& plates, bool isTime);
    engine::Task<> SyncMeatTotalsAsync(engine::CancellationToken token);
    void UpdateMeatTexts();
    void ActivateAllModeButton();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnStep() override;

private:
    void ShowConnectionFailed();
    void Start(std::string id, bool isTime);
};

}  // namespace qz
