/*
 * Turns by speed times the frame's game time: at speed 10, half a second gives 5 degrees.
 */
#include "foundation/ui/Fan.h"

#include "engine/core/Time.h"

namespace qz::core {

void Fan::OnStep() {
    if (engine::Transform* t = trans.Get()) t->Rotate({0, 0, speed * engine::Time::DeltaTime()});
}

}  // namespace qz::core
