/*
 * Fills the result plates, limits two buttons to the host and keeps the meat texts current. Show
 * writes the rows, records them under a new version, activates the board and prints the meat
 * totals held at that moment. It then starts a sync that prints them again once it completes.
 * Widget references are tested before use, so a board may lack some of them.
 */
#include "online/table/Result_Net.h"

#include "backend/WorldMeatCounter.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/platform/PlatformServices.h"
#include "match/GameManager.h"
#include "net/SessionManager.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

void Result_Net_Plate::StopBlink() {
    // -1 means that no tween runs; resetting the id makes a repeated call harmless.
    if (tweenId != -1) Tween::Cancel(TweenId{tweenId});
    tweenId = -1;
    // A cancelled tween can stop halfway through a fade, so full opacity is restored by hand.
    if (CanvasGroup* group = uiParam.canvasGroup.Get()) group->alpha = 1.0f;
}

void Result_Net_Plate::UpdateUI(int rank, const std::string& name, int score, bool isMine) {
    if (Label* l = uiParam.textRank.Get()) l->SetText(std::to_string(rank));
    if (Label* l = uiParam.textName.Get()) l->SetText(name);
    if (Label* l = uiParam.textScore.Get()) l->SetText(std::to_string(score));
    // The old blink ends before another can start, which keeps one tween a plate.
    StopBlink();
    if (!isMine) return;
    for (const auto& label : {uiParam.textRank, uiParam.textName, uiParam.textScore})
        if (Label* l = label.Get()) l->color = MineColor;
    // The tween's lambdas hold the raw group pointer, so the id must be kept for StopBlink to
    // cancel it when the plate is destroyed.
    if (CanvasGroup* group = uiParam.canvasGroup.Get())
        tweenId = Tween::Property<float>(
                      *group, [group] { return group->alpha; }, [group](const float& a) { group->alpha = a; },
                      0.5f, 0.5f)
                      .PingPong(-1);
}

void Result_Net::BindButtons() {
    if (Button* replay = uiParam.buttonReplay.Get())
        replay->onClick.AddListener([] {
            // The name is read at the click and copied into the lambda, which the transition runs
            // for itself.
            const std::string scene = SceneManager::ActiveName();
            GameManager::RunSceneTransition([scene] {
                if (!network::SessionManager::Instance()) return;
                network::SessionManager::Instance()->LoadGlobalSceneAsync(scene, true, {}).Forget();
            });
        });
    if (Button* title = uiParam.buttonTitle.Get())
        title->onClick.AddListener([] {
            platform::PlatformServices::Ads().ShowInterstitial("result_online", [] {
                if (GameManager* manager = GameManager::Instance()) manager->ExitToTitle();
            });
        });
    // The poster bonus is every player's own, the guests' too.
    if (Button* reward = uiParam.buttonReward.Get()) GameUtils::SetupResultRewardButton(*reward);
}

void Result_Net::Show(const std::vector<ResultData>& results) {
    // The shorter list sets the end: six results on four plates show the first four, and plates
    // beyond the last result are left untouched.
    for (size_t i = 0; i < results.size() && i < uiParam.plates.size(); ++i)
        if (Result_Net_Plate* plate = uiParam.plates[i].Get()) {
            plate->GetObject().SetActive(true);
            plate->UpdateUI(results[i].rank, results[i].name, results[i].score, results[i].isMine);
        }
    const bool host = GameManager::NetIsServer();
    if (Button* b = uiParam.buttonReplay.Get()) b->GetObject().SetActive(host);
    if (Button* b = uiParam.buttonTitle.Get()) b->GetObject().SetActive(host);
    lastResults = results;
    showsHostButtons = host;
    // The number rises even when the rows equal the previous ones.
    ++dataVersion;
    GetObject().SetActive(true);
    UpdateMeatTexts();
    SyncMeatTotalsAsync(DestroyToken()).Forget();
}

void Result_Net::UpdateMeatTexts() {
    if (Label* world = uiParam.textWorldMeat.Get()) world->SetText(WorldMeatCounter::GetWorldText());
    if (Label* mine = uiParam.textMyMeat.Get()) mine->SetText(WorldMeatCounter::GetMyText());
}

Task<> Result_Net::SyncMeatTotalsAsync(CancellationToken token) {
    co_await WorldMeatCounter::SyncAsync(token);
    // The board may have been destroyed during the wait, so its labels are not touched after a
    // cancel.
    if (token.IsCancelled()) co_return;
    UpdateMeatTexts();
}

}  // namespace qz
