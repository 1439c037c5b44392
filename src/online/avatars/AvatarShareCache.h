// The on-disk store of avatar files that players share at an online table. Each file is kept under the
// digest of its own content ("<sha256>.vrm"), so a peer can tell from an announcement whether it has
// one, and a damaged file is noticed and dropped whenever it is used. Files in use are pinned; the rest
// are pruned, least recently used first, down to 16 files and 256 MiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace qz::network::avatarshare {

class AvatarShareCache {
public:
    static constexpr int64_t MaxFileBytes = 20'971'520;
    static constexpr int MaxFiles = 16;
    static constexpr int64_t MaxTotalBytes = 268'435'456;

    // The game's data folder, under which "Cache/AvatarShare" lies. Set once at start-up.
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path CacheDirectory();

    static bool IsValidSha256(std::string_view text);
    static std::optional<std::string> NormalizeSha256(std::string_view text);
    // Throws std::runtime_error when the file cannot be read.
    static std::string ComputeSha256(const std::filesystem::path& file);
    static std::string ToHex(std::span<const uint8_t> bytes);

    static bool TryEnsureDirectory();
    // A stored file whose content matches its name (and its size when one is given); refreshes its recency.
    static bool TryGetPath(std::string_view sha256, std::filesystem::path& path, int64_t expectedSize = -1);
    static std::optional<std::filesystem::path> CreateTempPath();
    static bool ImportFile(const std::filesystem::path& source, std::string_view sha256, int64_t expectedSize,
                           std::filesystem::path& cachePath);
    // Verifies a finished temporary file and moves it to its stored name; never leaves it behind on failure.
    static bool CompleteTempFile(const std::filesystem::path& temp, std::string_view sha256,
                                 int64_t expectedSize, std::filesystem::path& cachePath);
    static void DeleteTempFile(const std::filesystem::path& temp);

    static void Pin(std::string_view sha256);
    static void Unpin(std::string_view sha256);
    static bool IsPinned(std::string_view sha256);
    static void Prune();
};

}  // namespace qz::network::avatarshare
