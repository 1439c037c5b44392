/*
 * Cleans names one code point at a time and remembers the results. Apply looks the raw text up in
 * a single map shared by the whole process and calls CleanDisplayName only on a miss. The map has
 * no lock, so Apply and ClearCache must not run on two threads at once.
 */
#include "foundation/core/DisplayNameFilter.h"

#include <unordered_map>

#include "engine/core/Utf8.h"

namespace qz::network {
namespace {

bool IsControl(char32_t c) {
    // Tab and newline count as controls too, so "a", tab, "b" becomes "ab" with no space left
    // between.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::unordered_map<std::string, std::string>& Cache() {
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

}  // namespace

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string TrimWhiteSpace(std::string_view text) {
    const std::u32string points = engine::Utf8::ToCodePoints(text);
    size_t begin = 0, end = points.size();
    while (begin < end && IsWhiteSpace(points[begin])) ++begin;
    while (end > begin && IsWhiteSpace(points[end - 1])) --end;
    return engine::Utf8::FromCodePoints(std::u32string_view(points).substr(begin, end - begin));
}

std::string CleanDisplayName(std::string_view value, size_t maxUnits, bool escapeMarkup,
                             std::string_view fallback) {
    std::u32string kept;
    size_t units = 0;
    for (char32_t c : engine::Utf8::ToCodePoints(value)) {
        if (IsControl(c)) continue;
        if (escapeMarkup && c == U'<') c = U'\uFF1C';
        // Code points above U+FFFF take a surrogate pair in UTF-16. With 23 of 24 units used, such
        // a character ends the loop, and a narrower one after it is not taken either.
        size_t width = c > 0xFFFF ? 2 : 1;
        // A character that does not fit whole is dropped, never split.
        if (units + width > maxUnits) break;
        kept.push_back(c);
        units += width;
    }
    // Trimming follows the cut, so leading spaces use up units: a name behind 24 spaces comes out
    // as the fallback when maxUnits is 24.
    size_t begin = 0, end = kept.size();
    while (begin < end && IsWhiteSpace(kept[begin])) ++begin;
    while (end > begin && IsWhiteSpace(kept[end - 1])) --end;
    std::string out = engine::Utf8::FromCodePoints(std::u32string_view(kept).substr(begin, end - begin));
    return out.empty() ? std::string(fallback) : out;
}

std::string DisplayNameFilter::Apply(std::optional<std::string_view> value) {
    // A missing value and an empty one share the key "" and both give the fallback.
    std::string raw(value.value_or(""));
    auto& cache = Cache();
    if (auto it = cache.find(raw); it != cache.end()) return it->second;
    std::string result = CleanDisplayName(raw, MaxLength, true, FallbackName);
    // A full cache is emptied whole, and only by a name it does not hold, since a hit has returned
    // above.
    if (cache.size() >= MaxCacheEntries) cache.clear();
    cache.emplace(std::move(raw), result);
    return result;
}

void DisplayNameFilter::ClearCache() {
    Cache().clear();
}

}  // namespace qz::network
