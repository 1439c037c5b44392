// The string tables of the four languages: "Common" (menus, dialogs, captions, messages) and "Gacha" (the
// collectibles' names, by item id). All eight are read once at start-up and kept for the process; a
// lookup names its table, id and language code and never waits.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Task.h"

namespace qz {

class GameLocalization {
public:
    static constexpr std::string_view CommonTable = "Common";
    static constexpr std::string_view GachaTable = "Gacha";
    static constexpr std::string_view Japanese = "ja";
    static constexpr std::string_view English = "en";
    static constexpr std::string_view ChineseSimplified = "zh-Hans";
    static constexpr std::string_view ChineseTraditional = "zh-Hant";
    static constexpr std::array<std::string_view, 4> LocaleCodes{Japanese, English, ChineseSimplified,
                                                                 ChineseTraditional};
    static constexpr std::array<std::string_view, 2> Tables{CommonTable, GachaTable};

    using StringTable = std::map<std::string, std::string, std::less<>>;

    // Reads every table from `folder` (texts/<table>.json under the assets by default): each file maps
    // an id to its text per language code. A missing language or file is logged and skipped. Logs the
    // required ids that the Japanese common table lacks.
    static engine::Task<> InitializeAsync(std::optional<std::vector<int>> requiredIds,
                                          std::optional<std::filesystem::path> folder = std::nullopt);
    static bool IsReady() { return isReady; }

    // The text, or none when that table is not loaded or has no such entry.
    static const std::string* Get(std::string_view table, int id, std::string_view code);
    // 22 "ja"; 40 and 6 "zh-Hans"; 41 "zh-Hant"; anything else "en".
    static std::string_view CodeFor(int language);
    // Records the language the player chose; lookups name their language themselves.
    static void ApplySelectedLocale(int language);
    // Empties every table; before the first scene.
    static void ResetState();

    // Every loaded table, for checks.
    static const std::map<std::pair<std::string, std::string>, StringTable>& Loaded() { return loaded; }

private:
    static inline std::map<std::pair<std::string, std::string>, StringTable> loaded;
    static inline bool isReady = false;
    static inline std::string_view selected;
};

}  // namespace qz
