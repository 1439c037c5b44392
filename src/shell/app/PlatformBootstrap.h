// Binds the foundation's pluggable pieces to the desktop: the ad and store-review services, the save
// file's storage and keys, and the input controller; and it starts the ads once.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/input/IInputController.h"
#include "foundation/platform/PlatformServices.h"
#include "foundation/save/ISaveController.h"
#include "shell/app/ADManager.h"

namespace qz {

// Forwards every ad request to the ad manager.
class MobileAdService final : public platform::IAdService {
public:
    void ShowBanner(const std::string& placeName, platform::BannerPosition position) override;
    void DestroyBanners() override;
    void ShowInterstitial(const std::string& placeName, std::function<void()> onClose) override;
    bool IsRewardedAdReady(const std::string& placeName) override;
    void ShowRewardedAd(const std::string& placeName, std::function<void(bool)> onReward) override;
};

// Opens the game's page in the store with the system's URL opener.
class MobileStoreReviewService final : public platform::IStoreReviewService {
public:
    void RequestReview() override;
};

class PlatformBootstrap {
public:
    static constexpr const char* ApplicationIdentifier = "org.korvamel.game";

    static void Configure();
    static void StartAds();
    static std::shared_ptr<save::ISaveController> CreateSaveController();
    static std::pair<std::string, std::string> GetSaveEncryption();
    static std::shared_ptr<input::IInputController> CreateInputController();
    static mobile::ad::ADPlaceData MakePlaceData();

    static void ResetForTests() { isAdsStarted = false; }

private:
    static inline bool isAdsStarted = false;
};

}  // namespace qz
