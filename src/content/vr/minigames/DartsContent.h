// Meat darts in the headset: the dart board, the pieces the darts hanger is built from, the call button,
// and the darts challenge's scene, which exists only in the headset.
#pragma once

#include "engine/scene/Object.h"

namespace qz::content {

inline constexpr const char* DartBoardTemplateAddress = "VR/DartBoard";

void RegisterDartsTemplates();
// The free table's mini-game corner with its dart board; only at a table dressed for the headset.
void AddFreeMiniGames();
// The challenge's scene, "GameMeatDarts".
void RegisterDartsScene();

}  // namespace qz::content
