// The game's fonts by name. Labels name a font asset; each name stands for installed families, the first
// that has a glyph drawing it. Japanese and English share the default body font, and each Chinese script
// has its own; two alphameric fonts are never swapped on a change of language.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "engine/text/Font.h"
#include "engine/ui/Label.h"

namespace qz {

// On a label: whenever the language changes, gives the label the new language's body font and then
// shows its text again. Its static side gives labels built in code the current body font. A copied label
// keeps it, with a language subscription of its own.
class TextSetting : public engine::Cloneable<TextSetting> {
public:
    TextSetting() = default;
    TextSetting(const TextSetting& other) : Cloneable(other) {}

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
    // The same, without making a text of it.
    static const char* BodyFontSdfName();
    // Starts loading the three body fonts without waiting.
    static void PreloadFont();

    // The font of the first label under `root` (inactive ones too) that uses the current body font.
    static std::shared_ptr<engine::text::Font> FindBodyFont(const engine::Object* root);
    static engine::Task<std::shared_ptr<engine::text::Font>> LoadBodyFontAsync();
    // For a label built in code: the body font found under `searchRoot`, else loaded.
    static void ApplyBodyFont(engine::TextContent* target, const engine::Object* searchRoot);
    // False for a label already in `sdfName` or in one of the alphameric fonts.
    static bool NeedsFontSwap(const engine::TextContent& label, std::string_view sdfName);

    // The label's font change: blank, the new font, the text again.
    void onLanguageChagne();
    engine::Task<> onLanguageChagneAsync();
    engine::Task<> LoadFontAsync(std::string fontName, std::string sdfName);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Task<> SubscribeWhenReadyAsync();
    static engine::Task<> ApplyBodyFontAsync(engine::Ref<engine::Component> owner,
                                             engine::TextContent* target);
    int subscription = -1;
};

// Binds a label to a text of the common table. A copied label keeps the binding.
class UICommonText : public engine::Cloneable<UICommonText> {
public:
    enum class Type { Label = 0, WorldLabel = 1 };
    int id = 0;
    Type type = Type::Label;
    bool forceEnglish = false;

    // The text of `id`, each backslash, "n" and blank of the table read as a line break.
    void UpdateText();
    void ClearText();
    void SetId(int newId);
    static std::string Decode(std::string text);

protected:
    void OnEnabled() override;

private:
    engine::TextContent* Target() const;
    engine::Task<> UpdateWhenReadyAsync();
};

}  // namespace qz
