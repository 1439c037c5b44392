// The result presentation of the headset's scenes: for now, how it measures the restaurant for a board
// that drops from the ceiling (where the player looks from, the table, the ceiling, the wall ahead and
// the fixtures the board must not hide or hit). The darts hanger places its board with it too.
#pragma once

#include <optional>

#include "vr/menus/VRResultBoardLayout.h"

namespace qz::vr {

class VRResultPresenter {
public:
    static constexpr float FallbackCeilingY = 2.28f;

    static VRResultBoardLayout::Input CollectLayoutInput(engine::Vec2 boardSize,
                                                         std::optional<engine::Vec3> forwardOverride);
};

}  // namespace qz::vr
