// The shared format of the head-following canvases: 1920 x 1080 canvas units at 0.6 mm each, on the
// interface's layer.
#pragma once

#include "engine/ui/Canvas.h"

namespace qz::vr {

inline constexpr int UiLayer = 5;

// Makes `object` a world canvas of the heads-up format with the given sorting order.
engine::Canvas& MakeHudCanvas(engine::Object& object, int sortingOrder);

}  // namespace qz::vr
