// The title's lottery menu with its rate page and result page, the collection with its display slots,
// and the shop with its poster bonus.
#pragma once

#include "engine/scene/Object.h"

namespace qz {
class Title;
}

namespace qz::content::screens {

void AddLotteryScreens(engine::Object& canvas, Title& title);
void AddShop(engine::Object& canvas, Title& title);
void AddChopsticks(engine::Object& canvas, Title& title);

}  // namespace qz::content::screens
