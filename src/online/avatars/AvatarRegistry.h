// Avatar ids and what they name. Built-in avatars come from the catalogue authored with the game's
// content ("builtin/" and two digits); avatars from files ("mod/<file>#<8 hex digits>") come from a local
// folder (not offered here) or from files other players shared. Every player avatar, guest and menu
// preview turns its id into a descriptor here. An id that nothing knows maps to the same built-in on
// every peer, chosen by the id's hash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace qz::avatar {

// The built-in avatars, as the game's content lists them.
class AvatarCatalog {
public:
    struct Entry {
        std::string avatarId;     // "builtin/00"
        std::string displayName;  // shown when there is no localised text
        int32_t textId = 0;       // in the "Common" table; 0 for none
        std::string addressKey;   // template of the model
        std::optional<engine::Sprite> thumbnail;
    };

    std::vector<Entry> builtIns;
    const std::vector<Entry>& BuiltIns() const { return builtIns; }
};

enum class AvatarSource : int32_t { BuiltIn = 0, Mod = 1 };

class AvatarDescriptor {
public:
    AvatarDescriptor(std::string avatarId, std::string displayName, AvatarSource source,
                     std::string addressKey, std::string filePath, std::optional<engine::Sprite> thumbnail,
                     int32_t textId);

    const std::string& AvatarId() const { return avatarId; }
    const std::string& DisplayName() const { return displayName; }
    AvatarSource Source() const { return source; }
    int32_t TextId() const { return textId; }
    const std::string& AddressKey() const { return addressKey; }
    const std::string& FilePath() const { return filePath; }
    const std::optional<engine::Sprite>& Thumbnail() const { return thumbnail; }
    // The name in the player's language when the text table has one, else the plain name.
    std::string LocalizedName() const;

private:
    std::string avatarId, displayName;
    AvatarSource source;
    std::string addressKey, filePath;
    std::optional<engine::Sprite> thumbnail;
    int32_t textId;
};

using AvatarDescriptorPtr = std::shared_ptr<const AvatarDescriptor>;

// Avatars from a local folder of files. Not offered on this platform.
class AvatarModFolder {
public:
    static constexpr const char* RelativeDir = "Mods/Avatars";
    static bool IsSupported() { return false; }
    static std::optional<std::filesystem::path> EnsureAndGetPath() { return std::nullopt; }
};

class AvatarRegistry {
public:
    static constexpr int64_t MaxModFileSizeBytes = 41'943'040;
    static constexpr int64_t HashSampleBytes = 65'536;
    static constexpr const char* BuiltInPrefix = "builtin/";
    static constexpr const char* ModPrefix = "mod/";

    // Rebuilds the built-in list from the catalogue (empty without one).
    static void Initialize(const AvatarCatalog* catalog);
    static void RescanMods();

    static AvatarDescriptorPtr Resolve(std::string_view avatarId);
    // Resolve, else the built-in that the id's hash picks; none only without built-ins.
    static AvatarDescriptorPtr ResolveOrFallback(std::string_view avatarId);
    // Records a shared avatar file that lies in the share cache; false (with a warning) when refused.
    static bool RegisterReceived(std::string_view avatarId, const std::filesystem::path& cachePath);

    static std::string BuildModAvatarId(const std::filesystem::path& file);
    // The first four bytes of the SHA-1 of the file's first 64 KiB, as hex. Throws when it cannot be read.
    static std::string ComputeQuickHash(const std::filesystem::path& file);
    // 23, then hash * 31 + unit for each UTF-16 unit, wrapping.
    static int32_t StableHash(std::string_view text);

    static const std::vector<AvatarDescriptorPtr>& BuiltIns();
    static std::vector<AvatarDescriptorPtr> Mods();
    static std::vector<AvatarDescriptorPtr> Received();
    // The built-ins, then the local files; shared files are not listed.
    static std::vector<AvatarDescriptorPtr> All();
};

// Control characters out, at most `maxUnits` UTF-16 units of whole characters, nothing trimmed: how ids
// and names are made fit to send.
std::string SanitizeForNetwork(std::optional<std::string_view> value, size_t maxUnits);

}  // namespace qz::avatar
