/*
 * Starts the poster service, then keeps an interstitial and a rewarded ad loading and passes their
 * outcomes to whoever asked for them. Initialize leads through StartAsync to OnServiceStarted,
 * which builds both ads and wires their events; closing or a failed display loads the next one at
 * once, while a failed load goes through ScheduleReload. One stored callback per kind links a show
 * request to the event that later answers it.
 */
#include "shell/app/ADManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace qz::mobile::ad {
namespace {

using engine::Log::Info;
using engine::Log::Warning;

}  // namespace

std::string ADPlaceData::GetAdID(AdType type, std::string key) const {
    if (key.empty()) key = "Default";
    const std::map<std::string, ADID>* dict = nullptr;
    switch (type) {
        case AdType::Reward: dict = &RewardDict; break;
        case AdType::Interstitial: dict = &InterstitialDict; break;
        case AdType::Banner: dict = &BannerDict; break;
        default: engine::Log::Error("GetAdID Type {} NotFound .", static_cast<int>(type)); return {};
    }
    // Uses find rather than operator[], so an unknown key adds no entry and gives an empty
    // placement.
    auto found = dict->find(key);
    return found == dict->end() ? std::string() : found->second.ID();
}

void ADManager::Initialize(ADPlaceData data, std::string appKeyAndroid, std::string) {
    isInitialized = false;
    placeData = std::move(data);
    StartAsync(std::move(appKeyAndroid)).Forget();
}

engine::Task<> ADManager::StartAsync(std::string) {
    // Each start takes its own number. A later start or OnDestroyed raises the counter, so a
    // callback from start 1 that arrives when the counter is 2 builds nothing.
    int generation = ++startGeneration;
    // The posters need no consent: the consent step always finishes without a form.
    Info("Admanager ConsentInfomation Update Finish");
    Info("Admanager LoadAndShowConsentFromIfRequred OnDismissed Error = ");
    Info("Admanager CanRequestAds ...");
    co_await PosterAdService::StartAsync(
        [this, generation] {
            if (generation == startGeneration) OnServiceStarted();
        },
        [](std::string error) { Warning("AdManager Initialize Failed : {}", error); });
}

void ADManager::OnServiceStarted() {
    Info("AdManager Initialized");
    interstitialAd = std::make_unique<PosterAdService::InterstitialAd>(placeData.InterstitialAdUnit.ID());
    interstitialAd->closed = [this] {
        LoadInterstitial();
        if (onCloseInterstitial) onCloseInterstitial();
    };
    interstitialAd->displayFailed = [this](std::string error) {
        Warning("Interstitial Show Failed : {}", error);
        LoadInterstitial();
        if (onCloseInterstitial) onCloseInterstitial();
    };
    interstitialAd->loadFailed = [this](std::string error) {
        Warning("Interstitial Load Failed : {}", error);
        ScheduleReload(AdType::Interstitial);
    };
    rewardedAd = std::make_unique<PosterAdService::RewardedAd>(placeData.RewardAdUnit.ID());
    rewardedAd->displayed = [this] { isRewardAdVisible = true; };
    // The reward may arrive before or after the close. While the ad is visible it is only noted in
    // isRewarded, and closed reports it; once the ad is gone it is reported here, so the screen
    // hears of it after the ad has left.
    rewardedAd->rewarded = [this] {
        isRewarded = true;
        if (!isRewardAdVisible) {
            isRewarded = false;
            Report(true);
        }
    };
    rewardedAd->closed = [this] {
        isRewardAdVisible = false;
        if (isRewarded) {
            isRewarded = false;
            Report(true);
        }
        LoadRewarded();
    };
    rewardedAd->displayFailed = [this](std::string error) {
        Warning("Rewarded Show Failed : {}", error);
        isRewardAdVisible = false;
        Report(false);
        LoadRewarded();
    };
    rewardedAd->loadFailed = [this](std::string error) {
        Warning("Rewarded Load Failed : {}", error);
        ScheduleReload(AdType::Reward);
    };
    isInitialized = true;
    LoadInterstitial();
    LoadRewarded();
}

// Empties onReward before the call, so the callback can ask for another rewarded ad without its
// new callback being wiped, and a second report finds nothing to call.
void ADManager::Report(bool rewarded) {
    std::function<void(bool)> callback = std::move(onReward);
    onReward = nullptr;
    if (callback) callback(rewarded);
}

// Keeps at most one waiting reload per ad type: a new failure stops the earlier wait and starts
// the delay afresh. A negative id means none is waiting.
void ADManager::ScheduleReload(AdType type) {
    int& pending = type == AdType::Interstitial ? interstitialReload : rewardedReload;
    if (pending >= 0) StopRoutine(pending);
    pending = StartRoutine([this, type]() -> engine::Task<> {
        // The inner lambda captures nothing and takes its values as parameters, which the
        // coroutine's frame copies; captures would be lost with the lambda object while the delay
        // still runs.
        return [](ADManager* self, AdType which) -> engine::Task<> {
            // The id is cleared before loading, because a load that failed at once would otherwise
            // make ScheduleReload stop the very routine it is running in.
            co_await engine::Delay(RELOAD_DELAY, engine::Clock::Real);
            (which == AdType::Interstitial ? self->interstitialReload : self->rewardedReload) = -1;
            if (which == AdType::Interstitial)
                self->LoadInterstitial();
            else
                self->LoadRewarded();
        }(this, type);
    });
}

void ADManager::LoadInterstitial() {
    if (interstitialAd) interstitialAd->Load();
}

void ADManager::LoadRewarded() {
    if (rewardedAd) rewardedAd->Load();
}

void ADManager::ShowAnchoredAdaptiveBannerAd(const std::string& placeName, BannerPosition position) {
    ShowBannerAd(placeName, position, PosterAdService::BannerSize::Adaptive);
}

void ADManager::ShowBannerAd(const std::string&, BannerPosition position, PosterAdService::BannerSize) {
    if (!isInitialized) return;
    // The old banner is destroyed before its successor is constructed, so the two never exist
    // together.
    bannerAd.reset();
    bannerAd = std::make_unique<PosterAdService::BannerAd>(
        placeData.BannerAdUnit.ID(),
        position == BannerPosition::Top ? PosterAdService::Position::Top : PosterAdService::Position::Bottom);
    bannerAd->Load();
}

void ADManager::DestroyBannerAds() {
    if (isInitialized) bannerAd.reset();
}

// Each refusal calls onClose straight away, so a caller that continues from it is not left waiting
// when no ad appears.
void ADManager::ShowInterstitial(const std::string& placeName, std::function<void()> onClose) {
    if (!isInitialized) {
        Info("ADBlock Interstitial");
        if (onClose) onClose();
        return;
    }
    if (!interstitialAd->IsAdReady()) {
        Warning("Interstitial is not Ready");
        if (onClose) onClose();
        return;
    }
    std::string placement = placeData.GetAdID(AdType::Interstitial, placeName);
    if (interstitialAd->IsPlacementCapped(placement)) {
        Info("Interstitial Placement is Capped");
        if (onClose) onClose();
        return;
    }
    Info("Show Interstitial");
    // Stored before ShowAd, so that a close or display failure raised during that call already
    // finds it.
    onCloseInterstitial = std::move(onClose);
    interstitialAd->ShowAd(placement);
}

bool ADManager::IsRewardedAdReady(const std::string&) const {
    if (isRewardAdVisible) return false;
    return rewardedAd && rewardedAd->IsAdReady();
}

void ADManager::ShowRewardedAd(const std::string& placeName, std::function<void(bool)> callback) {
    if (isRewardAdVisible) {
        if (callback) callback(false);
        return;
    }
    if (rewardedAd && rewardedAd->IsAdReady()) {
        onReward = std::move(callback);
        // Set ahead of the displayed event, so a second request made in between is refused and
        // cannot replace onReward.
        isRewardAdVisible = true;
        rewardedAd->ShowAd(placeData.GetAdID(AdType::Reward, placeName));
        return;
    }
    Warning("Rewarded is not Ready");
    if (callback) callback(false);
}

void ADManager::OnDestroyed() {
    interstitialAd.reset();
    rewardedAd.reset();
    bannerAd.reset();
    ++startGeneration;
    SingletonComponent::OnDestroyed();
}

}  // namespace qz::mobile::ad
