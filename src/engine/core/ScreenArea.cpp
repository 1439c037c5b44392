/*
 * Fits a rectangle of the wanted shape into a window. PixelsIn does the fitting, and the
 * fractions, the bar test and the pointer test all derive from it. The shape and window size are
 * static, shared by all callers.
 */
#include "engine/core/ScreenArea.h"

#include <algorithm>
#include <cmath>

namespace qz::engine {

void ScreenArea::SetAspect(std::optional<float> widthOverHeight) {
    // A NaN, infinite, zero or negative shape counts as none.
    if (widthOverHeight && !(std::isfinite(*widthOverHeight) && *widthOverHeight > 0))
        widthOverHeight.reset();
    if (widthOverHeight == aspect) return;
    aspect = widthOverHeight;
    Changed().Raise();
}

Vec4 ScreenArea::PixelsIn(Vec2 size) {
    if (!aspect || size.x <= 0 || size.y <= 0) return {0, 0, size.x, size.y};
    // Whole pixels, so that the picture, the canvases and the pointer agree on every edge.
    float width = size.x, height = size.y;
    // Too wide a window keeps its height: 1280 x 720 at 0.5 gives width 360 and x 460.
    if (size.x / size.y > *aspect)
        width = std::max(1.0f, std::round(size.y * *aspect));
    else
        height = std::max(1.0f, std::round(size.x / *aspect));
    return {std::floor((size.x - width) * 0.5f), std::floor((size.y - height) * 0.5f), width, height};
}

Vec4 ScreenArea::FractionsIn(Vec2 size) {
    if (size.x <= 0 || size.y <= 0) return {0, 0, 1, 1};
    const Vec4 pixels = PixelsIn(size);
    return {pixels.x / size.x, pixels.y / size.y, pixels.z / size.x, pixels.w / size.y};
}

bool ScreenArea::LeavesBars(Vec2 size) {
    const Vec4 pixels = PixelsIn(size);
    return pixels.z < size.x || pixels.w < size.y;
}

void ScreenArea::SetWindowSize(Vec2 pixels) {
    // An empty size is ignored, so Contains goes on with the last usable one.
    if (pixels.x > 0 && pixels.y > 0) window = pixels;
}

bool ScreenArea::Contains(Vec2 pixel) {
    if (!aspect) return true;
    const Vec4 area = PixelsIn(window);
    // The far edges are outside: x 460 with width 360 accepts 460 up to, not including, 820.
    return pixel.x >= area.x && pixel.x < area.x + area.z && pixel.y >= area.y && pixel.y < area.y + area.w;
}

Event<>& ScreenArea::Changed() {
    static Event<> changed;
    return changed;
}

}  // namespace qz::engine
