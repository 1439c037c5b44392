#include "shell/text/TextSetting.h"

#include "engine/core/Assets.h"
#include "engine/text/FontAsset.h"
#include "shell/app/SystemManager.h"

namespace qz {

std::vector<std::string> TextSetting::FamiliesOf(std::string_view sdfName) {
    if (sdfName == DEFAULT_FONT_NAME_SDF) return {"RocknRoll One", "Noto Sans CJK JP"};
    if (sdfName == CHINESE_SIMP_FONT_NAME_SDF) return {"Noto Sans CJK SC"};
    if (sdfName == CHINESE_TRAD_FONT_NAME_SDF) return {"Noto Sans CJK TC"};
    if (sdfName == ALPHAMERIC_FONT_NAME_SDF) return {"Reggae One", "Noto Sans CJK JP"};
    if (sdfName == ALPHAMERIC_FONT_NAME_SDF2) return {"RocknRoll One", "Noto Sans CJK JP"};
    return {};
}

void TextSetting::RegisterFonts() {
    for (const char* name : {DEFAULT_FONT_NAME_SDF, CHINESE_SIMP_FONT_NAME_SDF, CHINESE_TRAD_FONT_NAME_SDF,
                             ALPHAMERIC_FONT_NAME_SDF, ALPHAMERIC_FONT_NAME_SDF2}) {
        std::vector<engine::text::FontSource> chain;
        for (std::string& family : FamiliesOf(name)) chain.push_back({std::move(family)});
        engine::text::FontAsset::Register(name, std::move(chain));
    }
}

TextSetting::LangType TextSetting::LangTypeOf(int language) {
    if (language == 40) return LangType::Chinese_Simp;
    if (language == 41) return LangType::Chinese_Trad;
    return LangType::Default;
}

std::string TextSetting::CurrentBodyFontSdfName() {
    SystemManager* system = SystemManager::Current();
    int language =
        system && system->SaveData && system->SaveData->settings ? system->SaveData->settings->language : 0;
    switch (LangTypeOf(language)) {
        case LangType::Chinese_Simp: return CHINESE_SIMP_FONT_NAME_SDF;
        case LangType::Chinese_Trad: return CHINESE_TRAD_FONT_NAME_SDF;
        default: return DEFAULT_FONT_NAME_SDF;
    }
}

void TextSetting::PreloadFont() {
    for (const char* name : {CHINESE_SIMP_FONT_NAME_SDF, CHINESE_TRAD_FONT_NAME_SDF, DEFAULT_FONT_NAME_SDF})
        (void)engine::Assets::Load(name);
}

}  // namespace qz
