// The running platform and its system language. Language numbers are the platform's own: 6 Chinese,
// 10 English, 22 Japanese, 40 Simplified Chinese, 41 Traditional Chinese, 43 unknown, and so on.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace qz::AppUtil {

enum class SystemLanguage {
    Chinese = 6,
    English = 10,
    French = 14,
    German = 15,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Portuguese = 28,
    Russian = 30,
    Spanish = 34,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 43,
};

// The game's own code of each language that has one, in table order.
inline constexpr std::array<std::pair<SystemLanguage, int>, 10> dictLanguageCode{{
    {SystemLanguage::Japanese, 1},
    {SystemLanguage::English, 2},
    {SystemLanguage::Chinese, 3},
    {SystemLanguage::Korean, 4},
    {SystemLanguage::French, 5},
    {SystemLanguage::German, 6},
    {SystemLanguage::Portuguese, 7},
    {SystemLanguage::Russian, 8},
    {SystemLanguage::Spanish, 9},
    {SystemLanguage::Italian, 10},
}};

// Phones and tablets; this build runs on desktops only.
constexpr bool IsMobile() {
    return false;
}

// 0 for a language without a code.
int GetLanguageCode(SystemLanguage language);
// Unknown when no language has the code.
SystemLanguage GetLanguage(int code);

// The language of a locale name such as "ja_JP.UTF-8", "zh_TW" or "zh-Hans"; Unknown when it names none
// of the languages above.
SystemLanguage LanguageOfLocale(std::string_view locale);
// The user's language from the environment (LC_ALL, LC_MESSAGES, LANG, in that order of precedence).
SystemLanguage GetSystemLanguage();

}  // namespace qz::AppUtil
