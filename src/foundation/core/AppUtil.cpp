/*
 * Works out the user's language from a locale name and converts languages to and from the game's
 * own codes. GetSystemLanguage chooses one environment variable and passes its text to
 * LanguageOfLocale, which lower-cases it and takes it apart; the two code lookups search the
 * header's table in opposite directions and share no state with the rest.
 */
#include "foundation/core/AppUtil.h"

#include <cstdlib>
#include <string>

namespace qz::AppUtil {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

int GetLanguageCode(SystemLanguage language) {
    // The simplified and traditional variants have no row, so they give 0, while plain Chinese
    // gives 3.
    for (const auto& [entry, code] : dictLanguageCode)
        if (entry == language) return code;
    return 0;
}

SystemLanguage GetLanguage(int code) {
    for (const auto& [entry, entryCode] : dictLanguageCode)
        if (entryCode == code) return entry;
    return SystemLanguage::Unknown;
}

SystemLanguage LanguageOfLocale(std::string_view locale) {
    // "zh_TW.UTF-8" becomes "zh_tw"; a name without an encoding or modifier stays whole.
    std::string name = Lower(locale.substr(0, locale.find_first_of(".@")));
    std::string language = name.substr(0, name.find_first_of("_-"));
    // The size test covers a bare "ja", where substr would otherwise start past the end and throw.
    std::string rest = language.size() < name.size() ? name.substr(language.size() + 1) : "";
    if (language == "zh") {
        // Scripts match by prefix so that a region may follow, as in "zh-Hant-HK"; regions must
        // match whole.
        if (rest.starts_with("hant") || rest == "tw" || rest == "hk" || rest == "mo")
            return SystemLanguage::ChineseTraditional;
        if (rest.starts_with("hans") || rest == "cn" || rest == "sg")
            return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    static constexpr std::pair<std::string_view, SystemLanguage> Languages[] = {
        {"en", SystemLanguage::English},    {"fr", SystemLanguage::French},   {"de", SystemLanguage::German},
        {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
        {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},  {"es", SystemLanguage::Spanish},
    };
    for (const auto& [prefix, value] : Languages)
        if (language == prefix) return value;
    return SystemLanguage::Unknown;
}

SystemLanguage GetSystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, but the first one with text decides, even when it
        // yields Unknown.
        if (value && *value) return LanguageOfLocale(value);
    }
    return SystemLanguage::Unknown;
}

}  // namespace qz::AppUtil
