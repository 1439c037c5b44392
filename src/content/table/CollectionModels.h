// The small models of the lottery's collectibles, by the addresses the catalogue names, and the places
// on the flat table where the player's collection stands.
#pragma once

#include "content/table/TableBase.h"

namespace qz::content {

void RegisterCollectionModels();
// Five places along the table's far edge, left of the vegetables and clear of the dishes.
void AddCollectionPlaces(TableBase& base);

}  // namespace qz::content
