/*
 * Turns a label's UTF-8 text into characters, each with its byte offset and an index into a list
 * of distinct styles. ParseText walks the text once: at a '<' it offers the tag to TagState, and
 * when that accepts it, the current style is looked up again and no character is emitted. A
 * refused tag leaves the state as it was, and its '<' goes through as an ordinary character.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Utf8.h"

namespace qz::engine::text {

namespace {

constexpr size_t LongestTag = 32;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned matters because tolower is undefined for most negative values, which
    // bytes above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<float> ParseNumber(std::string_view s) {
    float value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole string must be used up, so "80x" is refused. from_chars also reads "inf" and
    // "nan", which the finite check turns away.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<uint32_t> ParseHex(std::string_view s, size_t digits) {
    // The digit count leaves out the '#', so with 6 digits "#FF8800" passes and "#F80" does not.
    if (s.size() != digits + 1 || s[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (char c : s.substr(1)) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

// The running state of the tags, with stacks for those that nest.
class TagState {
public:
    // Applies the tag between the angle brackets; false when it is not one of ours.
    bool Apply(std::string_view body) {
        bool closing = !body.empty() && body[0] == '/';
        if (closing) body.remove_prefix(1);
        size_t equals = body.find('=');
        std::string name = Lower(body.substr(0, equals));
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : body.substr(equals + 1);
        if (closing) {
            // A closing tag takes no value, so "</size=80%>" stays text.
            if (equals != std::string_view::npos) return false;
            if (name == "size") return Pop(sizes), true;
            if (name == "color") return Pop(colors), true;
            // Alpha, mspace and nobr keep a single value rather than a stack, so one closing tag
            // ends them however many were opened.
            if (name == "alpha") return style.alpha.reset(), true;
            if (name == "mspace") return style.monospace.reset(), true;
            if (name == "nobr") return style.noBreak = false, true;
            return false;
        }
        if (name == "nobr" && equals == std::string_view::npos) return style.noBreak = true, true;
        if (name == "size" && value.size() > 1 && value.back() == '%') {
            auto percent = ParseNumber(value.substr(0, value.size() - 1));
            if (!percent || *percent < 0) return false;
            // Nested sizes replace one another rather than multiply: 80% inside 50% gives 0.8, and
            // closing it returns to 0.5.
            sizes.push_back(*percent / 100.0f);
            return true;
        }
        if (name == "color") {
            auto rgb = ParseHex(value, 6);
            if (!rgb) return false;
            // "#FF8800" splits into 255, 136 and 0, which become 1, about 0.53 and 0.
            colors.push_back(Vec3((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF) / 255.0f);
            return true;
        }
        if (name == "alpha") {
            auto a = ParseHex(value, 2);
            if (!a) return false;
            style.alpha = static_cast<float>(*a) / 255.0f;
            return true;
        }
        if (name == "mspace" && value.size() > 2 && Lower(value.substr(value.size() - 2)) == "em") {
            auto em = ParseNumber(value.substr(0, value.size() - 2));
            if (!em || *em < 0) return false;
            style.monospace = *em;
            return true;
        }
        return false;
    }

    CharStyle Current() const {
        CharStyle current = style;
        current.sizeScale = sizes.empty() ? 1.0f : sizes.back();
        if (!colors.empty()) current.color = colors.back();
        return current;
    }

private:
    template <typename T>
    static void Pop(std::vector<T>& stack) {
        if (!stack.empty()) stack.pop_back();  // a stray closing tag is harmless and shows nothing
    }

    CharStyle style;
    std::vector<float> sizes;
    std::vector<Vec3> colors;
};

}  // namespace

StyledText ParseText(std::string_view utf8, bool richText) {
    StyledText out;
    out.styles.emplace_back();
    out.chars.reserve(utf8.size());
    TagState tags;
    uint32_t style = 0;

    for (size_t offset = 0; offset < utf8.size();) {
        size_t start = offset;
        if (richText && utf8[offset] == '<') {
            // The search stops at a second '<' as well, so in "a <b <nobr>" the first one is text
            // and the tag after it still works.
            size_t close = utf8.find_first_of("<>", offset + 1);
            if (close != std::string_view::npos && utf8[close] == '>' && close - offset - 1 <= LongestTag &&
                tags.Apply(utf8.substr(offset + 1, close - offset - 1))) {
                CharStyle current = tags.Current();
                // Equal styles are reused, so going back to the plain style gives index 0 again.
                // When nothing matches, the index computed from the end equals the old size of the
                // list, which is where push_back then puts the new style.
                auto same = std::find(out.styles.begin(), out.styles.end(), current);
                style = static_cast<uint32_t>(same - out.styles.begin());
                if (same == out.styles.end()) out.styles.push_back(current);
                offset = close + 1;
                continue;
            }
        }
        char32_t c = Utf8::Next(utf8, offset);
        if (IsControl(c) && !(richText && c == U'\n')) continue;
        out.chars += c;
        // The offset saved before decoding is where the character begins; in "<size=50%>A" the A
        // gets 10.
        out.sourceOffsets.push_back(static_cast<uint32_t>(start));
        out.styleIndices.push_back(style);
    }
    return out;
}

}  // namespace qz::engine::text
