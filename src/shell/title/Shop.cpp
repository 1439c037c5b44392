/*
 * Runs the reward button of the title's shop and its tips page. Once the system is initialized, a
 * loop checks every second whether the cooldown is over and a poster is ready, and sets the button
 * and the countdown to match. A press stamps the time of the bonus at once, and the stamp is taken
 * back if the poster fails.
 */
#include "shell/title/Shop.h"

#include <fmt/format.h>

#include "foundation/core/TimeUtil.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextUtils.h"
#include "shell/title/Title.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

// Parts of a second are cut off: 125.9 seconds left reads "02:05".
std::string Shop::RemainText(int64_t ticks) {
    int64_t seconds = ticks / TimeUtil::TicksPerSecond;
    return fmt::format("{:02}:{:02}", seconds / 60 % 60, seconds % 60);
}

void Shop::OnCreated() {
    instance = Ref<Shop>(*this);
    (void)SetupAsync();
}

Task<> Shop::SetupAsync() {
    CancellationToken token = DestroyToken();
    // The bonus value and the cooldown come from the system's common data, so both are read after
    // this wait.
    if (!SystemManager::IsInitialized())
        co_await WaitUntil([] { return SystemManager::IsInitialized(); }, token);
    (void)UpdateAsync(token);
    UpdateUI();
    if (Button* reward = uiParam.buttonReward.Get()) reward->onClick.AddListener([this] { OnReward(); });
    if (Button* tips = uiParam.buttonTips.Get())
        tips->onClick.AddListener([this] {
            if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
            if (Object* page = uiParam.objTips.Get()) page->SetActive(true);
            // The exit button is what is pushed and later popped, so both handlers must name the
            // same one.
            if (Title* title = Title::Instance()) title->Push(uiParam.buttonTipsExit.Get());
        });
    if (Button* exit = uiParam.buttonTipsExit.Get())
        exit->onClick.AddListener([this] {
            if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
            if (Object* page = uiParam.objTips.Get()) page->SetActive(false);
            if (Title* title = Title::Instance()) title->Pop(uiParam.buttonTipsExit.Get());
        });
}

void Shop::SetEnableReward(bool isEnable) {
    if (Button* reward = uiParam.buttonReward.Get()) reward->SetInteractable(isEnable);
    for (const Ref<Object>& icon : uiParam.objRewardUpdateIcons)
        if (Object* o = icon.Get()) o->SetActive(isEnable);
}

void Shop::UpdateUI() {
    SystemManager* system = SystemManager::Current();
    int bonus = system && system->CommonData ? system->CommonData->GetInt(1002) : 0;
    if (Label* value = uiParam.textRewardValue.Get()) value->SetText("+" + std::to_string(bonus));
}

void Shop::OnReward() {
    SystemManager* system = SystemManager::Current();
    save::SettingsSaveData* settings = SystemManager::CurrentSettings();
    if (!system || !settings) return;
    system->PlayDecideSE();
    SetEnableReward(false);
    // The system's token, not the shop's: the bonus is not tied to this panel's life. For the same
    // reason the callback captures no shop and looks the system up again.
    CancellationToken token = system->DestroyToken();
    int64_t previous = settings->lastReceive;
    // Stamped before the poster opens, so the loop sees a running cooldown while it plays. Saving
    // waits for success; otherwise the previous stamp returns.
    settings->lastReceive = TimeUtil::ToLocalDateBinary(TimeUtil::UtcTicks());
    platform::PlatformServices::Ads().ShowRewardedAd("", [previous, token](bool success) {
        SystemManager* now = SystemManager::Current();
        if (!now) return;
        if (success) {
            (void)now->SaveAsync();
            (void)GameUtils::ReceiveRewardAsync(token);
        } else if (save::SettingsSaveData* s = SystemManager::CurrentSettings()) {
            s->lastReceive = previous;
        }
    });
}

Task<> Shop::UpdateAsync(CancellationToken token) {
    SystemManager* system = SystemManager::Current();
    float minutes = 0;
    if (system && system->CommonData)
        if (const SD_CommonData::Data* row = system->CommonData->GetData(1003))
            minutes = row->COMMON_DATA_VALUE;
    // Read once per loop, in ticks of 100 ns: 30 minutes make 18,000,000,000, too much for 32
    // bits. A missing row gives no cooldown.
    const int64_t cooldown =
        static_cast<int64_t>(static_cast<double>(minutes) * 60.0 * TimeUtil::TicksPerSecond);
    while (!token.IsCancelled()) {
        save::SettingsSaveData* settings = SystemManager::CurrentSettings();
        int64_t last = settings ? TimeUtil::TicksOfDateBinary(settings->lastReceive) : 0;
        // A stamp of 0 means no bonus yet, and the cooldown then counts from tick 0.
        int64_t ready = (settings && settings->lastReceive == 0 ? 0 : last) + cooldown;
        int64_t now = TimeUtil::UtcTicks();
        if (ready <= now) {
            // The cooldown alone is not enough: with no poster ready the button stays off and the
            // label says so instead of "00:00".
            bool adReady = platform::PlatformServices::Ads().IsRewardedAdReady("");
            if (Label* text = uiParam.textRewardRemainTime.Get())
                text->SetText(adReady ? std::string("00:00") : TextUtils::GetText(TextIdNoAd));
            SetEnableReward(adReady);
        } else {
            SetEnableReward(false);
            if (Label* text = uiParam.textRewardRemainTime.Get()) text->SetText(RemainText(ready - now));
        }
        // Unscaled time keeps the countdown going while the game's time is slowed or stopped.
        co_await Delay(1.0f, Clock::Unscaled, token);
    }
}

}  // namespace qz
