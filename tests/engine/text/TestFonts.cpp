/*
 * Builds the shared test fonts on first use, each held in a function-local static; a failed
 * creation throws the font's own error text, and the next call then tries again.
 */
#include "tests/engine/text/TestFonts.h"

#include <stdexcept>
#include <vector>

namespace qz::engine::text::TestFonts {

namespace {

std::shared_ptr<Font> Make(const char* name, std::vector<FontSource> chain) {
    std::string error;
    auto font = Font::Create(name, chain, {}, &error);
    if (!font) throw std::runtime_error(error);
    return font;
}

}  // namespace

std::shared_ptr<Font> Body() {
    static auto font = Make("Body", {{"RocknRoll One"}, {"Noto Sans CJK JP"}});
    return font;
}

std::shared_ptr<Font> Simplified() {
    static auto font = Make("Simplified", {{"Noto Sans CJK SC"}});
    return font;
}

}  // namespace qz::engine::text::TestFonts
