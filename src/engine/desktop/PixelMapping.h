// Turns window positions (points from the top left, y down, as the window system reports them) into
// drawable pixels from the bottom left, y up. On a HiDPI screen the drawable has more pixels than the
// window has points.
#pragma once

#include "engine/core/Math.h"

namespace qz::engine::desktop {

struct PixelMapping {
    IVec2 windowSize{1, 1};
    IVec2 drawableSize{1, 1};

    Vec2 Scale() const {
        return {windowSize.x > 0 ? float(drawableSize.x) / float(windowSize.x) : 1.0f,
                windowSize.y > 0 ? float(drawableSize.y) / float(windowSize.y) : 1.0f};
    }
    // The top-left point lands on the top row of pixels, drawableSize.y - 1.
    Vec2 ToPixels(Vec2 windowPoint) const {
        Vec2 s = Scale();
        return {windowPoint.x * s.x, float(drawableSize.y) - 1.0f - windowPoint.y * s.y};
    }
    Vec2 MovementToPixels(Vec2 windowDelta) const {
        Vec2 s = Scale();
        return {windowDelta.x * s.x, -windowDelta.y * s.y};
    }
    // Back to window points, for the top-left corner of an area given by its bottom-left pixel.
    Vec2 ToWindowPoint(Vec2 pixel, float pixelHeight) const {
        Vec2 s = Scale();
        return {pixel.x / s.x, (float(drawableSize.y) - pixel.y - pixelHeight) / s.y};
    }
};

}  // namespace qz::engine::desktop
