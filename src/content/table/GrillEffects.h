// The grill's smoke, the puff when a piece lands and the flare when one burns.
#pragma once

#include "engine/scene/Object.h"
#include "match/GameManager.h"

namespace qz::content {

void AddGrillEffects(engine::Object& table);
void ConnectGrillEffects(GameManager& manager, engine::Object& table);

}  // namespace qz::content
