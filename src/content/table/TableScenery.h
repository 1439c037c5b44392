// The table as a picture with nothing to play: the restaurant, the grill glowing under a few pieces on
// the grate, the dishes and the warm light over it all, seen from a little behind the near chair. The
// title shows it behind its menus.
#pragma once

namespace qz::content {

// Builds it, with its own main camera, in the scene being built.
void BuildTableScenery();

}  // namespace qz::content
