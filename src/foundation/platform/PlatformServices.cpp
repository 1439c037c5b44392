/*
 * Keeps one process-wide set of service slots, which start with the do-nothing services and which
 * Register replaces one by one.
 */
#include "foundation/platform/PlatformServices.h"

namespace qz::platform {

PlatformServices::State& PlatformServices::Slots() {
    // Built on the first call, so a Register during static initialisation already finds the slots
    // ready.
    static State state;
    return state;
}

void PlatformServices::Register(std::shared_ptr<IAdService> ads,
                                std::shared_ptr<IAchievementService> achievements,
                                std::shared_ptr<IStoreReviewService> storeReview) {
    State& state = Slots();
    if (ads) state.ads = std::move(ads);
    if (achievements) state.achievements = std::move(achievements);
    if (storeReview) state.storeReview = std::move(storeReview);
}

}  // namespace qz::platform
