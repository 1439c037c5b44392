// What kind of character a code point is, as far as drawing text cares.
#pragma once

namespace qz::engine::text::CharClass {

// Control characters and the invisible format characters (joiners, variation selectors, marks of
// direction): they take no room and need no glyph. The line feed counts among them.
bool IsIgnorable(char32_t c);
// Characters that take room but leave no ink, and may hang past the end of a line.
bool IsWhitespace(char32_t c);

}  // namespace qz::engine::text::CharClass
