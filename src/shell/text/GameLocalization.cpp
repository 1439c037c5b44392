/*
 * Reads the string tables from JSON in the background and answers lookups from one static map
 * keyed by table and language code. ReadFolder builds a separate map, which InitializeAsync moves
 * into the static one after the await, so the background read does not touch the tables that Get
 * uses. A lookup made before that finds nothing and returns null.
 */
#include "shell/text/GameLocalization.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace qz {
namespace {

using TableMap = std::map<std::pair<std::string, std::string>, GameLocalization::StringTable>;

// One file holds one table in every language: {"100": {"ja": "...", "en": "...", ...}, ...}.
TableMap ReadFolder(const std::filesystem::path& folder) {
    TableMap out;
    for (std::string_view table : GameLocalization::Tables) {
        std::filesystem::path file = folder / (std::string(table) + ".json");
        std::ifstream in(file);
        // Parsing runs with exceptions off: malformed text gives a discarded value and a missing
        // file a null one, and neither is an object, so both end in the same branch.
        nlohmann::json parsed = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
        if (!parsed.is_object()) {
            engine::Log::Error("[GameLocalization] {} is missing or not a table", file.string());
            continue;
        }
        for (std::string_view code : GameLocalization::LocaleCodes) {
            GameLocalization::StringTable strings;
            bool any = false;
            for (const auto& [id, texts] : parsed.items()) {
                if (!texts.is_object()) continue;
                auto text = texts.find(code);
                if (text == texts.end() || !text->is_string()) continue;
                strings.emplace(id, text->get<std::string>());
                any = true;
            }
            // A language without a single string gets no entry, which InitializeAsync then reports
            // as a table that could not be read.
            if (any) out.emplace(std::pair{std::string(table), std::string(code)}, std::move(strings));
        }
    }
    return out;
}

}  // namespace

engine::Task<> GameLocalization::InitializeAsync(std::optional<std::vector<int>> requiredIds,
                                                 std::optional<std::filesystem::path> folder) {
    std::filesystem::path from = folder ? *folder : engine::Assets::Root() / "texts";
    TableMap read = co_await engine::RunInBackground([from] { return ReadFolder(from); });
    for (std::string_view code : LocaleCodes) {
        for (std::string_view table : Tables) {
            auto found = read.find({std::string(table), std::string(code)});
            if (found == read.end()) {
                engine::Log::Error("[GameLocalization] String Table {} ({}) を読み込めませんでした", table,
                                   code);
                continue;
            }
            loaded[found->first] = std::move(found->second);
        }
    }
    isReady = !loaded.empty();
    if (isReady && requiredIds) {
        std::string missing;
        for (int id : *requiredIds) {
            const std::string* text = Get(CommonTable, id, Japanese);
            // An empty text counts as missing too; the ids are joined with commas, so 12 and 40
            // give "12,40".
            if (!text || text->empty()) missing += (missing.empty() ? "" : ",") + std::to_string(id);
        }
        if (!missing.empty())
            engine::Log::Error("[GameLocalization] Common に必須の文言がありません: {}", missing);
    }
}

// Keys are decimal strings, so id 7 finds "7" but not "007". The pointer leads into the table
// itself and is dead once ResetState clears it or another InitializeAsync replaces that table.
const std::string* GameLocalization::Get(std::string_view table, int id, std::string_view code) {
    auto found = loaded.find({std::string(table), std::string(code)});
    if (found == loaded.end()) return nullptr;
    auto text = found->second.find(std::to_string(id));
    return text == found->second.end() ? nullptr : &text->second;
}

std::string_view GameLocalization::CodeFor(int language) {
    switch (language) {
        case 22: return Japanese;
        case 6:
        case 40: return ChineseSimplified;
        case 41: return ChineseTraditional;
        default: return English;
    }
}

void GameLocalization::ApplySelectedLocale(int language) {
    // A choice made before any table is loaded is dropped, so this has to follow InitializeAsync.
    if (!isReady) return;
    selected = CodeFor(language);
}

void GameLocalization::ResetState() {
    loaded.clear();
    isReady = false;
    selected = {};
}

}  // namespace qz
