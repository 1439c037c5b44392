/*
 * Wires six buttons to one coroutine, StartOnlineAsync, which is told apart by the mode bound to
 * each. The starting flag guards that coroutine and tells OnEnabled whether the buttons may come
 * back on. A start that hides this object leaves the buttons off, and OnEnabled turns them on when
 * the object is shown again. A failed login shows a label built on first use, and
 * networkMessageGeneration decides which of several overlapping messages may hide it.
 */
#include "shell/online/Online.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "shell/online/Password.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;

namespace {

SystemManager* System() {
    return SystemManager::Current();
}

}  // namespace

void Online::OnCreated() {
    // Pairs of member pointer and mode let one loop wire the buttons; an entry whose reference is
    // empty is passed over.
    const std::array<std::pair<Ref<Button> UIParam::*, OnlineMode>, 6> buttons{{
        {&UIParam::buttonQuickMatch, OnlineMode::Quick},
        {&UIParam::buttonFriendMatch_Host, OnlineMode::Friend_Host},
        {&UIParam::buttonFriendMatch_Client, OnlineMode::Friend_Client},
        {&UIParam::buttonFreeMulti_Quick, OnlineMode::FreeMulti_Quick},
        {&UIParam::buttonFreeMulti_Host, OnlineMode::FreeMulti_Host},
        {&UIParam::buttonFreeMulti_Client, OnlineMode::FreeMulti_Client},
    }};
    for (const auto& [field, mode] : buttons)
        if (Button* button = (uiParam.*field).Get())
            button->onClick.AddListener([this, mode] { (void)StartOnlineAsync(mode); });
}

void Online::OnEnabled() {
    // The panel may be shown again during a start, which must keep its buttons off.
    if (!starting) SetButtonEnable(true);
}

void Online::SetButtonEnable(bool isEnable) {
    for (Ref<Button>* button :
         {&uiParam.buttonQuickMatch, &uiParam.buttonFriendMatch_Host, &uiParam.buttonFriendMatch_Client,
          &uiParam.buttonFreeMulti_Quick, &uiParam.buttonFreeMulti_Host, &uiParam.buttonFreeMulti_Client})
        if (Button* b = button->Get()) b->SetInteractable(isEnable);
}

Task<> Online::StartOnlineAsync(OnlineMode mode) {
    // One start at a time: the buttons are off until this one has either left or given up.
    if (starting) co_return;
    starting = true;
    SetButtonEnable(false);
    bool transitioned = false;
    try {
        // Looked up again after the wait below, because the manager may have changed or gone while
        // the coroutine was suspended.
        SystemManager* system = System();
        bool loggedIn = system && co_await system->EnsureNetworkLoggedInAsync();
        if (DestroyToken().IsCancelled()) co_return;  // the title went away meanwhile
        if (!loggedIn) {
            // A missing manager ends here as well as a refused login. The message runs as a task
            // of its own, so the buttons return without waiting for it to be hidden.
            Log::Error("[Online] EOSへログインできないためオンラインを開始できません。");
            (void)ShowNetworkUnavailableMessageAsync();
        } else if ((system = System())) {
            system->PlayDecideSE();
            system->onlineMode = mode;
            if (mode == OnlineMode::Friend_Client || mode == OnlineMode::FreeMulti_Client) {
                transitioned = true;
                GetObject().SetActive(false);
                // The mode has to be set before the panel is activated, since Password::OnEnabled
                // picks its title from TargetMode.
                if (Password* password = uiParam.password.Get()) password->TargetMode = mode;
                if (Object* panel = uiParam.objPassword.Get()) panel->SetActive(true);
            } else {
                transitioned = true;
                SceneManager::Load(TableScene);
            }
        }
    } catch (const OperationCancelled&) {
        // Cancellation is passed on, not logged as a failure, and skips the cleanup below.
        throw;
    } catch (const std::exception& error) {
        Log::Error("[Online] オンライン開始処理で例外: {}", error.what());
    }
    starting = false;
    if (!transitioned) {
        if (SystemManager* system = System()) system->onlineMode = OnlineMode::None;
        SetButtonEnable(true);
        if (EventSystem* events = EventSystem::Current()) events->SetSelected(nullptr);
    }
}

std::string Online::NetworkUnavailableText() {
    return TextUtils::GetTextOrFallback(
        TextIdNetworkUnavailable,
        "オンラインサービスに接続できません。\n通信環境を確認してもう一度お試しください。",
        "Cannot connect to the online service.\nCheck your connection and try again.",
        "无法连接到在线服务。\n请检查网络后重试。", "無法連線到線上服務。\n請確認網路後重試。");
}

Task<> Online::ShowNetworkUnavailableMessageAsync() {
    // Each call takes the next number. If call 1 is waiting when call 2 starts, call 1 wakes with
    // 1 against 2 and returns, leaving the label for call 2 to hide after its own full delay.
    const int generation = ++networkMessageGeneration;
    co_await EnsureNetworkUnavailableTextAsync();
    if (generation != networkMessageGeneration) co_return;
    if (Label* label = networkUnavailableText.Get()) {
        label->SetText(NetworkUnavailableText());
        label->GetObject().SetActive(true);
    }
    co_await Delay(NetworkMessageSeconds, Clock::Unscaled, DestroyToken());
    if (generation != networkMessageGeneration) co_return;
    if (Label* label = networkUnavailableText.Get()) label->GetObject().SetActive(false);
}

Task<> Online::EnsureNetworkUnavailableTextAsync() {
    if (networkUnavailableText) co_return;
    Object& object = Object::Create("NetworkUnavailableMessage", &GetObject());
    AddRect(object).Place({0.5f, 1}, {900, 120}, {0, -40}, {0.5f, 1});
    auto& label = object.AddComponent<Label>();
    label.SetFontSize(34);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(true);
    label.color = Color(1, 0.75f, 0.55f, 1);
    // Lets pointer hits pass through the text to buttons under it.
    label.raycastTarget = false;
    // Readable over whatever the panel shows behind it.
    label.effects.outlineWidth = 0.15f;
    label.effects.outlineColor = Colors::Hex(0x140E0C);
    TextSetting::ApplyBodyFont(&label, &GetObject());
    object.AddComponent<TextSetting>();
    object.SetActive(false);
    networkUnavailableText = Ref<Label>(label);
}

}  // namespace qz
