// The online tables: the networked templates every peer registers in one order, the parts the online
// flows use on the free table (which is also the lobby of a battle), and the battle tables
// "GameNet_2p", "GameNet_3p" and "GameNet_4p", each the shared table with a cup at every seat.
#pragma once

#include "content/table/TableBase.h"

namespace qz::content {

// The templates a host may spawn, registered in the same order in every copy of the game.
void RegisterNetworkTemplates();
// The status line, the host's start button and the networked templates for the free table's online play,
// and networked pieces of meat on its dishes.
void AddOnlineTableParts(TableBase& base);
void RegisterOnlineScenes();

}  // namespace qz::content
