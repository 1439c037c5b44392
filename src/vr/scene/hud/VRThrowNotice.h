// A friendly reminder, shown the first time in a run that the player throws meat in the headset: a small
// panel fades in a little below the centre of the view, stays at least four seconds and fades out only
// once the player has taken hold of meat again. It stops while the game is paused.
#pragma once

#include <limits>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRThrowNotice : public engine::Component {
public:
    static constexpr int TextIdTitle = 2033, TextIdBody = 2034;
    static constexpr float FadeInDuration = 0.25f, MinHoldDuration = 4.0f, FadeOutDuration = 0.4f;
    static constexpr float RiseDistance = 20;  // canvas units risen while fading in
    static constexpr float PanelWidth = 900, PanelHeight = 160;
    static constexpr float PanelRightDegrees = 0, PanelDownDegrees = 12;
    static constexpr float AccentBarWidth = 8;
    static constexpr float MinTotalDuration = FadeInDuration + MinHoldDuration + FadeOutDuration;
    static inline const engine::Color ColorPanel{0, 0, 0, 0.72f}, ColorAccent{1, 0.48f, 0.06f, 1},
        ColorTitle{1, 0.78f, 0.45f, 1};

    // Shows the notice when it has not been shown in this run; true when it did.
    static bool ShowOnce();
    static bool ShouldShow() { return !shownThisSession; }
    // The player holds meat again: the notice may fade once its minimum time is up.
    static void Dismiss();
    // A new run shows the notice again.
    static void ResetSession() { shownThisSession = false; }
    static VRThrowNotice* Current() { return current; }
    // The panel's rest place on the head-locked canvas: seen 12 degrees below the view's centre.
    static engine::Vec2 PanelAnchoredPosition();

    struct Frame {
        float alpha = 0, rise = 0;
        bool finished = false;
    };
    // The look at `time` seconds after it appeared, dismissed at `dismissedAt` (infinity: not yet).
    static Frame Evaluate(float time, float dismissedAt);

    float Elapsed() const { return elapsed; }
    engine::RectTransform* Panel() const { return panel.Get(); }
    float Alpha() const;

protected:
    void OnStep() override;
    void OnDestroyed() override;

private:
    static VRThrowNotice& Create();
    void Build();

    engine::Ref<engine::RectTransform> panel;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float elapsed = 0;
    float dismissedAt = std::numeric_limits<float>::infinity();

    static inline bool shownThisSession = false;
    static inline VRThrowNotice* current = nullptr;
};

}  // namespace qz::vr
