// Covers the screen with one colour and uncovers it again, each with a timed fade on real time, so that a
// frozen game still fades.
#pragma once

#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "foundation/core/SingletonComponent.h"

namespace qz::core {

class FadeManager : public SingletonComponent<FadeManager> {
public:
    engine::Ref<engine::Image> screenImage;                  // the full-screen cover
    engine::Ref<engine::RectTransform> sreenImageTransform;  // its rectangle; the fades run on it

    // From clear to `color` over `fadeSec`; the cover stays up.
    engine::Task<> FadeInAsync(engine::Color color, float fadeSec);
    // From `color` to clear, then the cover is hidden.
    engine::Task<> FadeOutAsync(engine::Color color, float fadeSec);
    void SetEnableScreen(bool isEnable);
    void SetScreenColor(engine::Color color);

protected:
    // Its own clean-up: stops the fade. A fade under way ends quietly.
    void OnDestroyed() override;

private:
    engine::Task<> Fade(engine::Color color, float from, float to, float fadeSec);
    int fade = engine::NoTween;
};

}  // namespace qz::core
