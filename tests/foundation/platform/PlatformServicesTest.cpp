/*
 * Checks the process-wide service slots: what the do-nothing services answer, and that Register()
 * fills just the slots given a service. The counting services stand in for real ones, and the last
 * test puts do-nothing services back.
 */
#include <gtest/gtest.h>

#include "foundation/platform/PlatformServices.h"

namespace qz::platform {
namespace {

struct CountingAds : IAdService {
    int banners = 0;
    void ShowBanner(const std::string&, BannerPosition) override { ++banners; }
    void DestroyBanners() override {}
    void ShowInterstitial(const std::string&, std::function<void()>) override {}
    // Differs from the do-nothing service, which answers false, so the answer shows which one is
    // registered.
    bool IsRewardedAdReady(const std::string&) override { return true; }
    void ShowRewardedAd(const std::string&, std::function<void(bool)>) override {}
};

struct CountingReview : IStoreReviewService {
    int requests = 0;
    void RequestReview() override { ++requests; }
};

TEST(PlatformServicesTest, DoNothingServicesAnswerAtOnce) {
    bool closed = false;
    // Empty until the callback runs, so "not called" differs from "called with false".
    std::optional<bool> rewarded;
    PlatformServices::Ads().ShowInterstitial("result", [&] { closed = true; });
    PlatformServices::Ads().ShowRewardedAd("", [&](bool earned) { rewarded = earned; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(rewarded, false);
    EXPECT_FALSE(PlatformServices::Ads().IsRewardedAdReady(""));
    // Calling an empty std::function throws std::bad_function_call, so these lines fail if a
    // callback is run unchecked.
    EXPECT_NO_THROW(PlatformServices::Ads().ShowInterstitial("result", nullptr));
    EXPECT_NO_THROW(PlatformServices::Ads().ShowRewardedAd("", nullptr));
    EXPECT_NO_THROW(PlatformServices::Achievements().SetAchievement("member", true));
    EXPECT_NO_THROW(PlatformServices::StoreReview().RequestReview());
}

TEST(PlatformServicesTest, RegisterReplacesOnlyThePresentSlots) {
    // Its address is kept to show that a null argument leaves the slot's object in place.
    IAchievementService* nullAchievements = &PlatformServices::Achievements();
    auto review = std::make_shared<CountingReview>();
    PlatformServices::Register(std::make_shared<CountingAds>(), nullptr, review);
    EXPECT_EQ(&PlatformServices::Achievements(), nullAchievements);
    EXPECT_TRUE(PlatformServices::Ads().IsRewardedAdReady(""));

    auto ads = std::make_shared<CountingAds>();
    // Replaces the ads a second time, with an object whose count can be read.
    PlatformServices::Register(ads, nullptr, nullptr);
    PlatformServices::Ads().ShowBanner("pause_top", BannerPosition::Top);
    PlatformServices::StoreReview().RequestReview();
    EXPECT_EQ(ads->banners, 1);
    EXPECT_EQ(review->requests, 1);  // the review service registered before stays

    // The slots live for the process: the do-nothing services go back for the other tests.
    PlatformServices::Register(std::make_shared<NullAdService>(), nullptr,
                               std::make_shared<NullStoreReviewService>());
}

}  // namespace
}  // namespace qz::platform
