// A label's text as styled characters. With rich text on, a few tags change size, colour, alpha, spacing
// and line breaking; any other tag, and every tag with rich text off, stays literal text. Control
// characters are dropped (a line feed survives only in rich text), so no text a player types can
// change how a label lays out beyond what it shows.
//   <size=80%> </size>  <color=#FF8800> </color>  <alpha=#80> </alpha>  <mspace=0.6em> </mspace>
//   <nobr> </nobr>
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine::text {

struct CharStyle {
    float sizeScale = 1.0f;          // of the label's font size
    std::optional<Vec3> color;       // replaces the label's colour
    std::optional<float> alpha;      // 0 to 1, replaces the colour's alpha
    std::optional<float> monospace;  // every character advances this many em of its size
    bool noBreak = false;            // no line break inside the run

    bool operator==(const CharStyle&) const = default;
};

struct StyledText {
    std::u32string chars;
    std::vector<uint32_t> sourceOffsets;  // byte offset in the label's text of each character
    std::vector<uint32_t> styleIndices;   // into `styles`, one per character
    std::vector<CharStyle> styles;        // styles[0] is the label's own

    const CharStyle& StyleOf(size_t character) const { return styles[styleIndices[character]]; }
};

StyledText ParseText(std::string_view utf8, bool richText);

}  // namespace qz::engine::text
