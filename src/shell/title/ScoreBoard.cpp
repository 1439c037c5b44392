/*
 * Fills the leaderboard panel. A press on a mode tab or on the around/top pair stores the choice
 * and starts a show, which hides the columns, logs in, downloads the three boards one after
 * another and reveals them together. isLoading blocks further presses meanwhile, and
 * isDownloadSuccess gathers the outcome of all three downloads. The meat totals are synced last.
 */
#include "shell/title/ScoreBoard.h"

#include "backend/WorldMeatCounter.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/ScreenText.h"
#include "shell/text/TextUtils.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

namespace {

void Decide() {
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
}

// Grows a column from nothing to full size in a quarter of a second; the show hides columns by
// scale, not by deactivating them.
void Reveal(Object* root) {
    if (!root) return;
    root->GetTransform().SetLocalScale(Vec3(0.0f));
    Tween::Scale(root->GetTransform(), Vec3(1.0f), 0.25f, Ease::OutQuad);
}

}  // namespace

// Pointers to members let one handler serve each tab: it finds its button in uiParam through the
// entry. Time attack is the one mode whose scores are times.
const std::vector<ScoreBoard::Tab>& ScoreBoard::Tabs() {
    static const std::vector<Tab> tabs = {
        {&UIParam::buttonScoreAttack, "highscores", false},
        {&UIParam::buttonTimeAttack, "timeattack", true},
        {&UIParam::buttonCombo, "combo", false},
        {&UIParam::buttonGrillMaster, "grillmaster", false},
        {&UIParam::buttonBestFriend, "bestfriend", false},
        {&UIParam::buttonMeatPoint, "meatpoint", false},
    };
    return tabs;
}

void ScoreBoard::OnCreated() {
    isFirst = true;
    if (Button* reward = uiParam.buttonReward.Get()) GameUtils::SetupResultRewardButton(*reward);
    for (const Tab& tab : Tabs()) {
        Button* button = (uiParam.*tab.button).Get();
        if (!button) continue;
        button->onClick.AddListener([this, tab] {
            if (isLoading) return;
            Decide();
            ActivateAllModeButton();
            // The chosen tab is made unpressable after all were enabled, which marks it as the
            // current one; the reverse order would enable it again.
            if (Button* clicked = (uiParam.*tab.button).Get()) clicked->SetInteractable(false);
            currentID = tab.id;
            currentTime = tab.isTime;
            Start(currentID, currentTime);
        });
    }
    // Builds the handler for either button. With around = true, Top becomes pressable and Around
    // does not; with false, the other way round.
    auto side = [this](bool around) {
        return [this, around] {
            if (isLoading) return;
            Decide();
            if (Button* top = uiParam.buttonTop.Get()) top->SetInteractable(around);
            if (Button* me = uiParam.buttonAround.Get()) me->SetInteractable(!around);
            isAround = around;
            Start(currentID, currentTime);
        };
    };
    if (Button* around = uiParam.buttonAround.Get()) around->onClick.AddListener(side(true));
    if (Button* top = uiParam.buttonTop.Get()) top->onClick.AddListener(side(false));
}

void ScoreBoard::Start(std::string id, bool isTime) {
    (void)ShowAsync(std::move(id), isTime, isAround);
}

void ScoreBoard::OnEnabled() {
    UpdateMeatTexts();
    if (Button* reward = uiParam.buttonReward.Get()) GameUtils::RefreshResultRewardButton(*reward);
    // Rankings load on the first opening. Later openings keep the rows and refresh the meat totals
    // alone, and just when no show is running and the last one succeeded.
    if (isFirst) {
        isFirst = false;
        Start(currentID, currentTime);
    } else if (!isLoading && isDownloadSuccess) {
        (void)SyncMeatTotalsAsync(DestroyToken());
    }
}

void ScoreBoard::OnStep() {
    GameUtils::CalcReaminTimes(uiParam.textResetDailyRemain.Get(), uiParam.textResetMonthlyRemain.Get());
}

void ScoreBoard::ShowConnectionFailed() {
    // Shown on every failure, also after an earlier show succeeded and hid it.
    SetTextId(uiParam.textConnection.Get(), TextIdConnectionFailed);
    if (Label* text = uiParam.textConnection.Get()) text->GetObject().SetActive(true);
    isDownloadSuccess = false;
}

// The last argument is ignored: DownloadAsync reads the member isAround, so set that before
// starting a show.
Task<> ScoreBoard::ShowAsync(std::string leaderboardId, bool isTime, bool) {
    isLoading = true;
    CancellationToken token = DestroyToken();
    // -1 stands for no record and shows as "---". Times are kept in milliseconds: 83450 is passed
    // on as 83.45 seconds.
    int32_t best = -1;
    if (SystemManager* system = SystemManager::Current();
        system && system->SaveData && system->SaveData->record)
        best = system->SaveData->record->GetHighScore(leaderboardId);
    if (Label* cap = uiParam.textHighScoreCap.Get())
        cap->SetText(TextUtils::GetText(isTime ? TextIdBestTime : TextIdHighScore));
    if (Label* value = uiParam.textHighScore.Get())
        value->SetText(best == -1 ? "---"
                       : isTime   ? GameUtils::TimeToString(static_cast<float>(best) / 1000.0f)
                                  : std::to_string(best));
    for (Object* root : {uiParam.objRankingRoot.Get(), uiParam.objRankingRoot_Daily.Get(),
                         uiParam.objRankingRoot_Monthly.Get()})
        if (root) root->GetTransform().SetLocalScale(Vec3(0.0f));
    GetObject().SetActive(true);
    // Assumed true until a failure clears it, so one failed download out of three is enough to
    // keep all the columns hidden.
    isDownloadSuccess = true;
    std::string uuid = co_await ranking.LoginAsync(token);
    if (uuid.empty()) {
        ShowConnectionFailed();
    } else {
        token.ThrowIfCancelled();
        co_await DownloadAsync(leaderboardId, uiParam.rankingPlates, isTime, token);
        token.ThrowIfCancelled();
        // The suffix picks the period's board: for "combo", "combo_w" fills the daily plates and
        // "combo_m" the monthly ones.
        co_await DownloadAsync(leaderboardId + "_w", uiParam.rankingPlates_Daily, isTime, token);
        token.ThrowIfCancelled();
        co_await DownloadAsync(leaderboardId + "_m", uiParam.rankingPlates_Monthly, isTime, token);
        token.ThrowIfCancelled();
        Log::Info("Ranking Download Finish");
        if (isDownloadSuccess) {
            if (Label* text = uiParam.textConnection.Get()) text->GetObject().SetActive(false);
            Reveal(uiParam.objRankingRoot.Get());
            Reveal(uiParam.objRankingRoot_Daily.Get());
            Reveal(uiParam.objRankingRoot_Monthly.Get());
        }
        co_await SyncMeatTotalsAsync(token);
    }
    // Reached after a failed login or download too, so the player can press a tab to try again.
    isLoading = false;
}

// The id and the plates are taken by value, so the suspended task holds its own copies. After a
// failure, rows that still arrive are not written to the plates.
Task<> ScoreBoard::DownloadAsync(std::string leaderboardId, Plates plates, bool isTime,
                                 CancellationToken token) {
    std::vector<RankingData>* rows = co_await ranking.DownloadAsync(
        leaderboardId, isTime, isAround, [this] { ShowConnectionFailed(); }, token);
    if (isDownloadSuccess && rows) UpdateRankingPlates(*rows, plates, isTime);
}

void ScoreBoard::UpdateRankingPlates(const std::vector<RankingData>& rows, const Plates& plates,
                                     bool isTime) {
    // Goes by plates, not rows: with 10 plates and 7 rows the last 3 are cleared of older entries,
    // and rows beyond the plates are dropped.
    for (size_t i = 0; i < plates.size(); ++i) {
        RankingPlate* plate = plates[i].Get();
        if (!plate) continue;
        if (i < rows.size())
            plate->UpdateUI(rows[i].rank, rows[i].name, rows[i].score, rows[i].isMine, isTime);
        else
            plate->ClearUI();
    }
}

Task<> ScoreBoard::SyncMeatTotalsAsync(CancellationToken token) {
    // The labels are written after the sync has finished, so they show its result; OnEnabled
    // writes the totals known before it.
    co_await WorldMeatCounter::SyncAsync(token);
    UpdateMeatTexts();
}

void ScoreBoard::UpdateMeatTexts() {
    if (Label* world = uiParam.textWorldMeat.Get()) world->SetText(WorldMeatCounter::GetWorldText());
    if (Label* mine = uiParam.textMyMeat.Get()) mine->SetText(WorldMeatCounter::GetMyText());
}

void ScoreBoard::ActivateAllModeButton() {
    for (const Tab& tab : Tabs())
        if (Button* button = (uiParam.*tab.button).Get()) button->SetInteractable(true);
}

}  // namespace qz
