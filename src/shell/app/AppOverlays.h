// What the application keeps over every screen: the loading icon and the flat game's pointer.
#pragma once

namespace qz::engine {
class Object;
}  // namespace qz::engine

namespace qz::input {
class VirtualMouse;
}  // namespace qz::input

namespace qz {

// A small lacquer tile in the bottom right corner with a glowing coal turning on it, hidden until the
// application shows it while it loads or saves.
engine::Object& MakeLoadingIcon(engine::Object& parent);

// The flat game's pointer over every screen: a canvas in front of all others with a pair of chopsticks
// whose tips are the pointer, and beside it the event system that a pad drives (each scene's own event
// system serves the mouse). The match's chopstick cursor hides these while it draws its own.
input::VirtualMouse& MakeVirtualMouse(engine::Object& parent);

}  // namespace qz
