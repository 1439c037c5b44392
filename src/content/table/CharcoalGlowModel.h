// The charcoal's glowing cracks: the lumps drawn once more, additively, with the crack mask.
#pragma once

#include "engine/scene/Object.h"

namespace qz::content {

void AddCharcoalGlow(engine::Object& table);

}  // namespace qz::content
