// The restaurant around the table, as both presentations show it: plaster and wood walls with their menu
// strips, the wainscots, the floor and ceiling, the ducts, lanterns and the other tables, and the lights
// of the duct and two lanterns. The room's meshes carry no colliders; the table gives the walls theirs.
// The room hangs the restaurant's posters on its back and side walls; the wall the title looks at and
// the headset player faces is left to what each of them hangs there.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace qz::engine {
class Object;
}

namespace qz::content {

engine::Object& AddRoom();
// One of the restaurant's posters, flat against a wall at `at`, facing away from `outward` (into the
// room), `height` metres tall and as wide as its picture.
engine::Object& AddRoomPoster(engine::Object& room, const char* name, const std::string& picture,
                              engine::Vec3 at, engine::Vec3 outward, float height);

}  // namespace qz::content
