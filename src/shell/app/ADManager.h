// The game's ads: a banner on request, one interstitial and one rewarded ad kept loaded, the outcome of a
// rewarded ad reported to the screen that asked, and a failed load retried after 30 seconds. The ads are
// the restaurant's own posters (PosterAdService); until the service has started every request is refused
// quietly, so the game runs without ads when they are switched off.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/core/SingletonComponent.h"
#include "shell/app/PosterAdService.h"

namespace qz::mobile::ad {

enum class AdType { Banner = 0, Interstitial = 1, Reward = 2 };
enum class BannerPosition { Top = 1, Bottom = 2 };

struct ADID {
    std::string android;
    std::string iOS;
    const std::string& ID() const { return android; }
};

struct ADPlaceData {
    ADID BannerAdUnit, InterstitialAdUnit, RewardAdUnit;
    std::map<std::string, ADID> BannerDict, InterstitialDict, RewardDict;

    // The placement name of a placement key ("" means "Default"); empty when the key is unknown.
    std::string GetAdID(AdType type, std::string key) const;
};

class ADManager : public core::SingletonComponent<ADManager> {
public:
    static constexpr float RELOAD_DELAY = 30.0f;

    void Initialize(ADPlaceData placeData, std::string appKeyAndroid, std::string appKeyiOS);
    bool IsInitialized() const { return isInitialized; }

    void ShowAnchoredAdaptiveBannerAd(const std::string& placeName, BannerPosition position);
    void ShowBannerAd(const std::string& placeName, BannerPosition position,
                      PosterAdService::BannerSize size);
    void DestroyBannerAds();
    void ShowInterstitial(const std::string& placeName, std::function<void()> onClose);
    bool IsRewardedAdReady(const std::string& placeName) const;
    void ShowRewardedAd(const std::string& placeName, std::function<void(bool)> onReward);
    void LoadInterstitial();
    void LoadRewarded();

    bool HasBanner() const { return bannerAd != nullptr; }
    PosterAdService::BannerAd* Banner() const { return bannerAd.get(); }
    PosterAdService::InterstitialAd* Interstitial() const { return interstitialAd.get(); }
    PosterAdService::RewardedAd* Rewarded() const { return rewardedAd.get(); }

protected:
    void OnDestroyed() override;

private:
    engine::Task<> StartAsync(std::string appKeyAndroid);
    void OnServiceStarted();
    void Report(bool rewarded);
    void ScheduleReload(AdType type);

    ADPlaceData placeData;
    bool isInitialized = false;
    bool isRewardAdVisible = false;
    bool isRewarded = false;
    std::function<void(bool)> onReward;
    std::function<void()> onCloseInterstitial;
    std::unique_ptr<PosterAdService::InterstitialAd> interstitialAd;
    std::unique_ptr<PosterAdService::RewardedAd> rewardedAd;
    std::unique_ptr<PosterAdService::BannerAd> bannerAd;
    int interstitialReload = -1;
    int rewardedReload = -1;
    int startGeneration = 0;
};

}  // namespace qz::mobile::ad
