/*
 * Clamps progress and puts it through the chosen curve's formula, so progress outside 0 to 1 holds
 * at the curve's ends.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace qz::engine {

float Eased(Ease ease, float t) {
    t = Math::Clamp01(t);
    constexpr float Overshoot = 1.70158f;  // a back curve's swing: about 10% past either end
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::OutQuart: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(Math::Pi * t));
        // Stays below 0 until t reaches 1.70158 / 2.70158, about 0.63, then climbs to 1.
        case Ease::InBack: return t * t * ((Overshoot + 1.0f) * t - Overshoot);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((Overshoot + 1.0f) * u + Overshoot);
        }
    }
    return t;
}

}  // namespace qz::engine
