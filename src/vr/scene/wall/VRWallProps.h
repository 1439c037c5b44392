// Gives a prop hung on a wall (monitor, poster, scoreboard) one box collider on the wall layer around its
// visible parts, so that thrown meat hits the prop instead of passing through it to the wall.
#pragma once

#include <span>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"

namespace qz::vr {

class VRWallProps {
public:
    static constexpr const char* ColliderName = "WallPropCollider";
    static constexpr int WallLayer = 10;

    // A box around every renderer under `root` whose name is not in `exclude`, in the root's frame;
    // the existing one when the root already has it, none when no renderer counts.
    static engine::BoxCollider* AddBoundsCollider(engine::Object* root, std::span<const std::string> exclude);
};

}  // namespace qz::vr
