/*
 * Fills the end board in one long coroutine, ShowAsync, which does its local work before any
 * network call. The play is stored and the score shown first; login, upload and downloads then
 * follow one after another, and the three board roots grow into view at the end. Along the way the
 * same content goes into data, and dataVersion rises after a batch of changes, so a reader can
 * compare versions instead of contents. A failed login ends the sequence early, with the score
 * still on screen.
 */
#include "shell/menus/Result.h"

#include "backend/WorldMeatCounter.h"
#include "engine/core/Log.h"
#include "engine/replication/NetworkBehaviour.h"
#include "engine/tween/Tween.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/IMatch.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/ScreenText.h"
#include "shell/text/TextUtils.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

// The match is looked up when the ad's callback runs, not when the button is pressed, so if there
// is no current match by then, nothing is called.
void Result::OnCreated() {
    if (Button* replay = uiParam.buttonReplay.Get())
        replay->onClick.AddListener([] {
            platform::PlatformServices::Ads().ShowInterstitial("result", [] {
                if (IMatch* match = IMatch::Current()) match->Replay();
            });
        });
    if (Button* title = uiParam.buttonTitle.Get())
        title->onClick.AddListener([] {
            platform::PlatformServices::Ads().ShowInterstitial("result", [] {
                if (IMatch* match = IMatch::Current()) match->ExitToTitle();
            });
        });
    if (Button* reward = uiParam.buttonReward.Get()) GameUtils::SetupResultRewardButton(*reward);
}

void Result::OnStep() {
    GameUtils::CalcReaminTimes(uiParam.textResetDailyRemain.Get(), uiParam.textResetMonthlyRemain.Get());
}

void Result::SetPhase(BoardData::State phase) {
    data.Phase = phase;
    ++dataVersion;
}

void Result::ReportError() {
    SetTextId(uiParam.textConnection.Get(), TextIdConnectionFailed);
    SetPhase(BoardData::State::Error);
}

void Result::UpdateMeatTexts() {
    if (Label* world = uiParam.textWorldMeat.Get()) world->SetText(WorldMeatCounter::GetWorldText());
    if (Label* mine = uiParam.textMyMeat.Get()) mine->SetText(WorldMeatCounter::GetMyText());
}

void Result::Show(std::string leaderboard_id, int32_t result, std::vector<int32_t> details, bool isTime,
                  int32_t meat_point) {
    (void)ShowAsync(std::move(leaderboard_id), result, std::move(details), isTime, meat_point);
}

// Gives the first number of the pair, or nothing when the sync throws a standard exception.
// Cancellation is passed on, so a caller that is being torn down does not carry on as if after a
// mere failure.
Task<std::optional<int32_t>> Result::TrySyncMeatPointAsync(Sync sync, CancellationToken token) {
    try {
        std::pair<int32_t, int32_t> result = co_await sync(token);
        co_return result.first;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        // The log gets the part after the last "::": in "a::b::C" that separator is at 4, so the
        // text from 6 on, "C", remains.
        std::string name = net::ReadableTypeName(typeid(error));
        size_t colon = name.rfind("::");
        Log::Warning("[Result] ミートポイントの同期に失敗したため、所持数を更新せずに結果表示を続ける: {}",
                     colon == std::string::npos ? name : name.substr(colon + 2));
    }
    co_return std::nullopt;
}

// Rows go to the plates by position and are also appended to copy, which the caller has to empty
// beforehand. With seven rows and five plates, five are drawn and all seven copied. A null result
// adds nothing, yet the version still rises.
Task<> Result::DownloadAsync(std::string leaderboard_id, Plates plates, std::vector<RankingData>* copy,
                             bool isTime, CancellationToken token) {
    std::vector<RankingData>* rows =
        co_await ranking.DownloadAsync(leaderboard_id, isTime, true, [this] { ReportError(); }, token);
    if (rows)
        for (size_t i = 0; i < rows->size(); ++i) {
            const RankingData& row = (*rows)[i];
            if (i < plates.size())
                if (RankingPlate* plate = plates[i].Get())
                    plate->UpdateUI(row.rank, row.name, row.score, row.isMine, isTime);
            copy->push_back(row);
        }
    ++dataVersion;
}

Task<> Result::ShowAsync(std::string leaderboard_id, int32_t result, std::vector<int32_t> details,
                         bool isTime, int32_t meat_point) {
    CancellationToken token = DestroyToken();
    SystemManager* system = SystemManager::Current();
    // Without a system or its save data the board is not even made active.
    if (!system || !system->SaveData) co_return;
    save::RecordSaveData& record = *system->SaveData->record;
    record.AddStartCount();
    bool isNew = record.UpdateHighScore(leaderboard_id, result, isTime);
    if (Object* mark = uiParam.objNewRecord.Get()) mark->SetActive(isNew);
    (void)system->SaveAsync();
    // Read after the update, so that a play which has just become the best is also what the best
    // label shows.
    int32_t highScore = record.GetHighScore(leaderboard_id);

    data.LeaderboardId = leaderboard_id;
    data.IsTime = isTime;
    data.Score = result;
    data.HighScore = highScore;
    data.IsNewRecord = isNew;
    data.Total.clear();
    data.Daily.clear();
    data.Monthly.clear();
    data.Phase = BoardData::State::Connecting;
    ++dataVersion;
    UpdateMeatTexts();

    // Times arrive as whole thousandths: 83500 becomes 83.5 before it is formatted. Scores are
    // printed as they are.
    auto number = [isTime](int32_t value) {
        return isTime ? GameUtils::TimeToString(static_cast<float>(value) / 1000.0f) : std::to_string(value);
    };
    if (Label* score = uiParam.textScore.Get()) score->SetText(number(result));
    if (Label* best = uiParam.textHighScore.Get()) best->SetText(number(highScore));
    if (isTime) {
        SetTextId(uiParam.textScoreCap.Get(), TextIdTime);
        SetTextId(uiParam.textHighScoreCap.Get(), TextIdBestTime);
    }
    // The roots are shrunk to nothing rather than switched off; the tweens at the end bring them
    // back to full size.
    std::array<Object*, 3> roots{uiParam.objRankingRoot.Get(), uiParam.objRankingRoot_Daily.Get(),
                                 uiParam.objRankingRoot_Mothly.Get()};
    for (Object* root : roots)
        if (root) root->GetTransform().SetLocalScale(Vec3(0.0f));
    GetObject().SetActive(true);

    std::string uuid = co_await ranking.LoginAsync(token);
    if (uuid.empty()) {
        ReportError();
        co_return;
    }
    // The earned meat points go at once and on the application's lifetime, so that a quick Replay or
    // Title loses none of them; the balance reaches the cache when the server answers.
    if (meat_point >= 1)
        if (SystemManager* now = SystemManager::Current()) (void)now->SendEarnedMeatPointsAsync(meat_point);
    co_await ranking.UploadAsync(
        uuid, leaderboard_id, result, details, isTime, [this] { ReportError(); }, token);
    co_await Delay(2.0f, token);
    // For the id "x" the boards read are "x", then "x_w" for the daily plates and "x_m" for the
    // monthly ones.
    co_await DownloadAsync(leaderboard_id, uiParam.rankingPlates, &data.Total, isTime, token);
    co_await DownloadAsync(leaderboard_id + "_w", uiParam.rankingPlates_Daily, &data.Daily, isTime, token);
    co_await DownloadAsync(leaderboard_id + "_m", uiParam.rankingPlates_Monthly, &data.Monthly, isTime,
                           token);
    co_await WorldMeatCounter::SyncAsync(token);
    UpdateMeatTexts();
    if (Label* text = uiParam.textConnection.Get()) text->GetObject().SetActive(false);
    // The phase turns Ready after the three lists have been through their downloads, so a reader
    // that waits for it does not take a half-filled record.
    SetPhase(BoardData::State::Ready);
    for (Object* root : roots)
        if (root) Tween::Scale(root->GetTransform(), Vec3(1.0f), 0.25f, Ease::OutQuad);
}

}  // namespace qz
