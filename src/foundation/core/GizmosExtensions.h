// Debug drawing of what an eye covers: a pie slice on the horizontal plane, as line segments that the
// caller draws (a debug overlay, a test).
#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace qz::GizmosExtensions {

// The heading of dir on the horizontal plane in degrees, counted from +x toward +z.
float GetAnglesFromDir(const engine::Vec3& position, const engine::Vec3& dir);

// A slice of anglesRange degrees around dir, radius long: a line from position to the arc, maxSteps arc
// segments, and a line back. A negative maxSteps gives one line of no length.
void DrawWireArc(const engine::Vec3& position, const engine::Vec3& dir, float anglesRange, float radius,
                 int maxSteps, const std::function<void(engine::Vec3, engine::Vec3)>& drawLine);

}  // namespace qz::GizmosExtensions
