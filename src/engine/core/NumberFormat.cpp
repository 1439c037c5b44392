/*
 * Formats numbers by turning them into decimal digit strings and rounding those, so binary
 * arithmetic never disturbs the result. Each FormatNumber or FormatInteger call first deals with
 * special values and the general format, then hands the digits to Format, which tries a standard
 * format and falls back to a custom pattern. FormatText sits on top: it walks a composite pattern,
 * lets each FormatArg choose the formatter for its stored type, and pads the outcome. Malformed
 * formats are reported by throwing std::invalid_argument.
 */
#include "engine/core/NumberFormat.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Utf8.h"

namespace qz::engine {

namespace {

// Digits of a number's magnitude: the integer part without leading zeros ("" for zero), and enough
// of the fraction to round it exactly.
struct Digits {
    // Set even for negative zero. The formatters check IsZero after rounding before they write a
    // minus, so -0.001 as "F2" reads "0.00".
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// Digits past any rounding the formats ask for: a double never lies this close to a halfway point
// without being on it, so looking this far decides halves exactly.
constexpr int ExactFractionDigits = 60;
// Limits the count after the letter for all standard formats, "D" included; custom patterns aren't
// held to it.
constexpr int MostDecimals = 20;

Digits FromDouble(double value) {
    Digits d;
    d.negative = std::signbit(value);
    std::string text = fmt::format("{:.{}f}", std::fabs(value), ExactFractionDigits);
    size_t point = text.find('.');
    d.integer = text.substr(0, point);
    d.fraction = text.substr(point + 1);
    // For zero no other digit is found, so the erase runs to the end and leaves the empty string
    // that IsZero and the formatters expect.
    d.integer.erase(0, d.integer.find_first_not_of('0'));
    return d;
}

Digits FromInteger(int64_t value) {
    Digits d;
    d.negative = value < 0;
    // Negating as unsigned covers the lowest int64_t, whose magnitude, 9223372036854775808,
    // doesn't fit the signed type.
    uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude) d.integer = std::to_string(magnitude);
    return d;
}

// Keeps `decimals` fraction digits, rounding the rest half away from zero.
void Round(Digits& d, int decimals) {
    if (static_cast<int>(d.fraction.size()) <= decimals) {
        d.fraction.resize(static_cast<size_t>(decimals), '0');
        return;
    }
    // The first dropped digit alone decides: 5 or more rounds the magnitude up, which for negative
    // numbers means away from zero.
    bool up = d.fraction[static_cast<size_t>(decimals)] >= '5';
    d.fraction.resize(static_cast<size_t>(decimals));
    if (!up) return;
    // The carry runs leftwards through nines, first in the fraction and then in the integer part.
    // For 99.5 with no decimals, "99" becomes "00" and the final insert makes "100"; for 0.5 the
    // integer part is empty and becomes "1".
    for (size_t i = d.fraction.size(); i-- > 0;) {
        if (d.fraction[i] != '9') {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (size_t i = d.integer.size(); i-- > 0;) {
        if (d.integer[i] != '9') {
            ++d.integer[i];
            return;
        }
        d.integer[i] = '0';
    }
    d.integer.insert(d.integer.begin(), '1');
}

bool IsZero(const Digits& d) {
    return d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string Grouped(const std::string& integer) {
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        // A comma goes wherever a multiple of three digits remains: in "1234567" that is before
        // the 2 and before the 5. The input must be bare digits, without a sign.
        if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out;
}

// "F2", "N0", "D5", "G": a letter and an optional count. Nothing for a custom pattern.
std::optional<std::string> Standard(Digits d, std::string_view format, bool integral) {
    if (format.empty() || !std::isalpha(static_cast<unsigned char>(format[0]))) return std::nullopt;
    std::string_view count = format.substr(1);
    int precision = -1;
    if (!count.empty()) {
        auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), precision);
        // A letter followed by something other than a number is left to Custom, so "pt 0" is a
        // pattern with literal text, while a lone unknown letter such as "x" throws below.
        if (error != std::errc() || end != count.data() + count.size()) return std::nullopt;
        if (precision > MostDecimals)
            throw std::invalid_argument(fmt::format("precision too large: {}", format));
    }
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    std::string body;
    switch (kind) {
        case 'F':
        case 'N': {
            // "F" and "N" without a count show two decimals.
            int decimals = precision < 0 ? 2 : precision;
            Round(d, decimals);
            body = d.integer.empty() ? "0" : kind == 'N' ? Grouped(d.integer) : d.integer;
            if (decimals > 0) body += "." + d.fraction;
            break;
        }
        case 'D': {
            if (!integral) throw std::invalid_argument("\"D\" formats integers only");
            // The count is a minimum, so longer numbers are never cut: 42 as "D5" gives "00042".
            // The sign is added afterwards and doesn't count as a digit.
            body = d.integer.empty() ? "0" : d.integer;
            if (precision > static_cast<int>(body.size()))
                body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
            break;
        }
        default: throw std::invalid_argument(fmt::format("unknown number format \"{}\"", format));
    }
    // Must follow rounding, which may have turned a small negative number into zero.
    return (d.negative && !IsZero(d) ? "-" : "") + body;
}

// "#,0", "00.000", "+0 pt": placeholders, a decimal point, grouping, and literal text around them.
std::string Custom(Digits d, std::string_view format) {
    struct Piece {
        enum Kind { Literal, Integer, Point } kind;
        std::string text;
    };
    std::vector<Piece> pieces;
    int minInteger = 0, minFraction = 0, maxFraction = 0;
    bool inFraction = false, grouping = false, seenInteger = false, seenZero = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '\'' || c == '"') {
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos)
                throw std::invalid_argument(fmt::format("unclosed quote in \"{}\"", format));
            pieces.push_back({Piece::Literal, std::string(format.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '\\') {
            // The backslash takes the next character literally, even a placeholder; one at the
            // very end is dropped.
            if (i + 1 < format.size()) pieces.push_back({Piece::Literal, std::string(1, format[++i])});
        } else if (c == '0' || c == '#') {
            if (inFraction) {
                ++maxFraction;
                // A "0" also makes the "#" places before it mandatory, since digits can't be
                // skipped: "0.#0" always shows two decimals.
                if (c == '0') minFraction = maxFraction;
            } else {
                seenZero |= c == '0';
                // From the first "0" on, every integer placeholder demands a digit, so "0#" shows
                // 5 as "05", while "#" alone shows nothing for zero.
                if (seenZero) ++minInteger;
                // The first integer placeholder receives the whole integer part; later ones only
                // add to the counts.
                if (!seenInteger) pieces.push_back({Piece::Integer, {}});
                seenInteger = true;
            }
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            // Only the first point is the decimal point; later ones become literal text.
            pieces.push_back({Piece::Point, {}});
        } else if (c == ',' && !inFraction && seenInteger) {
            grouping = true;
        } else {
            pieces.push_back({Piece::Literal, std::string(1, c)});
        }
    }
    Round(d, maxFraction);
    std::string fraction = d.fraction;
    while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0') fraction.pop_back();
    std::string integer = d.integer;
    if (static_cast<int>(integer.size()) < minInteger)
        integer.insert(0, static_cast<size_t>(minInteger) - integer.size(), '0');
    // Grouping comes after zero padding, so the added zeros are grouped too: 42 as "0,000" gives
    // "0,042".
    if (grouping) integer = Grouped(integer);

    std::string out = d.negative && !IsZero(d) ? "-" : "";
    bool integerShown = false;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Literal: out += piece.text; break;
            case Piece::Integer:
                out += integer;
                integerShown = true;
                break;
            case Piece::Point:
                // Without integer placeholders the whole part still shows, before the point.
                if (!integerShown) out += integer, integerShown = true;
                // The point disappears with the fraction: 3 as "0.##" is "3", not "3.".
                if (!fraction.empty()) out += "." + fraction;
                break;
        }
    }
    return out;
}

std::string Format(const Digits& d, std::string_view format, bool integral) {
    if (auto standard = Standard(d, format, integral)) return *standard;
    return Custom(d, format);
}

bool IsGeneral(std::string_view format) {
    return format.empty() || format == "G" || format == "g";
}

std::string NonFinite(double value) {
    return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string FormatNumber(double value, std::string_view format) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Comparing with 0 also catches negative zero, which would otherwise print as "-0".
    if (IsGeneral(format)) return fmt::format("{}", value == 0 ? 0.0 : value);
    return Format(FromDouble(value), format, false);
}

std::string FormatNumber(float value, std::string_view format) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Stays in float so that fmt finds the shortest float form; for the other formats below,
    // widening to double is exact.
    if (IsGeneral(format)) return fmt::format("{}", value == 0 ? 0.0f : value);
    return Format(FromDouble(value), format, false);
}

std::string FormatInteger(int64_t value, std::string_view format) {
    if (IsGeneral(format)) return std::to_string(value);
    return Format(FromInteger(value), format, true);
}

std::string FormatArg::Format(std::string_view format) const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // Resolved at compile time for each type the variant can hold; booleans were already
            // turned into text by the constructor.
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, int64_t>)
                return FormatInteger(v, format);
            else
                return FormatNumber(v, format);
        },
        value);
}

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    auto fail = [&](std::string_view why) {
        throw std::invalid_argument(fmt::format("format \"{}\": {}", pattern, why));
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '}') {
            // Only braces outside an item get here. In "{0}}}" the first brace closes the item and
            // the next two give one literal brace.
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            fail("a lone '}'");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The first closing brace ends the item, so a number format can't contain one, even in
        // quotes.
        size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) fail("a '{' without its '}'");
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        std::string_view format;
        // The colon is split off before the comma is sought; otherwise the comma in "{1:#,0}"
        // would be read as the start of a width.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            format = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view w = item.substr(comma + 1);
            auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), width);
            // from_chars skips no spaces and the whole text must be used, so "{0, 5}" and "{0,}"
            // both fail.
            if (error != std::errc() || end != w.data() + w.size()) fail("a bad width");
            item = item.substr(0, comma);
        }
        size_t index = 0;
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) fail("a bad index");
        if (index >= args.size()) fail(fmt::format("no argument {}", index));
        std::string text = (args.begin() + index)->Format(format);
        // Counts code points rather than bytes, so accented letters don't shorten the padding. For
        // 42, "{0,5}" puts three spaces in front and "{0,-5}" puts them behind; text longer than
        // the width is kept whole.
        size_t length = Utf8::CodePointCount(text);
        size_t wanted = static_cast<size_t>(std::abs(width));
        std::string padding(length < wanted ? wanted - length : 0, ' ');
        out += width < 0 ? text + padding : padding + text;
        i = close;
    }
    return out;
}

}  // namespace qz::engine
