// Where lines may break, by the Unicode line-breaking rules: between words in spaced scripts, between
// most characters of Japanese and Chinese, never before a closing bracket or after an opening one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qz::engine::text {

enum class BreakKind : uint8_t {
    None,       // no break before this character
    Allowed,    // a line may start here
    Mandatory,  // a line starts here (after a line feed)
};

// One entry per character: may a line start at it? The first character is always None.
std::vector<BreakKind> FindLineBreaks(std::u32string_view chars);

}  // namespace qz::engine::text
