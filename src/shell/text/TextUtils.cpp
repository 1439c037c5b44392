/*
 * Looks a text up by id in a string table, in the language of the player's settings, and answers
 * with an empty string when there is none. The two table getters share one lookup and differ in
 * the table and in the flag that remembers whether its absence was logged. Texts with built-in
 * literals try that lookup first and then pick a literal by language.
 */
#include "shell/text/TextUtils.h"

#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "shell/text/GameLocalization.h"

namespace qz {
namespace {

// Null while the system, its save data or the settings inside are missing, so callers test one
// pointer instead of three.
const save::SettingsSaveData* Settings() {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return nullptr;
    return &*system->SaveData->settings;
}

}  // namespace

std::string TextUtils::GetText(int id, bool isForceEnglish) {
    return Lookup(GameLocalization::CommonTable, id, isForceEnglish, isLoggedTextDataMissing);
}

std::string TextUtils::GetTextGacha(int id) {
    return Lookup(GameLocalization::GachaTable, id, false, isLoggedGachaDataMissing);
}

std::string TextUtils::Lookup(std::string_view table, int id, bool isForceEnglish,
                              bool& isLoggedTableMissing) {
    if (GameLocalization::IsReady()) {
        // Forced English skips CurrentCode, so it neither reads the settings nor logs their
        // absence.
        std::string code = isForceEnglish ? std::string(GameLocalization::English) : CurrentCode(id);
        const std::string* text = GameLocalization::Get(table, id, code);
        return text ? *text : std::string();
    }
    if (!isLoggedTableMissing) {
        isLoggedTableMissing = true;
        engine::Log::Error("[TextUtils] {}({}) failed: String Table not loaded (初回のみ記録)", table, id);
    }
    return {};
}

std::string TextUtils::CurrentCode(int id) {
    if (const save::SettingsSaveData* settings = Settings())
        return std::string(GameLocalization::CodeFor(settings->language));
    // The id serves the log line alone; after the first one, later ids fall back to English
    // silently.
    if (!isLoggedSaveDataMissing) {
        isLoggedSaveDataMissing = true;
        engine::Log::Error(
            "[TextUtils] GetText({}): SaveData未ロードのため言語設定不明。英語文言で代替する (初回のみ記録)",
            id);
    }
    return std::string(GameLocalization::English);
}

std::string TextUtils::GetTextOrFallback(int id, std::string_view jpn, std::string_view eng,
                                         std::string_view chs, std::string_view cht) {
    // Tested before GetText, so a table still loading does not use up its one log line here.
    if (GameLocalization::IsReady()) {
        std::string text = GetText(id);
        if (!text.empty()) return text;
    }
    const save::SettingsSaveData* settings = SystemManager::isInitialized ? Settings() : nullptr;
    if (!settings) return std::string(eng);
    std::string_view code = GameLocalization::CodeFor(settings->language);
    if (code == GameLocalization::Japanese) return std::string(jpn);
    if (code == GameLocalization::ChineseSimplified) return std::string(chs);
    if (code == GameLocalization::ChineseTraditional) return std::string(cht);
    return std::string(eng);
}

std::string TextUtils::GetDefaultPlayerNameVR() {
    return GetTextOrFallback(TextIdDefaultPlayerNameVR, "VRプレイヤー", "VR Player", "VR玩家", "VR玩家");
}

}  // namespace qz
