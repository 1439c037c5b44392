// The headset's title scene: the restaurant's table in front of the player's seat and, floating before
// the eyes, the title canvas with the game's mark and the two buttons from which its menus are made.
#pragma once

#include "engine/scene/Scene.h"

namespace qz::content {

inline constexpr const char* TitleVRSceneName = "TitleVR";

void BuildTitleVR(engine::Scene& scene);
// Registers the scene; only a game started in a headset does.
void RegisterTitleVR();

}  // namespace qz::content
