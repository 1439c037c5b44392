/*
 * Sells a locked mode for meat points: a press sends the price and the wanted unlock flags to the
 * server, and the returned balance goes into SystemManager's cache. Title::UpdateUI then redraws
 * the covers from that cache, after a failure too, once the server's values have been fetched
 * again.
 */
#include "shell/title/UnlockButton.h"

#include "backend/PlayfabManager.h"
#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "shell/title/Title.h"
#include "shell/title/TitleLog.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

int32_t UnlockButton::Price() {
    SystemManager* system = SystemManager::Current();
    return system && system->CommonData ? system->CommonData->GetInt(220) : 0;
}

void UnlockButton::Initialize() {
    Button* button = uiParam.button.Get();
    if (!button) return;
    button->onClick.AddListener([this] {
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
        (void)UnlockAsync(unlockFlags);
    });
}

void UnlockButton::UpdateUI() {
    SystemManager* system = SystemManager::Current();
    if (!system) return;
    const NetDataCache& cache = system->netDataCache;
    GetObject().SetActive(!HasFlag(cache.unlockFlags, unlockFlags));
    if (Button* button = uiParam.button.Get()) button->SetInteractable(cache.meatPoint >= Price());
    if (Label* price = uiParam.textPrice.Get()) price->SetText(std::to_string(Price()));
}

Task<> UnlockButton::UnlockAsync(UnlockFlags unlock) {
    CancellationToken token = DestroyToken();
    int32_t price = Price();
    // Blocks a second purchase while this one runs; the closing UpdateUI enables the button again
    // if the balance allows.
    if (Button* button = uiParam.button.Get()) button->SetInteractable(false);
    SystemManager* system = SystemManager::Current();
    if (!system) co_return;
    // Sends the whole set, not just the new flag: with 1 held and 4 bought, 5 goes up.
    UnlockFlags wanted = system->netDataCache.unlockFlags | unlock;
    bool failed = false;
    try {
        int32_t balance =
            co_await PlayfabManagerEx::UnlockModeAsync(PlayfabManager::Instance(), price, wanted, token);
        if (SystemManager* now = SystemManager::Current()) {
            // Merges into the flags as they are now, so an unlock that finished during the wait is
            // kept.
            now->netDataCache.unlockFlags = now->netDataCache.unlockFlags | unlock;
            now->netDataCache.meatPoint = balance;
        }
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Log::Warning("[Unlock] モードの解放に失敗したため、サーバーの値を取り直す: {}", ErrorTypeName(error));
        failed = true;
    }
    // A catch block cannot contain co_await, so the flag carries the failure out here.
    if (failed)
        if (SystemManager* now = SystemManager::Current()) co_await now->ResyncAfterFailureAsync(token);
    if (Title* title = Title::Instance()) title->UpdateUI();
}

}  // namespace qz
