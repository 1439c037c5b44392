// The grilling table as every peer must agree on it: the fixed camera, the light, the table and its
// collider, the grill with its trigger area and effects, the dishes, the eat area and the markers the
// pieces fly to, the chairs, and the game manager. The flat and the headset add-ons build on top.
#pragma once

#include "engine/scene/Object.h"
#include "match/GameManager.h"

namespace qz::content {

struct TableBase {
    GameManager* manager = nullptr;
    engine::Object* tableRoot = nullptr;
};

TableBase BuildTableBase();

}  // namespace qz::content
