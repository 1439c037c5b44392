// Colours from whole-number components, as design tables give them.
#pragma once

#include "engine/core/Math.h"

namespace qz::core::ColorUtils {

// Hue in degrees, saturation and value in percent; not clamped. Alpha 1.
engine::Vec4 CreateFromHSVInt(int h, int s, int v);
// Channels from 0 to 255. Alpha 1.
engine::Vec4 CreateFromRGBInt(int r, int g, int b);

}  // namespace qz::core::ColorUtils
