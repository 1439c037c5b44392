/*
 * Sets the text, replays a scale pop and starts a hide timer stamped with a new generation; an
 * older timer that wakes finds another number and does nothing.
 */
#include "match/hud/ComboIndicator.h"

#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace qz {

using namespace engine;

void ComboIndicator::Show(const std::string& text) {
    if (uiParam.text) uiParam.text->SetText(text);
    Transform& transform = GetTransform();
    // A pop still running would go on writing the scale.
    if (tweenId != -1) Tween::Cancel(tweenId);
    // A small pop: from a little larger back to full size.
    transform.SetLocalScale(Vec3(1.3f));
    tweenId = Tween::Scale(transform, Vec3(1.0f), 0.1f, Ease::OutQuad).OnComplete([this] { tweenId = -1; });
    GetObject().SetActive(true);
    HideLaterAsync(++generation).Forget();
}

Task<> ComboIndicator::HideLaterAsync(int showing) {
    co_await Delay(ShowSeconds, Clock::Scaled, DestroyToken());
    if (showing == generation) GetObject().SetActive(false);
}

void ComboIndicator::OnDestroyed() {
    // The completion callback captures this, so the tween must not outlive it.
    if (tweenId != -1) Tween::Cancel(tweenId);
    tweenId = -1;
}

}  // namespace qz
