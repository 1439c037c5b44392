/*
 * Shows the game's own pictures as ads, each on a canvas that survives scene loads. Interstitials
 * and rewarded posters go through Load, which only marks them ready, and ShowAd, which uses that
 * mark up and builds the overlay; a banner appears as soon as it loads. The overlay reference
 * tells whether a poster is up. An interstitial ends by click, back key or pad button, a rewarded
 * poster by its timer, and both then report through their callbacks.
 */
#include "shell/app/PosterAdService.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "shell/text/TextSetting.h"

namespace qz::mobile::ad {
namespace {

using namespace engine;

// Ends a poster after its time, on the real clock, so that a paused game does not hold it.
class PosterTimer : public Component {
public:
    // Seconds left; set together with length, which is the divisor for the bar and must not be
    // zero.
    float remaining = 0;
    float length = 1;
    Ref<Image> progress;  // fills as the time runs
    std::function<void()> done;

protected:
    void OnStep() override {
        if (!done) return;
        remaining -= Time::Delta(Clock::Real);
        // With length 5 and 2 seconds left the bar stands at 0.6; the clamp holds it at 1 when the
        // last frame overshoots.
        if (Image* bar = progress.Get()) bar->fillAmount = std::clamp(1.0f - remaining / length, 0.0f, 1.0f);
        if (remaining > 0) return;
        // Moved out and cleared first, because the call destroys the object that holds this timer,
        // and so that it cannot run twice.
        auto finish = std::move(done);
        done = nullptr;
        finish();
    }
};

// Closes a poster on the back key or the pad's B, as the click on it does.
class PosterBackKey : public Component {
public:
    std::function<void()> close;

protected:
    void OnStep() override {
        if (!close) return;
        qz::input::InputManager* buttons = qz::input::InputManager::Instance();
        // The platform's back key arrives here as Escape too, through AndroidBackReceiver.
        bool back = qz::input::InputDeviceState::GetKeyDown(engine::input::Key::Escape) ||
                    (buttons && buttons->GetButtonDown(qz::input::ButtonID::B, 0));
        if (!back) return;
        // Taken out before the call for the same reason as in PosterTimer: closing destroys this
        // component's object.
        auto run = std::move(close);
        close = nullptr;
        run();
    }
};

// A round cross in the poster's corner, so that the player sees that it closes.
void AddCloseMark(Object& poster) {
    Object& mark = Object::Create("Close", &poster);
    AddRect(mark).Place({1, 1}, {88, 88}, {-18, -18}, {1, 1});
    Image& disc = mark.AddComponent<Image>();
    disc.color = Color{0.11f, 0.08f, 0.07f, 0.9f};
    // Half of the 88 side, which turns the square into a disc.
    disc.cornerRadius = 44;
    // Clicks pass through the mark to the button on the dimmed back, which does the closing.
    disc.raycastTarget = false;
    Object& cross = Object::Create("Text", &mark);
    AddRect(cross).Stretch();
    Label& label = cross.AddComponent<Label>();
    label.SetFontSize(64);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetText("\u00D7");
    label.color = Color{0.96f, 0.91f, 0.8f, 1};
    label.raycastTarget = false;
    TextSetting::ApplyBodyFont(&label, nullptr);
}

void ShowPicture(Object& holder, const std::string& address, Color fallback) {
    RawImage& image = holder.AddComponent<RawImage>();
    image.color = fallback;
    image.raycastTarget = false;
    // With no such picture registered or on disk, the plain fallback colour stays.
    if (!Assets::IsRegistered(address) && !std::filesystem::exists(Assets::Resolve(address))) return;
    // The poster may be closed while its picture loads; the reference lets the coroutine notice
    // that and leave the image alone.
    Ref<RawImage> ref(&image);
    // The values go in as parameters, which the coroutine keeps in its own frame; captures would
    // die with this temporary lambda at the first suspension.
    [](Ref<RawImage> target, std::string path) -> Task<> {
        std::shared_ptr<TextureAsset> loaded = co_await Assets::LoadAsync<TextureAsset>(path);
        if (target && loaded && loaded->texture) {
            target->texture = loaded->texture;
            // The tint has to go back to white, or the fallback colour would stain the picture.
            target->color = Colors::White;
        }
    }(ref, address)
                                                      .Forget();
}

Object& MakeCanvas(const std::string& name) {
    Object& root = Object::Create(name);
    root.KeepAcrossLoads();
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = PosterAdService::SortingOrder;
    AddRect(root);
    return root;
}

// A poster over the whole screen: a dimmed back, the picture in the middle, and a button over all of it.
Object& MakeFullPoster(const std::string& name, const std::string& picture, std::function<void()> onClick) {
    Object& root = MakeCanvas(name);
    Object& dim = Object::Create("Bg", &root);
    AddRect(dim).Stretch();
    Image& back = dim.AddComponent<Image>();
    back.color = Color{0.06f, 0.04f, 0.03f, 0.86f};
    Object& poster = Object::Create("Poster", &root);
    AddRect(poster).Place({0.5f, 0.5f}, {620, 877});
    ShowPicture(poster, picture, Color{0.62f, 0.13f, 0.09f, 1});
    // A null onClick makes a poster that the player cannot close: no button, no cross and no back
    // key.
    if (onClick) {
        Button& button = dim.AddComponent<Button>();
        // Copied here because the back key's component takes the original by move below.
        button.onClick.AddListener(onClick);
        AddCloseMark(poster);
        root.AddComponent<PosterBackKey>().close = std::move(onClick);
    }
    return root;
}

}  // namespace

Task<> PosterAdService::StartAsync(std::function<void()> started, std::function<void(std::string)> failed) {
    // Neither callback runs before the next frame. Both are called unchecked, so the caller must
    // set both.
    co_await NextFrame();
    if (enabled)
        started();
    else
        failed("the posters are switched off");
}

// ---- Interstitial ----

PosterAdService::InterstitialAd::~InterstitialAd() {
    // The poster's callbacks hold a pointer to this ad, so the poster must not outlive it.
    if (Object* shown = overlay.Get()) shown->Destroy();
}

void PosterAdService::InterstitialAd::Load() {
    if (!enabled) {
        if (loadFailed) loadFailed("the posters are switched off");
        return;
    }
    loaded = true;
}

void PosterAdService::InterstitialAd::ShowAd(const std::string&) {
    // One Load pays for one showing, and a second poster is refused while the first is up.
    if (!loaded || overlay) {
        if (displayFailed) displayFailed("no poster is ready");
        return;
    }
    loaded = false;
    overlay =
        Ref<Object>(&MakeFullPoster("InterstitialPoster", "posters/interstitial.png", [this] { Close(); }));
}

void PosterAdService::InterstitialAd::Close() {
    Object* shown = overlay.Get();
    // A click and the back key can both ask to close; the second finds no poster, so closed is
    // reported once.
    if (!shown) return;
    shown->Destroy();
    // Cleared before the callback, so that a listener may load and show the next poster from
    // within it.
    overlay = {};
    if (closed) closed();
}

// ---- Rewarded ----

PosterAdService::RewardedAd::~RewardedAd() {
    if (Object* shown = overlay.Get()) shown->Destroy();
}

void PosterAdService::RewardedAd::Load() {
    if (!enabled) {
        if (loadFailed) loadFailed("the posters are switched off");
        return;
    }
    loaded = true;
}

void PosterAdService::RewardedAd::ShowAd(const std::string&) {
    if (!loaded || overlay) {
        if (displayFailed) displayFailed("no poster is ready");
        return;
    }
    loaded = false;
    // No click handler: the reward is earned by waiting, so only the timer ends this poster.
    Object& root = MakeFullPoster("RewardedPoster", "posters/reward.png", nullptr);
    PosterTimer& timer = root.AddComponent<PosterTimer>();
    // Both start equal, so the bar begins empty.
    timer.remaining = timer.length = RewardSeconds;
    Object& track = Object::Create("Progress", &root);
    AddRect(track).Place({0.5f, 0.5f}, {620, 18}, {0, -470});
    track.AddComponent<Image>().color = Color{0.11f, 0.08f, 0.07f, 1};
    Object& fill = Object::Create("Fill", &track);
    AddRect(fill).Stretch();
    Image& bar = fill.AddComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0;
    bar.color = Color{0.89f, 0.69f, 0.24f, 1};
    timer.progress = Ref<Image>(&bar);
    // Set before displayed is reported; without it the timer would stay idle and the poster would
    // never end.
    timer.done = [this] { Finish(); };
    overlay = Ref<Object>(&root);
    if (displayed) displayed();
}

void PosterAdService::RewardedAd::Finish() {
    Object* shown = overlay.Get();
    if (!shown) return;
    shown->Destroy();
    overlay = {};
    // The reward is reported before the close, so a listener that settles up on closing already
    // knows of it.
    if (rewarded) rewarded();
    if (closed) closed();
}

// ---- Banner ----

PosterAdService::BannerAd::~BannerAd() {
    if (Object* shown = overlay.Get()) shown->Destroy();
}

void PosterAdService::BannerAd::Load() {
    // A repeated Load leaves the strip that is already up in place.
    if (overlay || !enabled) return;
    Object& root = MakeCanvas("BannerPoster");
    Object& strip = Object::Create("Banner", &root);
    // The same value goes into both points given to Place: 1 holds the strip to the top edge, 0 to
    // the bottom one.
    float y = position == Position::Top ? 1.0f : 0.0f;
    AddRect(strip).Place({0.5f, y}, {1456, 120}, {0, 0}, {0.5f, y});
    ShowPicture(strip, "posters/banner.png", Color{0.11f, 0.08f, 0.07f, 1});
    overlay = Ref<Object>(&root);
}

}  // namespace qz::mobile::ad
