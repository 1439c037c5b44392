// Dresses the flat settings panel for the headset without changing it: three rows of its own (pieces
// never burn in free play, the language, the hand that holds the chopsticks) copied from one of the
// panel's on/off rows, room made for them, a volume gauge that only its buttons move, a dark plate behind
// every row's caption, a help line under the free play feedback row, and a sizzle shortly after the
// volume changes. Every choice is saved at once. It also owns the captions of the table's height and
// distance.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRSettingsExtras : public engine::Component {
public:
    // Japanese, English, simplified and traditional Chinese, as the settings store them.
    static constexpr int Languages[4] = {22, 10, 40, 41};
    static inline const engine::Color PlateColor{0.05f, 0.04f, 0.03f, 0.72f};
    static inline const engine::Color HelpColor{0.92f, 0.88f, 0.8f, 1.0f};
    static constexpr float RowSpacing = 100;
    static constexpr float SettingsWaitTimeout = 10;
    static constexpr float VolumePreviewDelay = 0.2f;
    static constexpr float PlateMargin = 14;
    static constexpr float HelpFontSize = 24;
    static constexpr const char *MenuRootName = "Menu_Root", *TitleObjectName = "Title_Text",
                                *OnTextName = "On_Text", *OffTextName = "Off_Text", *LabelTextName = "Text",
                                *UpButtonName = "Up_Button", *DownButtonName = "Down_Button";
    static constexpr int TextIdLanguage = 300, TextIdFreeModeNotBurn = 303, TextIdLanguageName = 1,
                         TextIdFreeModeText = 304, TextIdFreeModeTextHelp = 2081, TextIdHandedness = 2116,
                         TextIdLeftHand = 2117, TextIdRightHand = 2118, TextIdTableHeight = 2036,
                         TextIdTableDepth = 2062;
    static constexpr int SizzleSoundId = 7;

    // In a game scene: the pause menu's settings page, once it exists.
    static VRSettingsExtras* Attach(engine::Object& host);
    // On the title: the panel given.
    static VRSettingsExtras* Attach(engine::Object& host, engine::Object* settingsPanel);

    engine::Label* FreeModeHelp() const { return freeModeHelp.Get(); }
    int LabelPlateCount() const { return static_cast<int>(labelPlates.size()); }
    bool IsBuilt() const { return isBuilt; }
    // The source that played the last volume preview, or none.
    engine::AudioSource* VolumePreview() const { return volumePreview.Get(); }
    engine::Object* SettingsRoot() const { return settingsRoot.Get(); }

    static std::string GetHandednessLabel();
    static std::string GetLeftHandLabel();
    static std::string GetRightHandLabel();
    static std::string GetFreeModeTextHelp();
    static std::string GetTableHeightLabel();
    static std::string GetTableDepthLabel();
    static std::string FormatTableHeightOffset(float offset);
    // The language `step` places from `language` in Languages, wrapping; one not offered counts as English.
    static int StepLanguage(int language, int step);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    void OnStep() override;
    void OnLateStep() override;
    int ExecutionOrder() const override { return 150; }

private:
    void Build();
    engine::Object& CloneRow(engine::Object& templateRow, engine::Object& menu, const char* name, float y);
    void SetupNoBurnRow(engine::Object& row);
    void SetupLanguageRow(engine::Object& row);
    void SetupHandRow(engine::Object& row);
    void StepLanguageRow(int step);
    void RefreshTexts();
    void DisableGaugeBarClick(engine::Object& menu);
    void AddLabelPlates(engine::Object& menu, engine::Object* close);
    void CreateHelp(engine::Label& label);
    void FitPlate(engine::Label& label, engine::RectTransform& plate, engine::Label* help);
    static void SetTextId(engine::Label* label, int id);
    engine::Label* BindFallbackText(engine::Object* target, std::string (*function)());

    engine::Ref<engine::Object> settingsRoot;
    bool isBuilt = false;
    std::vector<std::pair<engine::Ref<engine::Label>, std::string (*)()>> fallbackTexts;
    engine::Ref<engine::Object> presetSettingsRoot;
    bool hasPreset = false;
    double deadline = -1;
    bool gaveUp = false;
    bool waitingForFonts = false;
    double volumePreviewAt = -1;
    engine::Ref<engine::AudioSource> volumePreview;
    std::shared_ptr<const engine::AudioClip> volumePreviewClip;  // what it played: pooled sources move on
    std::vector<std::pair<engine::Ref<engine::Label>, engine::Ref<engine::RectTransform>>> labelPlates;
    engine::Ref<engine::Label> freeModeHelp;
    int volumeSubscription = -1;
};

}  // namespace qz::vr
