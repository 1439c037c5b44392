// Ease curves: how a tween's progress from 0 to 1 turns into the share of the way travelled. The back
// curves overshoot, so the share may leave [0, 1] on the way.
#pragma once

namespace qz::engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    OutQuart,
    InOutSine,
    InBack,
    OutBack,
};

// The share of the way at progress t in [0, 1]; 0 at t = 0 and 1 at t = 1 for every curve.
float Eased(Ease ease, float t);

}  // namespace qz::engine
