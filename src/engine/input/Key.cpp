#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace qz::engine::input {
namespace {

constexpr std::array<std::string_view, KeyCount> Names{"None",
#define QZ_INPUT_KEY_NAME(name) #name,
                                                       QZ_INPUT_KEYS(QZ_INPUT_KEY_NAME)
#undef QZ_INPUT_KEY_NAME
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string_view KeyName(Key key) {
    auto index = static_cast<size_t>(key);
    return index < Names.size() ? Names[index] : Names[0];
}

std::optional<Key> FindKey(std::string_view name) {
    for (size_t i = 1; i < Names.size(); ++i) {
        if (SameIgnoringCase(Names[i], name)) return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace qz::engine::input
