/*
 * Advances the offset by real time and hands it to the image, if there is one.
 */
#include "foundation/ui/ImageUVScroll.h"

#include "engine/core/Time.h"

namespace qz::core {

void ImageUVScroll::OnStep() {
    offset += speed * engine::Time::Delta(engine::Clock::Real);
    for (int axis = 0; axis < 2; ++axis) {
        // Each axis wraps by one at most once a frame: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        if (offset[axis] < 0)
            offset[axis] += 1;
        else if (offset[axis] > 1)
            offset[axis] -= 1;
    }
    if (auto* target = image.Get()) target->uvOffset = offset;
}

}  // namespace qz::core
