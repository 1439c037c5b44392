// The grilling scenes of the flat game modes, each the shared table with its mode controller and its
// interface: "GameScore", "GameTimeAttack", "GameCombo", "GameGrillMaster", "GameBestFriend", and the
// free table's own parts (its controller and the beer) for "GameFree" and "GameFreeVertical".
#pragma once

#include "content/table/TableBase.h"
#include "match/table/Dish.h"

namespace qz::content {

// The free table's controller and the beer beside the grill.
void AddFreeTable(TableBase& base);
// The beef dish alone on the table, showing `pieces` pieces of the five cuts (up to twelve), for a
// challenge played with that many pieces.
Dish& OneDishOf(int pieces);
// Registers the mode scenes and their templates.
void RegisterModeScenes();

}  // namespace qz::content
