// A vegetable on the table: the cursor and the hands treat an object carrying it as a vegetable, which
// only answers a click or a grab with its crunch.
#pragma once

#include "engine/scene/Component.h"

namespace qz {

class Veggy : public engine::Cloneable<Veggy> {
public:
    void OnClick();
};

}  // namespace qz
