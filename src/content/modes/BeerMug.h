// The free table's mug of beer with its drinking animation, the camera's tipsy sway and the screen's
// wobble.
#pragma once

#include "engine/scene/Object.h"
#include "match/Beer.h"

namespace qz::content {

// The mug stands on `table`; the wobble is drawn over `canvas`.
Beer& AddBeerMug(engine::Object& table, engine::Object& canvas);

}  // namespace qz::content
