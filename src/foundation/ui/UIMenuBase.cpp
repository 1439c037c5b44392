/*
 * Runs a panel's opening and closing as coroutines and tracks the panels on one static stack. Open
 * and Close check whether the change is allowed, then start OpenAsync or CloseAsync, which hold
 * isPlaying until they finish. Opening pushes the panel at once; closing removes it only from the
 * top, and TryPeekMenu later drops entries that are no longer active. PopMenuStack relies on that
 * to find the panel a back action should close.
 */
#include "foundation/ui/UIMenuBase.h"

#include "engine/core/Log.h"
#include "foundation/ui/AnimationUtil.h"

namespace qz::core {

void UIMenuBase::OnCreated() {
    if (!uiBaseParam) {
        engine::Log::Warning("[UIMenuBase] uiBaseParam is null on '{}'.", GetObject().Name());
        // The empty record lets the other methods use uiBaseParam without a null check; with no
        // root object in it, Close returns false.
        uiBaseParam = std::make_shared<UIBaseParam>();
    }
    // The listeners hold a reference that can be tested instead of the bare pointer, so a click
    // after the panel is gone does nothing.
    engine::Ref<UIMenuBase> self(this);
    for (auto& button : uiBaseParam->buttonOpens)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Open(1);
            });
    for (auto& button : uiBaseParam->buttonCloses)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close(true);
            });
    // The speed goes to the animator, so a panel open by default shows ten times as fast as one
    // opened by its button.
    if (isDefaultOpen) Open(10);
}

bool UIMenuBase::IsActive() const {
    return isPlaying || (uiBaseParam && uiBaseParam->rootObject && uiBaseParam->rootObject->ActiveSelf());
}

bool UIMenuBase::Open(float speed) {
    engine::Object* root = uiBaseParam->rootObject.Get();
    if (root && root->ActiveSelf()) return false;
    OpenAsync(speed).Forget();
    return true;
}

engine::Task<> UIMenuBase::OpenAsync(float speed) {
    isPlaying = true;
    // Pushed before the delay: a back action in the meantime finds this panel on top, and Close
    // refuses because isPlaying is set, so no panel below is closed instead.
    menuStack.emplace_back(this);
    if (uiBaseParam->openDelayTime > 0) {
        try {
            co_await engine::Delay(uiBaseParam->openDelayTime, DestroyToken());
        } catch (const engine::OperationCancelled&) {
            co_return;  // destroyed while waiting
        }
    }
    if (auto* root = uiBaseParam->rootObject.Get()) root->SetActive(true);
    if (auto* animator = uiBaseParam->animator.Get()) {
        animator->speed = speed;
        animator->SetBool("bShow", true);
    }
    isPlaying = false;
}

bool UIMenuBase::Close(bool buttonClose) {
    engine::Object* root = uiBaseParam->rootObject.Get();
    if (isPlaying || !root || !root->ActiveSelf()) return false;
    if (buttonClose && !canButtonClose) return false;
    if (IsBlockBackFromKey) return false;
    CloseAsync().Forget();
    return true;
}

engine::Task<> UIMenuBase::CloseAsync() {
    engine::CancellationToken token = DestroyToken();
    isPlaying = true;
    // Off the stack when it is the newest; a panel closed under another stays where it is.
    while (!menuStack.empty()) {
        UIMenuBase* top = menuStack.back().Get();
        // Destroyed panels are cleared away first, so the comparison below is made with the newest
        // living one.
        if (!top) {
            menuStack.pop_back();
            continue;
        }
        if (top == this) menuStack.pop_back();
        break;
    }
    try {
        if (uiBaseParam->closeDelayTime > 0) co_await engine::Delay(uiBaseParam->closeDelayTime, token);
        if (auto* animator = uiBaseParam->animator.Get()) {
            animator->speed = 1;
            animator->SetBool("bShow", false);
        }
        for (int i = 0; i < 3; ++i) co_await engine::NextFrame(token);
        // Without an animator this wait ends at once, so such a panel hides after the delay and
        // three frames.
        co_await AnimationUtil::WaitForAnimationAsync(uiBaseParam->animator, 0,
                                                      engine::Animator::StringToHash("Out"), token, false);
    } catch (const engine::OperationCancelled&) {
        co_return;  // destroyed during the close
    }
    // The root is hidden only after "Out" has played, otherwise the hiding animation would be cut
    // off.
    if (auto* root = uiBaseParam->rootObject.Get()) root->SetActive(false);
    isPlaying = false;
}

bool UIMenuBase::TryPeekMenu(UIMenuBase*& menu) {
    // Destroyed panels, and panels closed while another lay above them, leave from the top: a closed
    // panel left on the stack would otherwise block the back action for good.
    while (!menuStack.empty()) {
        UIMenuBase* top = menuStack.back().Get();
        // IsActive also holds during a transition, so a panel still in its opening delay stays on
        // the stack although its root is hidden.
        if (top && top->IsActive()) {
            menu = top;
            return true;
        }
        menuStack.pop_back();
    }
    menu = nullptr;
    return false;
}

void UIMenuBase::PopMenuStack() {
    UIMenuBase* menu = nullptr;
    // The back action counts as a button close, so a panel with canButtonClose off stays open too.
    if (TryPeekMenu(menu) && !menu->IsBlockBackFromKey) menu->Close(true);
}

}  // namespace qz::core
