// UTF-8 is how text lives in memory. These helpers read and write code points, and count and cut in
// UTF-16 units, which is how name limits and the avatar hash measure text. A cut never splits a code
// point; malformed bytes read as U+FFFD, one byte at a time, so no input can stall a loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::engine::Utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

// The code point at `offset`, moving `offset` past it. At or past the end: 0, and `offset` stays.
char32_t Next(std::string_view text, size_t& offset);
// Appends the UTF-8 form of `codePoint`; surrogates and values past U+10FFFF append U+FFFD.
void Append(std::string& out, char32_t codePoint);

std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view codePoints);
std::u16string ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view text);

bool IsValid(std::string_view text);
size_t CodePointCount(std::string_view text);
// The number of UTF-16 units the text takes: two for each code point above U+FFFF.
size_t Utf16Length(std::string_view text);
// The longest prefix that takes at most `maxUnits` UTF-16 units and ends on a whole code point.
std::string_view CutToUtf16(std::string_view text, size_t maxUnits);
// The longest prefix of at most `maxCodePoints` code points.
std::string_view CutToCodePoints(std::string_view text, size_t maxCodePoints);

}  // namespace qz::engine::Utf8
