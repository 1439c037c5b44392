// The puck a piece of meat becomes on a pachinko board: a copy of the piece's renderers, laid flat on
// the face and scaled so that its longest side has a given length. The real piece is hidden meanwhile.
#pragma once

#include <string>

#include "engine/scene/Transform.h"

namespace qz {
class Meat;
}

namespace qz::vr {

struct PachinkoPuckCopy {
    static engine::Transform* Create(Meat& meat, engine::Transform& parent, float longestSide,
                                     const std::string& name);
    static void Hide(Meat& meat);
};

}  // namespace qz::vr
