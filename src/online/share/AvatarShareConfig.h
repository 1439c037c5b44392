// The constants both ends of avatar sharing follow, the switches that keep it off in this build, and the
// arithmetic of chunks. A file travels in 16 KiB chunks, at most eight beyond the last acknowledged one,
// acknowledged every second chunk; a transfer that makes no progress for 10 s is retried twice from its
// last acknowledged point, then given up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qz::network::avatarshare {

struct AvatarShareConfig {
    static constexpr int32_t ChunkSizeBytes = 16384;
    static constexpr int32_t WindowChunkCount = 8;
    static constexpr int32_t AckIntervalChunks = 2;
    static constexpr int64_t MaxTransferBytes = 20'971'520;
    static constexpr double NoProgressTimeoutSeconds = 10.0;
    static constexpr int32_t MaxRetries = 2;
    static constexpr int32_t MaxHostStreams = 3;
    static constexpr double RequestIntervalSeconds = 1.0;
    static constexpr double AnnounceIntervalSeconds = 5.0;
    static constexpr int32_t MaxRequestsPerConnection = 16;
    static constexpr int32_t MaxOffersPerSeat = 1;
    static constexpr int64_t MaxCacheBytes = 268'435'456;
    static constexpr int32_t MaxCacheFiles = 16;
    static constexpr bool IsSupported = false;
    static constexpr bool DefaultReceiveEnabled = false;

    // Whether this client takes other players' avatars. Nothing in this build turns it on.
    static inline bool ReceiveEnabled = DefaultReceiveEnabled;

    static bool IsValidSize(int64_t bytes) { return bytes >= 1 && bytes <= MaxTransferBytes; }
    static int32_t ChunkCount(int64_t bytes) {
        return bytes <= 0 ? 0 : static_cast<int32_t>((bytes + ChunkSizeBytes - 1) / ChunkSizeBytes);
    }
    static int64_t ChunkOffset(int32_t index) { return static_cast<int64_t>(index) * ChunkSizeBytes; }
    static int32_t ChunkLength(int64_t bytes, int32_t index) {
        const int64_t left = bytes - ChunkOffset(index);
        return static_cast<int32_t>(left < ChunkSizeBytes ? (left < 0 ? 0 : left) : ChunkSizeBytes);
    }
    // 32 lower-case hexadecimal digits, fresh from the system's random source.
    static std::string NewTransferId();
};

// Avatar sharing keeps its files in the avatar share cache of the game's data folder. Two peers that run
// in one process (the tests' tables) each name a data folder of their own, which every call of theirs
// puts in place before it touches the cache.
class ShareCacheFolder {
public:
    explicit ShareCacheFolder(std::optional<std::filesystem::path> folder) : folder(std::move(folder)) {}
    void Use() const;

private:
    std::optional<std::filesystem::path> folder;
};

}  // namespace qz::network::avatarshare
