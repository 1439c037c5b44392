// Finds installed font files by family name through the system's font configuration. The game names its
// fonts by address; those addresses are mapped to family names like these.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qz::engine::text {

struct FontFile {
    std::filesystem::path path;
    int faceIndex = 0;  // the face inside a collection file
};

namespace FontLocator {

// The installed face of exactly this family and style, or nothing. No near match is substituted: a
// missing font is reported, not silently replaced by whatever the system likes best.
std::optional<FontFile> Find(std::string_view family, std::string_view style = "Regular");

}  // namespace FontLocator
}  // namespace qz::engine::text
