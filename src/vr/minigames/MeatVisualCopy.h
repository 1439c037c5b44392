// Renderer-only copies of a piece of meat: laid flat on a board, measured, and shown where the real
// piece can no longer be. A copy has no collider and no behaviour; the real piece is left alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class MeatVisualCopy {
public:
    // A copy under `parent` whose thinnest axis lies along the parent's z, centred on its root, at the
    // uniform scale `scaleFor` gives for the copy's box.
    static engine::Transform* Create(Meat& meat, engine::Transform& parent,
                                     const std::function<float(const engine::Bounds&)>& scaleFor,
                                     const std::string& name);
    // Every vertex of the copy in `frame`'s local x and y.
    static std::vector<engine::Vec2> ProjectVertices(engine::Transform& copy, const engine::Transform& frame);
    // Turns off every collider and renderer of a real piece.
    static void Hide(Meat* meat);
};

}  // namespace qz::vr
