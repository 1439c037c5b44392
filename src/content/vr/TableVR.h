// The headset's part of a grilling table, in place of the flat one when the game was started in a
// headset: the flat interface (which the scene's adapter hangs in the room), the restaurant around the
// table, the rig at the near seat with the hands and the mouth, and the scene's bootstrap and adapter.
// The fixed camera stays for the network's projection but no longer draws; in solo play the hands eat
// at the mouth, so the table's own eat area is off.
//
// To add a piece of the headset table: scene data (models, templates, tuning) goes into a function of
// its own here, called from BuildTableVR in its turn; behaviour that the adapter creates or attaches
// goes into VRNetBootstrap's OnCreated or OnStart list (vr/scene/VRNetBootstrap.cpp).
#pragma once

#include "content/table/TableBase.h"

namespace qz::content {

void BuildTableVR(TableBase& base);
// Dresses every grilling table of this run for the headset.
void UseHeadsetTables();

}  // namespace qz::content
