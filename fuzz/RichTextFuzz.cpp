// A label's text as a player or a translation could write it, with and without rich text. Every
// character must come with its source offset and a style that exists.
#include <cstdlib>

#include "engine/text/RichText.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    qz::fuzz::FuzzInput input(data, size);
    std::string_view text = input.Text();
    qz::engine::text::StyledText styled = qz::engine::text::ParseText(text, input.choice & 1);
    if (styled.sourceOffsets.size() != styled.chars.size() ||
        styled.styleIndices.size() != styled.chars.size() || styled.styles.empty())
        std::abort();
    for (size_t i = 0; i < styled.chars.size(); ++i)
        if (styled.styleIndices[i] >= styled.styles.size() || styled.sourceOffsets[i] >= text.size())
            std::abort();
    return 0;
}
