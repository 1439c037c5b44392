// The restaurant around the table, as both presentations show it: plaster and wood walls with their menu
// strips, the wainscots, the floor and ceiling, the ducts, lanterns and the other tables, and the lights
// of the duct and two lanterns. The room's meshes carry no colliders; the table gives the walls theirs.
#pragma once

namespace qz::engine {
class Object;
}

namespace qz::content {

engine::Object& AddRoom();

}  // namespace qz::content
