// Fonts that text tests share, from the fonts the game installs: made once per process.
#pragma once

#include <memory>

#include "engine/text/Font.h"

namespace qz::engine::text::TestFonts {

// RocknRoll One, then the Japanese face of Noto Sans CJK.
std::shared_ptr<Font> Body();
// The Simplified Chinese face of Noto Sans CJK alone.
std::shared_ptr<Font> Simplified();

}  // namespace qz::engine::text::TestFonts
