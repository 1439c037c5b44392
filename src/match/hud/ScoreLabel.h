// One floating score label: pops in where a piece was eaten, holds, then fades or vanishes. Each show
// starts a new generation, so only the latest show's hold may hide the label.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class ScoreLabel : public engine::Component {
public:
    engine::Ref<engine::Label> textLabel;
    engine::Ref<engine::Object> objPerfect;  // the badge of perfect labels

    static inline const engine::Color NAGATIVE_COLOR{1.0f, 24.0f / 255.0f, 0.0f, 1.0f};
    static inline const engine::Color POSITIVE_COLOR{1.0f, 1.0f, 1.0f, 1.0f};

    float HoldSeconds = 0.7f;
    float FadeSeconds = 0.0f;  // 0 hides at once after the hold
    float PopSeconds = 0.1f;
    float PopFrom = 0.1f;
    bool PopOvershoot = false;

    std::string Text() const { return textLabel ? textLabel->Text() : std::string(); }
    // Where a label for each place stands on the 1920 x 1080 canvas.
    static engine::Vec2 PositionOf(ScorePos pos);

    void Show(const std::string& text, ScorePos pos, ScoreType type);
    void Hide();
    void FadeOutQuick(float seconds);

    bool IsBusy() const { return GetObject().ActiveSelf(); }
    int Generation() const { return showGeneration; }

protected:
    void OnDestroyed() override;

private:
    engine::Task<> HoldAsync(int generation);
    engine::Task<> FadeAsync(int generation, float seconds, float from);
    engine::CanvasGroup& FadeGroup();
    void SetOpacity(float alpha);

    int showGeneration = 0;
    engine::Ref<engine::CanvasGroup> fadeGroup;
    int tweenId_Scale = -1;
};

}  // namespace qz
