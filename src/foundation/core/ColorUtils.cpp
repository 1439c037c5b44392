/*
 * Scales whole-number components to floats and, for HSV, blends the channels according to which
 * sixth of the colour wheel the hue falls in.
 */
#include "foundation/core/ColorUtils.h"

namespace qz::core::ColorUtils {

engine::Vec4 CreateFromHSVInt(int h, int s, int v) {
    float hue = static_cast<float>(h) / 360.0f, saturation = static_cast<float>(s) / 100.0f,
          value = static_cast<float>(v) / 100.0f;
    // Without saturation the colour is a grey, whatever the hue.
    if (saturation == 0) return {value, value, value, 1};
    // Dropping the whole turns lets a hue lie outside 0 to 360: -90 gives 0.75 of a turn, so
    // sector 4.5, index 4 and f 0.5, the same as 270.
    float sector = (hue - std::floor(hue)) * 6.0f;
    int index = static_cast<int>(std::floor(sector));
    float f = sector - static_cast<float>(index);
    float p = value * (1 - saturation), q = value * (1 - saturation * f),
          t = value * (1 - saturation * (1 - f));
    switch (index % 6) {
        case 0: return {value, t, p, 1};
        case 1: return {q, value, p, 1};
        case 2: return {p, value, t, 1};
        case 3: return {p, q, value, 1};
        case 4: return {t, p, value, 1};
        default: return {value, p, q, 1};
    }
}

engine::Vec4 CreateFromRGBInt(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            1};
}

}  // namespace qz::core::ColorUtils
