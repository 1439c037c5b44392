/*
 * Supplies the desktop's implementations to the foundation and reads their settings from
 * SystemManager's environment, which must therefore be filled in first. Configure registers the
 * services and switches the posters on or off; StartAds then initialises the ad manager with the
 * placements from MakePlaceData. The ad service keeps no state: it looks the manager up at each
 * request and answers for it when there is none.
 */
#include "shell/app/PlatformBootstrap.h"

#include "engine/core/Log.h"
#include "foundation/input/InputController_Devices.h"
#include "foundation/save/SaveController_Standalone.h"
#include "shell/app/SystemManager.h"

namespace qz {
namespace {

using mobile::ad::ADID;
using mobile::ad::ADManager;

}  // namespace

void MobileAdService::ShowBanner(const std::string& placeName, platform::BannerPosition position) {
    // A headset has no screen edge to hold a strip: it would hang glued to the player's eyes.
    if (SystemManager::Environment().startedInVR) return;
    // The cast carries the bare number across, so both BannerPosition enums must give the same
    // values to the same places.
    if (ADManager* ads = ADManager::Instance())
        ads->ShowAnchoredAdaptiveBannerAd(placeName, static_cast<mobile::ad::BannerPosition>(position));
}

void MobileAdService::DestroyBanners() {
    if (ADManager* ads = ADManager::Instance()) ads->DestroyBannerAds();
}

// With no manager the close callback runs at once, so a caller that waits for it to go on with the
// game is not left hanging.
void MobileAdService::ShowInterstitial(const std::string& placeName, std::function<void()> onClose) {
    if (ADManager* ads = ADManager::Instance())
        ads->ShowInterstitial(placeName, std::move(onClose));
    else if (onClose)
        onClose();
}

bool MobileAdService::IsRewardedAdReady(const std::string& placeName) {
    ADManager* ads = ADManager::Instance();
    // No manager reads as not ready.
    return ads && ads->IsRewardedAdReady(placeName);
}

// The callback gets false when there is no manager, so the caller hears an answer but grants
// nothing.
void MobileAdService::ShowRewardedAd(const std::string& placeName, std::function<void(bool)> onReward) {
    if (ADManager* ads = ADManager::Instance())
        ads->ShowRewardedAd(placeName, std::move(onReward));
    else if (onReward)
        onReward(false);
}

void MobileStoreReviewService::RequestReview() {
    const AppEnvironment& environment = SystemManager::Environment();
    // Both the address and the opener are needed; lacking either, the request ends with a log
    // line.
    if (environment.storePageUrl.empty() || !environment.openUrl) {
        engine::Log::Info("[PlatformBootstrap] no store page to open for {}",
                          PlatformBootstrap::ApplicationIdentifier);
        return;
    }
    environment.openUrl(environment.storePageUrl);
}

mobile::ad::ADPlaceData PlatformBootstrap::MakePlaceData() {
    const AdSettings& keys = SystemManager::Environment().ads;
    mobile::ad::ADPlaceData data;
    // Each pair is Android first, then iOS, the order in which StartAds passes the app keys too.
    data.BannerAdUnit = {keys.bannerUnitAndroid, keys.bannerUnitIos};
    data.InterstitialAdUnit = {keys.interstitialUnitAndroid, keys.interstitialUnitIos};
    data.RewardAdUnit = {keys.rewardUnitAndroid, keys.rewardUnitIos};
    // The keys are the place names that callers pass to ShowBanner. They all share one placement,
    // so a new place needs only its name here.
    for (const char* key :
         {"Default", "collection_bottom", "custom_bottom", "pause_bottom", "pause_top", "shop_bottom"})
        data.BannerDict[key] = ADID{"DefaultBanner", "DefaultBanner"};
    // Interstitial places work the same way, with names of their own.
    for (const char* key : {"Default", "result", "pause_to_title", "result_online"})
        data.InterstitialDict[key] = ADID{"DefaultInterstitial", "DefaultInterstitial"};
    data.RewardDict["Default"] = ADID{"DefaultRewardedVideo", "DefaultRewardedVideo"};
    return data;
}

void PlatformBootstrap::Configure() {
    // The second service is registered as null.
    platform::PlatformServices::Register(std::make_shared<MobileAdService>(), nullptr,
                                         std::make_shared<MobileStoreReviewService>());
    // Done before StartAds, so that the posters already know whether they may load when the ads
    // start.
    mobile::ad::PosterAdService::SetEnabled(!SystemManager::Environment().noAds);
}

void PlatformBootstrap::StartAds() {
    if (isAdsStarted) return;
    // Set before the manager is looked up, so the ad manager must exist by the first call; later
    // calls return at once.
    isAdsStarted = true;
    const AdSettings& keys = SystemManager::Environment().ads;
    if (ADManager* ads = ADManager::Instance())
        ads->Initialize(MakePlaceData(), keys.appKeyAndroid, keys.appKeyIos);
}

std::shared_ptr<save::ISaveController> PlatformBootstrap::CreateSaveController() {
    // The controller gets the data folder as it stands now, so the environment's folder has to be
    // settled before this call.
    return std::make_shared<save::SaveController_Standalone>(SystemManager::Environment().dataFolder);
}

std::pair<std::string, std::string> PlatformBootstrap::GetSaveEncryption() {
    const save::SaveEncryption& encryption = SystemManager::Environment().encryption;
    return {encryption.key, encryption.iv};
}

std::shared_ptr<input::IInputController> PlatformBootstrap::CreateInputController() {
    return std::make_shared<input::InputController_Devices>();
}

}  // namespace qz
