/*
 * Static helpers that put a spot light over a board, switch scoreboard and light together, and
 * show a scored throw's label. They keep no state: the games hold the light and scoreboard and
 * pass them in on each call.
 */
#include "vr/minigames/ThrowGameFeedback.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "match/hud/ScoreLabelManager.h"
#include "shell/sound/SoundManager.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"

namespace qz::vr {

using namespace engine;

Light* ThrowGameFeedback::FindOrAddLight(Component& game, Transform& board, const SpotLightSpec& spec) {
    if (Light* own = game.GetObject().GetComponentInChildren<Light>()) return own;
    // The floor keeps the divisions below from dividing by zero on a board scaled to nothing.
    const float s = std::max(board.LossyScale().x, 0.0001f);
    Object& object = Object::Create(spec.name, &board.GetObject());
    // Only the reach is divided by the scale: 1.1 m before a board of scale 2 is 0.55 local units.
    object.GetTransform().SetLocalPosition({0, spec.height, spec.reach / s});
    object.GetTransform().SetLocalRotation(Math::LookRotation({0, -spec.height, -spec.reach / s}, Math::Up));
    auto& light = object.AddComponent<Light>();
    light.type = LightType::Spot;
    light.range = spec.range;
    light.spotAngle = spec.spotAngle;
    light.innerSpotAngle = spec.innerSpotAngle;
    light.intensity = LightIntensity;
    light.color = {1, 0.93f, 0.82f, 1};
    light.shadows = false;
    return &light;
}

void ThrowGameFeedback::ApplyPower(VRWallScoreboard* scoreboard, Light* light, bool on, bool playSound) {
    if (scoreboard) {
        // Read before the switch, so that only a change from off to on clicks.
        const bool was = scoreboard->IsPowered();
        scoreboard->SetPowered(on);
        if (!was && on && playSound)
            if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::Click, 0.8f, 0, false);
    }
    if (light) light->intensity = on ? LightIntensity : LightIntensity * UnpoweredLightRatio;
}

void ThrowGameFeedback::ShowLabel(const std::string& text, Vec3 at, const void* owner) {
    VRScoreLabelPresenter* presenter = VRScoreLabelPresenter::Current();
    // The flat label is the fallback for both no presenter and a refused label.
    if (!presenter || !presenter->ShowAt(text, ScoreType::Common, at, LabelScale, LabelHold,
                                         VRScoreLabelPresenter::ThrowLabelColor, owner))
        ScoreLabelManager::Show(text, ScorePos::Solo, ScoreType::Common);
}

}  // namespace qz::vr
