// The table as a picture with nothing to play: the restaurant, the grill glowing under a few pieces on
// the grate, the dishes and the warm light over it all, seen from a little behind the near chair. The
// title shows it behind its menus.
#pragma once

#include "engine/core/Math.h"

namespace qz::engine {
class Object;
}

namespace qz::content {

// Where the title's camera stands: its place and its pitch, yaw and roll in degrees.
struct CameraPose {
    engine::Vec3 position;
    engine::Vec3 euler;
};
// Over the table, from behind the near chair; and square before the far wall's board.
inline constexpr CameraPose TableView{{0.0f, 0.80f, -1.05f}, {19.4f, 0.0f, 0.0f}};
inline constexpr CameraPose FarWallView{{0.0f, 0.84f, 0.30f}, {0.0f, 0.0f, 0.0f}};

// Builds it in the scene being built; returns its main camera, standing at TableView.
engine::Object& BuildTableScenery();

}  // namespace qz::content
