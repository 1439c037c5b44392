#include "vr/menus/VRResultBoard.h"

#include "engine/core/Utf8.h"
#include "engine/text/Font.h"

namespace qz::vr {

namespace {

std::string Trim(std::string text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string VRResultBoard::SanitizeName(std::string_view name, const engine::text::Font* font) {
    if (Trim(std::string(name)).empty()) return "---";
    std::string out;
    size_t offset = 0;
    while (offset < name.size()) {
        const char32_t c = engine::Utf8::Next(name, offset);
        if (c > 0xFFFF) {  // a pair of surrogates in the board's own counting
            out += '?';
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        std::string one;
        engine::Utf8::Append(one, c);
        if (font && c != U' ' && !font->HasGlyphs(one)) {
            out += '?';
            continue;
        }
        out += one;
    }
    out = Trim(out);
    return out.empty() ? "---" : out;
}

}  // namespace qz::vr
