// The headset title's online entry: a versus table by quick match, by hosting a room or by joining one
// by its number, a free table shared by hosting or joining, the avatar choice and the way back. A start
// only records the choice in the application and loads the free table, whose online flow hosts or
// joins. Joining asks first for the five-digit room number on the keypad.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "shell/app/SystemManager.h"

namespace qz::vr {

class VRNumericKeypad : public engine::Component {
public:
    static constexpr size_t PasswordLength = 5;
    static constexpr int TextIdBack = 155;

    static VRNumericKeypad* Build(engine::Object& parent, engine::Button* template_,
                                  std::function<void(const std::string&)> onDecide,
                                  std::function<void()> onBack);

    void Show();
    void Hide();
    void AddDigit(const std::string& digit);
    void RemoveLast();
    void Decide();
    void SetInteractable(bool value);
    void UpdateDisplay();

    const std::string& Digits() const { return digits; }
    engine::Label* Display() const { return display.Get(); }
    engine::Button* OkButton() const { return buttonOk.Get(); }
    engine::Button* BackButton() const { return buttonBack.Get(); }
    // The key showing `label` ("0" to "9", "←", "OK"), or null.
    engine::Button* Key(const std::string& label) const;

private:
    void BuildUI(engine::Button* template_);

    engine::Ref<engine::Label> display;
    engine::Ref<engine::Button> buttonOk, buttonBack;
    std::vector<std::pair<std::string, engine::Ref<engine::Button>>> keys;
    std::string digits;
    std::function<void(const std::string&)> onDecide;
    std::function<void()> onBack;
};

class VROnlineMenu : public engine::Component {
public:
    static constexpr float SectionVersusY = -195, VersusRowY = -268, SectionFreeModeY = -358,
                           FreeModeRowY = -431, SectionAvatarY = -521, AvatarRowY = -594, BackRowY = -704,
                           ThreeColumnX = 232, TwoColumnX = 175;
    static inline const engine::Vec2 ButtonSize{330, 100}, ThreeColumnButtonSize{222, 100},
        BackButtonSize{260, 90}, SectionLabelSize{700, 60};
    static constexpr const char* GameSceneName = "GameFree";
    static constexpr int TextIdQuickMatch = 156, TextIdFriendHost = 157, TextIdFriendClient = 158,
                         TextIdFreeMultiHost = 165, TextIdFreeMultiClient = 166, TextIdBack = 155,
                         TextIdSectionVersus = 2103, TextIdSectionFreeMode = 101, TextIdSectionAvatar = 2104,
                         TextIdAvatarSelect = 905;

    static VROnlineMenu* Build(engine::Object& canvas, engine::Button* template_,
                               std::function<void(bool)> setMainVisible,
                               std::function<void()> openAvatarMenu);

    void Show();
    void Hide();
    void StartOnline(OnlineMode mode);
    void ShowKeypad(OnlineMode clientMode);
    static void Place(engine::Button& button, engine::Vec2 position, engine::Vec2 size);

    VRNumericKeypad* Keypad() const { return keypad.Get(); }
    engine::Object* Body() const { return menuRoot.Get(); }
    // The button of a text id, or null.
    engine::Button* ButtonOf(int textId) const;
    bool IsTransitioning() const { return isTransitioning; }

private:
    void BuildUI(engine::Button* template_);

    std::function<void(bool)> setMainVisible;
    std::function<void()> openAvatarMenu;
    engine::Ref<VRNumericKeypad> keypad;
    engine::Ref<engine::Object> menuRoot;
    std::vector<std::pair<int, engine::Ref<engine::Button>>> buttons;
    bool isTransitioning = false;
    OnlineMode pendingClientMode = OnlineMode::Friend_Client;
};

}  // namespace qz::vr
