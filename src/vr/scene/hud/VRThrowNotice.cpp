/*
 * Shows a short reminder panel at most once per session and runs its whole life from one clock.
 * ShowOnce sets the session flag and calls Create, which hangs the notice on the head-locked
 * canvas and builds the panel. From then on OnStep adds to elapsed and applies what Evaluate
 * returns for that time, while Dismiss only stamps the moment from which fading is allowed. When
 * Evaluate reports the end, the object destroys itself and OnDestroyed clears the shared current
 * pointer.
 */
#include "vr/scene/hud/VRThrowNotice.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "foundation/core/GameDeltaTime.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

namespace qz::vr {

using namespace engine;

namespace {

RectTransform& Box(Object& o, Vec2 size, Vec2 at) {
    RectTransform& rect = AddRect(o);
    rect.Place({0.5f, 0.5f}, size, at);
    return rect;
}

// The flat game's root canvas, where the body font of the language is found.
const Object* FontRoot() {
    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    const Object* root = nullptr;
    // Each canvas found on the way up replaces the last, so the outermost one wins. The result is
    // null when the tag or a canvas is absent.
    for (Object* o = cursorRoot; o; o = o->Parent())
        if (o->GetComponent<Canvas>()) root = o;
    return root;
}

Label& Text(Object& parent, Vec2 size, Vec2 at, const std::string& text, Color color, float minSize,
            float maxSize) {
    Object& o = Object::Create("Label", &parent);
    Box(o, size, at);
    auto& label = o.AddComponent<Label>();
    label.raycastTarget = false;
    label.color = color;
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetAutoSize(true, minSize, maxSize);
    TextSetting::ApplyBodyFont(&label, FontRoot());
    label.SetText(text);
    return label;
}

}  // namespace

Vec2 VRThrowNotice::PanelAnchoredPosition() {
    // The y axis points up here, so an angle below the centre becomes a negative offset.
    return {VRHudLock::CanvasUnitsForAngle(PanelRightDegrees),
            -VRHudLock::CanvasUnitsForAngle(PanelDownDegrees)};
}

bool VRThrowNotice::ShowOnce() {
    if (shownThisSession) return false;
    // The flag outlives the notice itself, so only ResetSession lets another one appear.
    shownThisSession = true;
    Create();
    return true;
}

void VRThrowNotice::Dismiss() {
    // Only the first dismissal counts; a later stamp would push the start of the fade back. The
    // stamp is in the notice's own elapsed time, so paused time is left out.
    if (current && current->dismissedAt == std::numeric_limits<float>::infinity())
        current->dismissedAt = current->elapsed;
}

VRThrowNotice::Frame VRThrowNotice::Evaluate(float time, float dismissedAt) {
    if (time < FadeInDuration) {
        // The factor 4 is the inverse of FadeInDuration, so the two must change together. The
        // easing starts fast and settles: at 0.125 s t is 0.5 and the result 0.75.
        const float t = std::clamp(time * 4, 0.0f, 1.0f);
        const float eased = 1 - (1 - t) * (1 - t);
        return {eased, eased, false};
    }
    // Fading starts no earlier than 4.25 s. Dismissed at 1 s, the notice fades from 4.25 to 4.65
    // s; dismissed at 10 s, from 10 to 10.4 s. While dismissedAt is infinity, the start is never
    // reached.
    const float start = std::max(dismissedAt, FadeInDuration + MinHoldDuration);
    if (time < start) return {1, 1, false};
    const float f = (time - start) / FadeOutDuration;
    if (f >= 1) return {0, 1, true};
    return {1 - f, 1, false};
}

VRThrowNotice& VRThrowNotice::Create() {
    VRHudLock& lock = VRHudLock::GetOrCreate();
    Object& o = Object::Create("VRThrowNotice");
    RectTransform& rect = AddRect(o);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    auto& group = o.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    group.interactable = false;
    group.alpha = 0;
    auto& notice = o.AddComponent<VRThrowNotice>();
    notice.canvasGroup = Ref<CanvasGroup>(group);
    current = &notice;
    lock.AttachContent(&rect);
    // The stretched notice keeps filling the canvas it now hangs on.
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    notice.Build();
    // Attached after Build because it scans the children at once; panel, bar and texts must
    // already exist to be caught by that first scan.
    VRUIAlwaysOnTop::Attach(&o);
    return notice;
}

void VRThrowNotice::Build() {
    Object& p = Object::Create("Panel", &GetObject());
    // Starts RiseDistance below the rest place, the same spot OnStep computes for a rise of 0, so
    // the first step makes no jump.
    panel = Ref<RectTransform>(
        Box(p, {PanelWidth, PanelHeight}, PanelAnchoredPosition() - Vec2(0, RiseDistance)));
    auto& bg = p.AddComponent<Image>();
    bg.color = ColorPanel;
    bg.raycastTarget = false;
    bg.cornerRadius = 14;
    Object& accent = Object::Create("Accent", &p);
    // Flush with the panel's left edge: half the panel is 450, less half the bar's width of 4,
    // gives 446.
    Box(accent, {AccentBarWidth, PanelHeight}, {-446, 0});
    auto& bar = accent.AddComponent<Image>();
    bar.color = ColorAccent;
    bar.raycastTarget = false;
    Text(p, {844, 52}, {4, 36},
         TextUtils::GetTextOrFallback(TextIdTitle, "おねがい", "Friendly reminder", "温馨提示", "溫馨提示"),
         ColorTitle, 26, 34);
    Text(p, {844, 66}, {4, -22},
         TextUtils::GetTextOrFallback(TextIdBody, "本物のお店では、お肉を投げないでくださいね",
                                      "Please don't throw meat at a real restaurant!",
                                      "在真正的Brasolin店里，可不要扔肉哦",
                                      "在真正的Brasolin店裡，可不要丟肉喔"),
         Colors::White, 28, 42);
}

float VRThrowNotice::Alpha() const {
    const CanvasGroup* group = canvasGroup.Get();
    return group ? group->alpha : 0.0f;
}

void VRThrowNotice::OnStep() {
    if (GameDeltaTime::IsPause) return;  // the notice waits with the game
    // Unscaled time keeps the durations in real seconds whatever the game's time scale.
    elapsed += Time::UnscaledDeltaTime();
    const Frame frame = Evaluate(elapsed, dismissedAt);
    if (CanvasGroup* group = canvasGroup.Get()) group->alpha = frame.alpha;
    if (RectTransform* p = panel.Get())
        p->SetAnchoredPosition(PanelAnchoredPosition() + Vec2(0, -1) * (1 - frame.rise) * RiseDistance);
    if (frame.finished) GetObject().Destroy();
}

void VRThrowNotice::OnDestroyed() {
    // After ResetSession a newer notice may already be current while an older one still fades; the
    // old one must not clear it.
    if (current == this) current = nullptr;
}

}  // namespace qz::vr
