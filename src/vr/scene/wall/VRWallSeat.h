// Where the wall displays look from: the seat's eye and forward of the scene's headset bootstrap.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace qz::vr {

struct VRWallSeat {
    engine::Vec3 eye{0.0f};
    engine::Vec3 forward{0.0f, 0.0f, 1.0f};

    // The seat of the scene's first bootstrap (active ones only when asked), or none.
    static std::optional<VRWallSeat> FromBootstrap(bool activeOnly);
};

}  // namespace qz::vr
