/*
 * Keeps the font of labels in step with the chosen language and fills them with text by id.
 * RegisterFonts ties the asset names to the font families behind them, and the loads here ask for
 * those names. A TextSetting waits until the system manager is initialized, subscribes to language
 * changes and applies the current language once; a change clears the text, swaps the font and then
 * writes the text again through the UICommonText on the same object. The language comes from the
 * saved settings.
 */
#include "shell/text/TextSetting.h"

#include "engine/core/Assets.h"
#include "engine/core/ReusedList.h"
#include "engine/text/FontAsset.h"
#include "foundation/core/ResourceManager.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextUtils.h"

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
        // The Chinese faces in their bold cut: beside the heavy rounded face of Japanese and English, a
        // regular stroke turns thin and faint, and its outline with it, most of all across a room.
        const std::string_view font(name);
        const char* style =
            font == CHINESE_SIMP_FONT_NAME_SDF || font == CHINESE_TRAD_FONT_NAME_SDF ? "Bold" : "Regular";
        std::vector<engine::text::FontSource> chain;
        for (std::string& family : FamiliesOf(name)) chain.push_back({std::move(family), style});
        engine::text::FontAsset::Register(name, std::move(chain));
    }
}

TextSetting::LangType TextSetting::LangTypeOf(int language) {
    if (language == 40) return LangType::Chinese_Simp;
    if (language == 41) return LangType::Chinese_Trad;
    return LangType::Default;
}

std::string TextSetting::CurrentBodyFontSdfName() {
    return BodyFontSdfName();
}

// Anything but 40 and 41 ends in the default face, including 10, 22 and the 0 used while there is
// no system manager or no settings.
const char* TextSetting::BodyFontSdfName() {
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

namespace qz {
namespace {

using engine::TextContent;

std::string FontName(const TextContent& label) {
    return label.GetFont() ? label.GetFont()->Name() : std::string();
}

engine::Task<std::shared_ptr<engine::text::Font>> LoadFont(std::string sdfName) {
    // Instance() is not called when IsEmpty() holds and no system manager is current; the null
    // result makes the callers here leave a label's font alone.
    core::ResourceManager* resources = core::ResourceManager::IsEmpty() && !SystemManager::Current()
                                           ? nullptr
                                           : core::ResourceManager::Instance();
    if (!resources) co_return nullptr;
    std::shared_ptr<engine::text::FontAsset> asset =
        co_await resources->LoadStaticAsync<engine::text::FontAsset>(sdfName);
    co_return asset ? asset->font : nullptr;
}

bool IsReady() {
    return SystemManager::isInitialized;
}

}  // namespace

// Borrows the body font from a label under root that already wears it, which spares ApplyBodyFont
// an asynchronous load. Labels are searched before world labels, and null means that none matched.
std::shared_ptr<engine::text::Font> TextSetting::FindBodyFont(const engine::Object* root) {
    if (!root) return nullptr;
    const std::string_view wanted = BodyFontSdfName();
    static thread_local engine::ReusedList<engine::Label*> labelLists;
    static thread_local engine::ReusedList<engine::WorldLabel*> worldLabelLists;
    auto labels = labelLists.Take();
    auto worldLabels = worldLabelLists.Take();
    root->GetComponentsInChildren(*labels, true);
    root->GetComponentsInChildren(*worldLabels, true);
    const auto wears = [&](const TextContent* label) {
        return label->GetFont() && label->GetFont()->Name() == wanted;
    };
    for (engine::Label* label : *labels)
        if (wears(label)) return label->GetFont();
    for (engine::WorldLabel* label : *worldLabels)
        if (wears(label)) return label->GetFont();
    return nullptr;
}

engine::Task<std::shared_ptr<engine::text::Font>> TextSetting::LoadBodyFontAsync() {
    co_return co_await LoadFont(CurrentBodyFontSdfName());
}

void TextSetting::ApplyBodyFont(TextContent* target, const engine::Object* searchRoot) {
    if (!target) return;
    if (std::shared_ptr<engine::text::Font> font = FindBodyFont(searchRoot)) {
        target->SetFont(std::move(font));
        return;
    }
    // The target is a bare pointer that may die during the load, so its component is held as a Ref
    // and tested before the pointer is used again. A target that is no component gives an empty
    // Ref and keeps its font.
    engine::Component* owner = dynamic_cast<engine::Component*>(target);
    ApplyBodyFontAsync(engine::Ref<engine::Component>(owner), target).Forget();
}

engine::Task<> TextSetting::ApplyBodyFontAsync(engine::Ref<engine::Component> owner, TextContent* target) {
    std::shared_ptr<engine::text::Font> font = co_await LoadBodyFontAsync();
    if (font && owner) target->SetFont(std::move(font));
}

// The two alphameric faces are kept in every language. A label with no font has an empty name and
// so counts as needing the swap.
bool TextSetting::NeedsFontSwap(const TextContent& label, std::string_view sdfName) {
    std::string name = FontName(label);
    return !(name == sdfName || name == ALPHAMERIC_FONT_NAME_SDF || name == ALPHAMERIC_FONT_NAME_SDF2);
}

void TextSetting::OnEnabled() {
    StartRoutine([this] { return SubscribeWhenReadyAsync(); });
}

engine::Task<> TextSetting::SubscribeWhenReadyAsync() {
    co_await engine::WaitUntil(IsReady, DestroyToken());
    SystemManager* system = SystemManager::Current();
    // The component may have been disabled during the wait; the next OnEnabled starts a new one.
    if (!IsActiveAndEnabled() || !system) co_return;
    if (subscription < 0)
        subscription = system->OnLanguageChanged.Subscribe(this, [this] { onLanguageChagne(); });
    // Applied once by hand, since a language chosen before the subscription raised no event for
    // this label.
    onLanguageChagne();
}

void TextSetting::OnDisabled() {
    if (SystemManager* system = SystemManager::Current(); system && subscription >= 0)
        system->OnLanguageChanged.Unsubscribe(subscription);
    subscription = -1;
}

void TextSetting::onLanguageChagne() {
    onLanguageChagneAsync().Forget();
}

engine::Task<> TextSetting::onLanguageChagneAsync() {
    IsFontChangeing = true;
    try {
        UICommonText* text = GetComponent<UICommonText>();
        // Emptied before the load so that the old words are not shown in the new font.
        if (text) text->ClearText();
        SystemManager* system = SystemManager::Current();
        int language = system && system->SaveData && system->SaveData->settings
                           ? system->SaveData->settings->language
                           : 0;
        switch (LangTypeOf(language)) {
            case LangType::Chinese_Simp:
                co_await LoadFontAsync(CHINESE_SIMP_FONT_NAME, CHINESE_SIMP_FONT_NAME_SDF);
                break;
            case LangType::Chinese_Trad:
                co_await LoadFontAsync(CHINESE_TRAD_FONT_NAME, CHINESE_TRAD_FONT_NAME_SDF);
                break;
            default: co_await LoadFontAsync(DEFAULT_FONT_NAME, DEFAULT_FONT_NAME_SDF); break;
        }
        // Looked up again, because the component found before the await may be gone by now. The
        // text comes last, once the font for it is in place.
        if (UICommonText* still = GetComponent<UICommonText>(); still && IsAlive()) still->UpdateText();
    } catch (...) {
        // A label destroyed during its change ends it quietly.
    }
    IsFontChangeing = false;
}

engine::Task<> TextSetting::LoadFontAsync(std::string, std::string sdfName) {
    std::vector<TextContent*> labels;
    if (auto* world = GetComponent<engine::WorldLabel>()) labels.push_back(world);
    if (auto* label = GetComponent<engine::Label>()) labels.push_back(label);
    std::shared_ptr<engine::text::Font> font;
    engine::CancellationToken token = DestroyToken();
    for (TextContent* label : labels) {
        if (!NeedsFontSwap(*label, sdfName)) continue;
        // Loaded at the first label that needs it and shared with the next; when no label needs a
        // swap, nothing is loaded.
        if (!font) font = co_await LoadFont(sdfName);
        // After the await the collected pointers may belong to destroyed labels, so the token,
        // taken beforehand, is asked before they are touched.
        if (token.IsCancelled()) co_return;
        if (font) label->SetFont(font);
    }
}

// ---- UICommonText ----

std::string UICommonText::Decode(std::string text) {
    // Matches three characters, a backslash, an n and a space, and puts one line feed in their
    // place: "A\n B" becomes A and B on two lines, while "A\nB" without the space stays as it is.
    for (size_t at = text.find("\\n "); at != std::string::npos; at = text.find("\\n ", at))
        text.replace(at, 3, "\n");
    return text;
}

// Null when the object lacks the component for this type; UpdateText and ClearText then do
// nothing.
TextContent* UICommonText::Target() const {
    if (type == Type::WorldLabel) return GetComponent<engine::WorldLabel>();
    return GetComponent<engine::Label>();
}

void UICommonText::UpdateText() {
    if (TextContent* label = Target()) label->SetText(Decode(TextUtils::GetText(id, forceEnglish)));
}

void UICommonText::ClearText() {
    if (TextContent* label = Target()) label->SetText("");
}

void UICommonText::SetId(int newId) {
    id = newId;
    UpdateText();
}

void UICommonText::OnEnabled() {
    if (IsReady()) {
        UpdateText();
        return;
    }
    StartRoutine([this] { return UpdateWhenReadyAsync(); });
}

engine::Task<> UICommonText::UpdateWhenReadyAsync() {
    co_await engine::WaitUntil(IsReady, DestroyToken());
    // A label disabled during the wait gets no text now; OnEnabled fills it in the next time.
    if (IsActiveAndEnabled()) UpdateText();
}

}  // namespace qz
