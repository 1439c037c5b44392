// The one way game code reaches the platform's ads, achievements and store review. Every slot starts
// with a service that does nothing, so any call is safe before the platform set-up, or without one.
// Read the slots at every use: a later Register takes effect at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qz::platform {

enum class BannerPosition { Top = 1, Bottom = 2 };

class IAdService {
public:
    virtual ~IAdService() = default;
    virtual void ShowBanner(const std::string& placeName, BannerPosition position) = 0;
    virtual void DestroyBanners() = 0;
    // onClose runs when the ad has been closed.
    virtual void ShowInterstitial(const std::string& placeName, std::function<void()> onClose) = 0;
    virtual bool IsRewardedAdReady(const std::string& placeName) = 0;
    // onReward learns whether the reward was earned.
    virtual void ShowRewardedAd(const std::string& placeName, std::function<void(bool)> onReward) = 0;
};

class IAchievementService {
public:
    virtual ~IAchievementService() = default;
    // withStore also stores the statistics, as StoreStats does.
    virtual void SetAchievement(const std::string& key, bool withStore) = 0;
    virtual void StoreStats() = 0;
};

class IStoreReviewService {
public:
    virtual ~IStoreReviewService() = default;
    virtual void RequestReview() = 0;
};

// Shows nothing: an interstitial closes at once and a rewarded ad never rewards, both during the call.
class NullAdService final : public IAdService {
public:
    void ShowBanner(const std::string&, BannerPosition) override {}
    void DestroyBanners() override {}
    void ShowInterstitial(const std::string&, std::function<void()> onClose) override {
        if (onClose) onClose();
    }
    bool IsRewardedAdReady(const std::string&) override { return false; }
    void ShowRewardedAd(const std::string&, std::function<void(bool)> onReward) override {
        if (onReward) onReward(false);
    }
};

class NullAchievementService final : public IAchievementService {
public:
    void SetAchievement(const std::string&, bool) override {}
    void StoreStats() override {}
};

class NullStoreReviewService final : public IStoreReviewService {
public:
    void RequestReview() override {}
};

class PlatformServices {
public:
    static IAdService& Ads() { return *Slots().ads; }
    static IAchievementService& Achievements() { return *Slots().achievements; }
    static IStoreReviewService& StoreReview() { return *Slots().storeReview; }

    // A null argument keeps its slot; a present one replaces it.
    static void Register(std::shared_ptr<IAdService> ads, std::shared_ptr<IAchievementService> achievements,
                         std::shared_ptr<IStoreReviewService> storeReview);
    static void SetAchievements(std::shared_ptr<IAchievementService> achievements) {
        Register(nullptr, std::move(achievements), nullptr);
    }

private:
    struct State {
        std::shared_ptr<IAdService> ads = std::make_shared<NullAdService>();
        std::shared_ptr<IAchievementService> achievements = std::make_shared<NullAchievementService>();
        std::shared_ptr<IStoreReviewService> storeReview = std::make_shared<NullStoreReviewService>();
    };
    // Made on first use.
    static State& Slots();
};

}  // namespace qz::platform
