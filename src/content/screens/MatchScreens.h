// The screens of a grilling scene's flat presentation: the pause button, the pause menu with its own
// settings page, and the single-player result board, handed to the scene's game manager.
#pragma once

#include "content/table/TableBase.h"

namespace qz {
class MenuPause;
class Result;
}  // namespace qz

namespace qz::content::screens {

struct MatchScreenSet {
    MenuPause* pause = nullptr;
    Result* result = nullptr;
};

// Under the scene's canvas, before the cursor's root, so that the chopsticks stay in front.
MatchScreenSet AddMatchScreens(TableBase& base);

}  // namespace qz::content::screens
