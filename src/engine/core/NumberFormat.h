// Numbers as players read them, always with "." for decimals and "," between thousands whatever the
// machine's locale, and the composite patterns that the game's texts use ("{0}", "{1:#,0}").
//   Standard: "F2" fixed decimals, "N0" with thousands, "D5" at least five digits, "" or "G" shortest.
//   Custom:   "0" a digit always shown, "#" a digit shown when significant, "." the decimal point, ","
//             between integer placeholders thousands; other characters, and text in quotes or after a
//             backslash, stand as they are.
// Halves round away from zero, from the number's exact value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace qz::engine {

std::string FormatNumber(double value, std::string_view format = {});
// A float reads as its shortest form of a float ("0.1"), not of the double it widens to.
std::string FormatNumber(float value, std::string_view format = {});
std::string FormatInteger(int64_t value, std::string_view format = {});
template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
std::string FormatNumber(T value, std::string_view format = {}) {
    return FormatInteger(static_cast<int64_t>(value), format);
}

// One argument of a composite pattern.
class FormatArg {
public:
    template <typename T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    FormatArg(T value) : value(static_cast<int64_t>(value)) {}
    FormatArg(bool value) : value(std::string(value ? "True" : "False")) {}
    FormatArg(double value) : value(value) {}
    FormatArg(float value) : value(value) {}
    FormatArg(std::string_view text) : value(std::string(text)) {}
    FormatArg(const char* text) : value(std::string(text)) {}
    FormatArg(const std::string& text) : value(text) {}

    // A text ignores any number format.
    std::string Format(std::string_view format) const;

private:
    std::variant<int64_t, double, float, std::string> value;
};

// Replaces each "{index[,width][:format]}" with its argument; "{{" and "}}" are braces. A negative
// width pads on the right. Throws std::invalid_argument for a malformed pattern or a missing argument.
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace qz::engine
