// The game's fonts by name. Labels name a font asset; each name stands for installed families, the first
// that has a glyph drawing it. Japanese and English share the default body font, and each Chinese script
// has its own; two alphameric fonts are never swapped on a change of language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qz {

class TextSetting {
public:
    enum class LangType { Default = 0, Chinese_Simp = 1, Chinese_Trad = 2 };

    static constexpr const char* DEFAULT_FONT_NAME = "MochiyPopPOne-JPEN";
    static constexpr const char* DEFAULT_FONT_ADRESS = "MochiyPopPOne-JPEN";
    static constexpr const char* DEFAULT_FONT_NAME_SDF = "MochiyPopPOne-JPEN SDF";
    static constexpr const char* CHINESE_SIMP_FONT_NAME = "FOTC-ARTEYUANGBHEAVY";
    static constexpr const char* CHINESE_SIMP_FONT_NAME_SDF = "FOTC-ARTEYUANGBHEAVY SDF";
    static constexpr const char* CHINESE_TRAD_FONT_NAME = "MochiyPopPOne-CHT";
    static constexpr const char* CHINESE_TRAD_FONT_NAME_SDF = "MochiyPopPOne-CHT SDF";
    static constexpr const char* LEGACY_BODY_FONT_NAME = "MochiyPopPOne-Regular";
    static constexpr const char* ALPHAMERIC_FONT_NAME_SDF = "againts SDF";
    static constexpr const char* ALPHAMERIC_FONT_NAME_SDF2 = "MochiyPopPOne-Regular SDF ASCII";

    // One flag for all labels: a label's font change is under way.
    static inline bool IsFontChangeing = false;

    // Registers every font name with the installed families it stands for; once, before the first load.
    static void RegisterFonts();
    // The installed families of a font name, in fallback order; empty for a name the game does not use.
    static std::vector<std::string> FamiliesOf(std::string_view sdfName);
    static LangType LangTypeOf(int language);
    // The body font of the player's language.
    static std::string CurrentBodyFontSdfName();
    // Starts loading the three body fonts without waiting.
    static void PreloadFont();
};

}  // namespace qz
