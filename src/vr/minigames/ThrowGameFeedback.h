// What the two throwing games show around their boards alike: the spot light over a board, the power
// of its scoreboard and light, and the floating label of a scored throw.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "vr/scene/wall/VRWallScoreboard.h"

namespace qz::vr {

class ThrowGameFeedback {
public:
    static constexpr float LightIntensity = 2.5f;
    // A board nobody plays at keeps this share of its light.
    static constexpr float UnpoweredLightRatio = 0.4f;
    static constexpr float LabelScale = 3.5f, LabelHold = 2.0f;

    // A spot light `height` above the board's centre in the board's own units and `reach` metres in
    // front of its face, aimed at the centre.
    struct SpotLightSpec {
        const char* name;
        float height, reach;
        float range, spotAngle, innerSpotAngle;
    };

    // The light on the game's object or its active children, used as it is; otherwise a new one.
    static engine::Light* FindOrAddLight(engine::Component& game, engine::Transform& board,
                                         const SpotLightSpec& spec);
    // Switches scoreboard and light on or off; a scoreboard coming on clicks when `playSound`.
    static void ApplyPower(VRWallScoreboard* scoreboard, engine::Light* light, bool on, bool playSound);
    // A floating label at a world point, from the headset's presenter or else the flat screen's.
    static void ShowLabel(const std::string& text, engine::Vec3 at, const void* owner);
};

}  // namespace qz::vr
