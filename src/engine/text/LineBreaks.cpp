/*
 * Converts the characters to UTF-16, runs ICU's line-break iterator over them and maps each
 * boundary back to the character that starts there. The map from units to characters is needed
 * because a character above U+FFFF takes two units. If the iterator cannot be opened, a plain scan
 * for spaces and line feeds fills the entries instead.
 */
#include "engine/text/LineBreaks.h"

#include <unicode/ubrk.h>

#include "engine/core/Log.h"

namespace qz::engine::text {

std::vector<BreakKind> FindLineBreaks(std::u32string_view chars) {
    std::vector<BreakKind> breaks(chars.size(), BreakKind::None);
    if (chars.size() < 2) return breaks;

    // ICU works in UTF-16; keep where each character starts.
    std::u16string units;
    std::vector<int32_t> characterAt;  // for each unit, the character it belongs to
    units.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 becomes 0xD83D and 0xDE00, and both units map to the same character.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            characterAt.push_back(static_cast<int32_t>(i));
        } else {
            // Surrogate values and values past U+10FFFF become one replacement unit, so the text
            // stays valid UTF-16 and the map stays in step.
            units += static_cast<char16_t>(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
        }
        characterAt.push_back(static_cast<int32_t>(i));
    }

    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_LINE, "", reinterpret_cast<const UChar*>(units.data()),
                                         static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        // Without the rules, lines still break after spaces and line feeds.
        Log::Error("[Text] line breaking is unavailable: {}", u_errorName(status));
        for (size_t i = 1; i < chars.size(); ++i) {
            if (chars[i - 1] == U'\n')
                breaks[i] = BreakKind::Mandatory;
            else if (chars[i - 1] == U' ')
                breaks[i] = BreakKind::Allowed;
        }
        if (iterator) ubrk_close(iterator);
        return breaks;
    }
    // Starting after 0 leaves the first entry None, and the boundary at the end of the text is
    // dropped because no character starts there. In "a\nb" the hard boundary at 2 makes the entry
    // of b Mandatory.
    for (int32_t unit = ubrk_following(iterator, 0);
         unit != UBRK_DONE && unit < static_cast<int32_t>(units.size()); unit = ubrk_next(iterator)) {
        int32_t rule = ubrk_getRuleStatus(iterator);
        bool hard = rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT;
        breaks[characterAt[unit]] = hard ? BreakKind::Mandatory : BreakKind::Allowed;
    }
    ubrk_close(iterator);
    return breaks;
}

}  // namespace qz::engine::text
