// The lottery result's reveal, as a restaurant's capsule-toy machine gives a prize: a capsule in the
// rarity's colour drops in, bounces and shakes, springs open in a burst of light that grows with the
// rarity, and the prize rises from it under its stars, with its name on a paper plate. A first copy is
// stamped with a "new" seal; a copy already owned makes its count jump instead. An animator plays all
// of it from two parameters: "iRare" (1 to 3) and "bNewFlag".
#pragma once

#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"

namespace qz::content::screens {

struct LotteryReveal {
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Label> textName, textNum;
};

// Builds the reveal under `page` (a full-screen page of the 1920 x 1080 canvas), as its object "Reveal".
LotteryReveal AddLotteryReveal(engine::Object& page);

}  // namespace qz::content::screens
