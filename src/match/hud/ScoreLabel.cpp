/*
 * Takes one label from show to hide: a tween pops it in while a coroutine waits, optionally fades
 * it and then hides it. Showing, hiding and quick fading each raise showGeneration, and a
 * coroutine whose own number is outdated ends without hiding the label. The hold runs on scaled
 * time, while both fades measure unscaled time.
 */
#include "match/hud/ScoreLabel.h"

#include "engine/core/Time.h"
#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

Vec2 ScoreLabel::PositionOf(ScorePos pos) {
    switch (pos) {
        case ScorePos::Friend1: return {-500, 320};
        case ScorePos::Friend2: return {0, 320};
        case ScorePos::Friend3: return {500, 320};
        case ScorePos::NetP2_1: return {0, -250};
        case ScorePos::NetP2_2: return {0, 300};
        case ScorePos::NetP3_1: return {0, -250};
        case ScorePos::NetP3_2: return {-550, 300};
        case ScorePos::NetP3_3: return {550, 300};
        case ScorePos::NetP4_1: return {520, -250};
        case ScorePos::NetP4_2: return {-520, -250};
        case ScorePos::NetP4_3: return {-550, 300};
        case ScorePos::NetP4_4: return {550, 300};
        // Places not listed above share this spot.
        default: return {0, -140};
    }
}

// Finds or adds the group on the first fade; until then SetOpacity does nothing and the label is
// simply opaque.
CanvasGroup& ScoreLabel::FadeGroup() {
    if (!fadeGroup) {
        CanvasGroup* group = GetObject().GetComponent<CanvasGroup>();
        if (!group) group = &GetObject().AddComponent<CanvasGroup>();
        fadeGroup = Ref<CanvasGroup>(group);
    }
    return *fadeGroup;
}

void ScoreLabel::SetOpacity(float alpha) {
    if (fadeGroup) fadeGroup->alpha = alpha;
}

void ScoreLabel::Show(const std::string& text, ScorePos pos, ScoreType type) {
    if (textLabel) {
        textLabel->color = type == ScoreType::Negative ? NAGATIVE_COLOR : POSITIVE_COLOR;
        textLabel->SetText(text);
    }
    // Set on each show, so a reused label loses the badge of an earlier perfect.
    if (objPerfect) objPerfect->SetActive(type == ScoreType::Perfect);
    AddRect(GetObject()).SetAnchoredPosition(PositionOf(pos));

    if (tweenId_Scale != -1) Tween::Cancel(tweenId_Scale);
    tweenId_Scale = -1;
    SetOpacity(1.0f);
    Transform& transform = GetTransform();
    transform.SetLocalScale(Vec3(PopFrom));
    tweenId_Scale =
        Tween::Scale(transform, Vec3(1.0f), PopSeconds, PopOvershoot ? Ease::OutBack : Ease::Linear)
            .OnComplete([this] { tweenId_Scale = -1; });

    // Raised before the hold starts, so the new hold carries the latest number and earlier holds
    // or fades stop at their next check.
    ++showGeneration;
    HoldAsync(showGeneration).Forget();
}

Task<> ScoreLabel::HoldAsync(int generation) {
    const CancellationToken token = DestroyToken();
    GetObject().SetActive(true);
    SetOpacity(1.0f);
    co_await Delay(HoldSeconds, Clock::Scaled, token);
    if (FadeSeconds > 0 && generation == showGeneration) {
        FadeGroup();
        const double start = Time::Now(Clock::Unscaled);
        for (;;) {
            const float t = static_cast<float>(Time::Now(Clock::Unscaled) - start);
            if (t >= FadeSeconds || generation != showGeneration) break;
            // With FadeSeconds at 0.5, 0.1 s into the fade gives an opacity of 0.8.
            SetOpacity(1.0f - t / FadeSeconds);
            co_await NextFrame(token);
        }
    }
    if (generation == showGeneration) Hide();
}

void ScoreLabel::Hide() {
    ++showGeneration;
    // Leaves the label opaque for its next use after a fade.
    SetOpacity(1.0f);
    GetObject().SetActive(false);
}

// Takes over from a running hold or fade and starts from the present opacity, so the label doesn't
// jump back to full first. A hidden label is left alone.
void ScoreLabel::FadeOutQuick(float seconds) {
    if (!GetObject().ActiveSelf()) return;
    ++showGeneration;
    const float from = FadeGroup().alpha;
    FadeAsync(showGeneration, seconds, from).Forget();
}

Task<> ScoreLabel::FadeAsync(int generation, float seconds, float from) {
    const CancellationToken token = DestroyToken();
    const double start = Time::Now(Clock::Unscaled);
    for (;;) {
        const float t = static_cast<float>(Time::Now(Clock::Unscaled) - start);
        // Tested before the division below, so a duration of zero goes straight to hiding.
        if (t >= seconds || generation != showGeneration) break;
        SetOpacity((1.0f - t / seconds) * from);
        co_await NextFrame(token);
    }
    if (generation == showGeneration) Hide();
}

void ScoreLabel::OnDestroyed() {
    if (tweenId_Scale != -1) Tween::Cancel(tweenId_Scale);
    tweenId_Scale = -1;
}

}  // namespace qz
