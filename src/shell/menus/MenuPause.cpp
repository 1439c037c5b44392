/*
 * Runs the pause menu: its buttons, its settings page and the way back to the title. SetPause
 * handles opening and closing, keeps the banners and the match's menu stack in step, and passes
 * the change on through onPause. While the settings page is open the menu's own object is
 * inactive, and a waiting task brings it back once the page closes. Leaving sends the earned meat
 * points first, then asks for the title. The isExit flag is shared by these paths: once it is set,
 * SetPause does nothing and a second exit returns at once.
 */
#include "shell/menus/MenuPause.h"

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "engine/replication/NetworkBehaviour.h"
#include "foundation/input/InputManager.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/IMatch.h"
#include "shell/app/SystemManager.h"

namespace qz {

using namespace engine;

namespace {

void Decide() {
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
}

// The pause menu's banners. Its settings page reaches the bottom of the screen, so it shows none.
void ShowPauseBanners() {
    platform::IAdService& ads = platform::PlatformServices::Ads();
    ads.ShowBanner("pause_top", platform::BannerPosition::Top);
    ads.ShowBanner("pause_bottom", platform::BannerPosition::Bottom);
}

// The typeid of a reference gives the thrown type, not the base class. The part after the last
// "::" is kept, so "a::b::Timeout" becomes "Timeout".
std::string ShortTypeName(const std::exception& error) {
    std::string name = net::ReadableTypeName(typeid(error));
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

// The settings page counts as active too, because the menu's own object is switched off while that
// page is shown.
bool MenuPause::IsActive() const {
    Object* settings = uiParam.objGameSettings.Get();
    return GetObject().ActiveSelf() || (settings && settings->ActiveSelf());
}

void MenuPause::SetButtonEnable(bool isEnable) {
    for (const Ref<Button>& button :
         {uiParam.buttonContinue, uiParam.buttonRetry, uiParam.buttonGameSettings, uiParam.buttonExitToTitle})
        if (Button* b = button.Get()) b->SetInteractable(isEnable);
}

// Opening pushes the continue button on the match's menu stack and closing pops it, so the two
// calls must stay paired. The menu's object is not switched here; onPause is told instead.
void MenuPause::SetPause(bool isPause, bool withControllEffect) {
    if (isExit) return;
    platform::IAdService& ads = platform::PlatformServices::Ads();
    IMatch* match = IMatch::Current();
    if (isPause) {
        ShowPauseBanners();
        if (Button* resume = uiParam.buttonContinue.Get(); resume && match) match->PushMenu(*resume);
        if (onPause) onPause(true, withControllEffect);
        return;
    }
    // A close request while the settings page is open only closes the page; play stays paused.
    if (Object* settings = uiParam.objGameSettings.Get(); settings && settings->ActiveSelf()) {
        settings->SetActive(false);
        return;
    }
    ads.DestroyBanners();
    if (Button* resume = uiParam.buttonContinue.Get(); resume && match) match->PopMenu(*resume);
    if (onPause) onPause(false, withControllEffect);
}

void MenuPause::OnStart() {
    // Bound at start, not at creation: a presentation that clones the menu binds its own copy.
    UIParam& ui = uiParam;
    if (Button* b = ui.buttonContinue.Get())
        b->onClick.AddListener([this] {
            Decide();
            SetPause(false, true);
        });
    if (Button* b = ui.buttonRetry.Get())
        b->onClick.AddListener([this] {
            Decide();
            // Closing comes before the replay, so the banners and the menu entry are gone when the
            // match starts over. The false goes on to onPause, where the continue button passes
            // true.
            SetPause(false, false);
            if (IMatch* match = IMatch::Current()) match->Replay();
        });
    if (Button* b = ui.buttonGameSettings.Get())
        b->onClick.AddListener([this] {
            Decide();
            SetButtonEnable(false);
            GetObject().SetActive(false);
            platform::PlatformServices::Ads()
                .DestroyBanners();  // a banner would hide the page's close button
            // The page must be active before the wait begins, as the waiting loop ends as soon as
            // it finds the page inactive.
            if (Object* settings = uiParam.objGameSettings.Get()) settings->SetActive(true);
            (void)WaitSettingsCloseAsync();
            if (Button* close = uiParam.buttonExitGameSettings.Get())
                if (IMatch* match = IMatch::Current()) match->PushMenu(*close);
        });
    if (Button* b = ui.buttonExitToTitle.Get())
        b->onClick.AddListener([this] {
            Decide();
            if (!isExit) (void)ExitToTitleAsync();
        });
}

// Looks at the page once a frame and restores the menu when it is closed, whether by its own
// button, by B or by SetPause. The steps after the loop therefore serve all three ways.
Task<> MenuPause::WaitSettingsCloseAsync() {
    CancellationToken token = DestroyToken();
    Ref<Object> settings = uiParam.objGameSettings;
    while (settings && settings->ActiveSelf()) {
        input::InputManager* input = input::InputManager::Instance();
        if (input && input->GetButtonDown(input::ButtonID::B, 0)) settings->SetActive(false);
        // After B, this skips the extra frame and restores the menu at once.
        if (!settings->ActiveSelf()) break;
        co_await NextFrame(token);
    }
    // The page's close button pops its own entry; B and a close request from the game do not, and a
    // dead entry on top would leave the back key without effect for the rest of the match.
    if (Button* close = uiParam.buttonExitGameSettings.Get())
        if (IMatch* match = IMatch::Current()) match->PopMenu(*close);
    if (SystemManager* system = SystemManager::Current()) (void)system->SaveAsync();
    SetButtonEnable(true);
    GetObject().SetActive(true);
    // During an exit the banners stay away, as SetPause would no longer remove them.
    if (!isExit) ShowPauseBanners();
}

// Supplies the real service, cache and match to the overload below, which holds the order of steps
// and the error handling. The points are read once here, before any waiting.
Task<> MenuPause::ExitToTitleAsync() {
    IMatch* match = IMatch::Current();
    int32_t meatPoint = match ? match->GetMeatPoint() : 0;
    Sync sync = [meatPoint](CancellationToken token) {
        return PlayfabManagerEx::AddMeatPointAsync(PlayfabManager::Instance(), meatPoint, token);
    };
    auto apply = [](int32_t balance) {
        if (SystemManager* system = SystemManager::Current()) system->netDataCache.meatPoint = balance;
    };
    auto title = [] {
        if (IMatch* m = IMatch::Current()) m->ExitToTitle();
    };
    co_await ExitToTitleAsync(meatPoint, sync, apply, title, DestroyToken());
}

// A failed sync does not keep the player from the title; cancellation or any other failure does.
// In that case the menu is made usable again and the exception reaches the caller.
Task<> MenuPause::ExitToTitleAsync(int32_t meatPoint, Sync sync, std::function<void(int32_t)> applyBalance,
                                   std::function<void()> requestTitle, CancellationToken token) {
    if (isExit) co_return;
    // Set before the first wait, so a second press during the sync cannot send the points twice.
    // It stays set once the title has been requested.
    isExit = true;
    SetButtonEnable(false);
    bool titleRequested = false;
    // The menu may be destroyed while the sync is awaited. This reference tells whether its
    // members can still be touched afterwards.
    Ref<MenuPause> self(*this);
    std::exception_ptr failure;
    try {
        token.ThrowIfCancelled();
        std::optional<int32_t> balance;
        // With 0 points or fewer nothing is sent, and the cached balance is left as it is.
        if (meatPoint >= 1) {
            try {
                std::pair<int32_t, int32_t> result = co_await sync(token);
                token.ThrowIfCancelled();
                balance = result.first;
            } catch (const OperationCancelled&) {
                // Caught ahead of the general case, which would otherwise log a cancellation as a
                // failed sync and go on to the title.
                throw;
            } catch (const std::exception& error) {
                Log::Warning(
                    "[MenuPause] Currency sync failed; returning to title without changing the cached "
                    "balance ({}).",
                    ShortTypeName(error));
            }
        }
        // Reached after a failed sync too, where the check inside the inner try was skipped. The
        // balance and the title request are each preceded by a check, so neither happens after
        // cancellation.
        token.ThrowIfCancelled();
        if (balance) applyBalance(*balance);
        token.ThrowIfCancelled();
        requestTitle();
        titleRequested = true;
    } catch (...) {
        // The exception is held until the menu has been restored, then thrown again as the last
        // step.
        failure = std::current_exception();
    }
    // A way out that did not reach the title lets the player try again.
    if (!titleRequested && self) {
        isExit = false;
        SetButtonEnable(true);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qz
