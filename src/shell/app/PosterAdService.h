// The ads of this game are the restaurant's own posters, shown in place of a network's: a banner strip, an
// interstitial poster that closes on a click, and a rewarded poster that stays five seconds and always
// ends in its reward. Nothing is fetched and nothing leaves the machine; switched off (--no-ads), the
// service does not start, so there is nothing to show.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/core/Task.h"
#include "engine/scene/Object.h"

namespace qz::mobile::ad {

class PosterAdService {
public:
    enum class BannerSize { Adaptive };
    enum class Position { Top, Bottom };
    static constexpr float RewardSeconds = 5.0f;
    static constexpr int SortingOrder = 30000;  // above every screen of the game

    static void SetEnabled(bool on) { enabled = on; }
    static bool Enabled() { return enabled; }

    // Starts the service: `started` on the next frame, or `failed` with the reason when ads are off.
    static engine::Task<> StartAsync(std::function<void()> started, std::function<void(std::string)> failed);

    class InterstitialAd {
    public:
        explicit InterstitialAd(std::string adUnit) : adUnit(std::move(adUnit)) {}
        ~InterstitialAd();
        std::function<void()> closed;
        std::function<void(std::string)> displayFailed, loadFailed;

        void Load();
        bool IsAdReady() const { return loaded; }
        bool IsPlacementCapped(const std::string&) const { return false; }
        void ShowAd(const std::string& placement);
        bool IsShowing() const { return static_cast<bool>(overlay); }
        // The player clicked the poster.
        void Close();

    private:
        std::string adUnit;
        bool loaded = false;
        engine::Ref<engine::Object> overlay;
    };

    class RewardedAd {
    public:
        explicit RewardedAd(std::string adUnit) : adUnit(std::move(adUnit)) {}
        ~RewardedAd();
        std::function<void()> displayed, closed, rewarded;
        std::function<void(std::string)> displayFailed, loadFailed;

        void Load();
        bool IsAdReady() const { return loaded; }
        void ShowAd(const std::string& placement);
        bool IsShowing() const { return static_cast<bool>(overlay); }
        // The poster's time is up: the reward, then the close.
        void Finish();

    private:
        std::string adUnit;
        bool loaded = false;
        engine::Ref<engine::Object> overlay;
    };

    class BannerAd {
    public:
        BannerAd(std::string adUnit, Position position) : adUnit(std::move(adUnit)), position(position) {}
        ~BannerAd();
        void Load();
        engine::Object* Overlay() const { return overlay.Get(); }
        Position GetPosition() const { return position; }

    private:
        std::string adUnit;
        Position position;
        engine::Ref<engine::Object> overlay;
    };

private:
    static inline bool enabled = true;
};

}  // namespace qz::mobile::ad
