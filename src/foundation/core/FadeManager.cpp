/*
 * Drives the alpha of a full-screen image with a tween and lets the caller await its end. Both
 * public fades go through Fade, which keeps the running tween's id in `fade`; only the fade-out
 * hides the image afterwards.
 */
#include "foundation/core/FadeManager.h"

#include <memory>

#include "engine/tween/Tween.h"

namespace qz::core {

using engine::Color;
using engine::Tween;

void FadeManager::SetEnableScreen(bool isEnable) {
    if (auto* image = screenImage.Get()) image->SetEnabled(isEnable);
}

void FadeManager::SetScreenColor(Color color) {
    if (auto* image = screenImage.Get()) image->color = color;
}

engine::Task<> FadeManager::FadeInAsync(Color color, float fadeSec) {
    SetEnableScreen(true);
    co_await Fade(color, 0, 1, fadeSec);
}

engine::Task<> FadeManager::FadeOutAsync(Color color, float fadeSec) {
    co_await Fade(color, 1, 0, fadeSec);
    // The manager may have been destroyed during the wait, so it is checked before its members are
    // used again.
    if (IsAlive()) SetEnableScreen(false);
}

engine::Task<> FadeManager::Fade(Color color, float from, float to, float fadeSec) {
    engine::Image* image = screenImage.Get();
    engine::RectTransform* rect = sreenImageTransform.Get();
    // Without a cover or rectangle the fade ends at once and nothing is awaited.
    if (!image || !rect) co_return;
    // The tween's getter reads this alpha, so the starting value has to be in place before the
    // tween is built.
    image->color = Color(color.r, color.g, color.b, from);
    // Two running tweens would both write the same alpha.
    Tween::Cancel(fade);
    // The flag is shared because the waiting coroutine and the tween's callback both hold it, and
    // either may be gone before the other.
    auto finished = std::make_shared<bool>(false);
    engine::Ref<engine::Image> target(image);
    fade = Tween::Property<float>(
               *rect, [target] { return target ? target->color.a : 0.0f; },
               [target](const float& a) {
                   if (target) target->color.a = a;
               },
               to, fadeSec)
               .Clock(engine::TweenClock::Real)
               .OnComplete([this, finished] {
                   *finished = true;
                   fade = engine::NoTween;
               });
    // A destroyed manager or cover ends the wait too: its tween never completes.
    co_await engine::WaitUntil([this, finished, target] { return *finished || !IsAlive() || !target; });
}

void FadeManager::OnDestroyed() {
    if (auto* rect = sreenImageTransform.Get()) Tween::Cancel(rect->GetObject());
}

}  // namespace qz::core
