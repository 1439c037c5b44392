// The interface's values that animation clips can drive: the colour channels of a graphic ("color.r",
// "color.g", "color.b", "color.a") and the alpha of a canvas group ("alpha"). Registered once at start.
#pragma once

namespace qz::core {

void RegisterUiAnimationProperties();

}  // namespace qz::core
