// The headset's leaderboard board. So far: how a player's name is made safe for the board's font, which
// the ranking browser shares.
#pragma once

#include <string>
#include <string_view>

namespace qz::engine::text {
class Font;
}

namespace qz::vr {

class VRResultBoard {
public:
    // "---" for no name; a character outside the basic plane (or one the font lacks) shows as "?",
    // control characters and stray surrogate halves are dropped.
    static std::string SanitizeName(std::string_view name, const engine::text::Font* font);
};

}  // namespace qz::vr
