/*
 * Converts text between UTF-8, UTF-16 and code points. Next is the one UTF-8 decoder: the
 * counting, cutting, checking and UTF-8 reading functions step through the text with it, so they
 * agree on where a code point ends and on how malformed bytes count. Append is the matching
 * encoder behind FromCodePoints and FromUtf16. No state is kept between calls; the caller's offset
 * carries the position.
 */
#include "engine/core/Utf8.h"

#include <cstdint>

namespace qz::engine::Utf8 {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// A zero byte in the text also decodes to 0, so callers find the end by testing the offset against
// the size, not by the result.
char32_t Next(std::string_view text, size_t& offset) {
    if (offset >= text.size()) return 0;
    auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    size_t length;
    char32_t value;
    char32_t smallest;  // overlong forms below this are malformed
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        ++offset;
        return Replacement;
    }
    if (offset + length > text.size()) {
        ++offset;
        return Replacement;
    }
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC. A
    // failure moves one byte past the lead, not past the bytes already checked, so a valid
    // character right after a broken lead is still read.
    for (size_t i = 1; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!IsContinuation(byte)) {
            ++offset;
            return Replacement;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    // C0 80 would give 0, below its smallest value 0x80, so it is refused and reads as two U+FFFD,
    // one for each byte.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++offset;
        return Replacement;
    }
    offset += length;
    return value;
}

void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = Replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t offset = 0; offset < text.size();) out += Next(text, offset);
    return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) Append(out, c);
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t offset = 0; offset < text.size();) {
        char32_t c = Next(text, offset);
        // U+1F600 less 0x10000 is 0xF600: its top ten bits give D83D and its low ten DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high unit directly followed by a low one is joined, and the extra step then skips
        // the low one. A high unit at the end of the text fails the size test before the next unit
        // is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        Append(out, c);  // a lone surrogate becomes U+FFFD here
    }
    return out;
}

bool IsValid(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        size_t before = offset;
        if (Next(text, offset) == Replacement) {
            // A real U+FFFD takes three bytes; a malformed byte takes one.
            if (offset - before != 3) return false;
        }
    }
    return true;
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    for (size_t offset = 0; offset < text.size(); ++count) Next(text, offset);
    return count;
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (size_t offset = 0; offset < text.size();) units += Next(text, offset) >= 0x10000 ? 2 : 1;
    return units;
}

std::string_view CutToUtf16(std::string_view text, size_t maxUnits) {
    size_t units = 0;
    for (size_t offset = 0; offset < text.size();) {
        size_t before = offset;
        // With a limit of 2, an "a" followed by U+1F600 would reach 3 units, so the view ends
        // after the "a".
        units += Next(text, offset) >= 0x10000 ? 2 : 1;
        if (units > maxUnits) return text.substr(0, before);
    }
    return text;
}

std::string_view CutToCodePoints(std::string_view text, size_t maxCodePoints) {
    size_t offset = 0;
    for (size_t count = 0; count < maxCodePoints && offset < text.size(); ++count) Next(text, offset);
    return text.substr(0, offset);
}

}  // namespace qz::engine::Utf8
