// Makes another player's display name safe to show: no control characters, "<" turned into its
// full-width sign so that no label reads it as markup, at most 24 UTF-16 units (never half a character),
// trimmed, and "Player" for a name that is left empty. Results are cached a raw name each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz::network {

class DisplayNameFilter {
public:
    static constexpr size_t MaxLength = 24;
    static constexpr const char* FallbackName = "Player";
    static constexpr size_t MaxCacheEntries = 64;

    static std::string Apply(std::optional<std::string_view> value);
    static void ClearCache();
};

// The shared rules under both sanitisers: drop control characters, keep at most `maxUnits` UTF-16 units
// of whole characters (turning "<" full-width when asked), trim white space, fall back when empty.
std::string CleanDisplayName(std::string_view value, size_t maxUnits, bool escapeMarkup,
                             std::string_view fallback);

// Unicode white space, the ideographic space included: what a trim takes from either end of a name.
bool IsWhiteSpace(char32_t c);
// The text without white space at either end.
std::string TrimWhiteSpace(std::string_view text);

}  // namespace qz::network
