// The part of the window the game draws in and takes the pointer from. Normally that is the whole
// window. A layout made for an upright screen asks for its shape instead: then the screen's cameras draw
// into the largest centred rectangle of that shape, overlay canvases lay out in it, a press that begins
// outside it reaches nothing, and the rest of the window shows dark bars.
#pragma once

#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace qz::engine {

class ScreenArea {
public:
    // Width over height of the area, or none for the whole window.
    static void SetAspect(std::optional<float> widthOverHeight);
    static std::optional<float> Aspect() { return aspect; }

    // The area in a window of `window` pixels: x, y from the bottom left, width, height.
    static Vec4 PixelsIn(Vec2 window);
    // The same as fractions of the window.
    static Vec4 FractionsIn(Vec2 window);
    // True when the area leaves bars in such a window.
    static bool LeavesBars(Vec2 window);

    // The window's size in pixels, as the screen's render target has it; the pointer's test uses it.
    static void SetWindowSize(Vec2 pixels);
    // Whether a point of the window (pixels from the bottom left) lies inside the area.
    static bool Contains(Vec2 pixel);

    // Raised when the shape changes; the window's size is not part of it.
    static Event<>& Changed();

private:
    static inline std::optional<float> aspect;
    static inline Vec2 window{1280, 720};
};

}  // namespace qz::engine
