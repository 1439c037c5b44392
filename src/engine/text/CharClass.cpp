/*
 * Classifies code points through ICU's Unicode property lookups, keeping no state.
 */
#include "engine/text/CharClass.h"

#include <unicode/uchar.h>

namespace qz::engine::text {

bool CharClass::IsIgnorable(char32_t c) {
    auto code = static_cast<UChar32>(c);
    return u_charType(code) == U_CONTROL_CHAR ||
           u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// A tab passes both tests, being a control character and white space; the line feed passes only
// IsIgnorable.
bool CharClass::IsWhitespace(char32_t c) {
    return c != U'\n' && u_isUWhiteSpace(static_cast<UChar32>(c));
}

}  // namespace qz::engine::text
