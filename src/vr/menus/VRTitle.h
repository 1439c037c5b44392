// The headset's title: a menu canvas that follows the head, the two buttons the scene places turned into
// a two-column, three-row main menu, and the sub-menus built in code on the same canvas (challenges,
// online with its room keypad, the avatar choice, the leaderboards) with the flat settings panel dressed
// for the headset. Nothing can be pressed before the application has started.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "online/avatars/AvatarRegistry.h"

namespace qz::vr {

class VROnlineMenu;
class VRAvatarMenu;

class VRTitle : public engine::Component {
public:
    static constexpr const char* GameSceneName = "GameFree";
    static constexpr int TextIdChallenge = 100, TextIdOnline = 104, TextIdGameSettings = 102,
                         TextIdRanking = 160;
    static constexpr float SettingsPanelScale = 0.8f;
    static constexpr const char* DimObjectName = "Bg";
    static constexpr float ColumnOffset = 175;
    static inline const engine::Vec2 MainButtonSize{330, 100};

    // A sub-menu of the canvas: its rectangle and how it opens.
    struct SubMenu {
        engine::RectTransform* rect = nullptr;
        std::function<void()> show;
    };

    // ---- Scene data ----
    engine::Ref<engine::Button> buttonStart, buttonExit;
    engine::Ref<engine::Canvas> titleCanvas;
    std::shared_ptr<const avatar::AvatarCatalog> avatarCatalog;
    std::shared_ptr<engine::Template> settingsPanelTemplate;

    engine::Object* SettingsPanel() const { return settingsPanel.Get(); }
    engine::Button* RankingButton() const { return buttonRanking.Get(); }
    engine::Button* ChallengeButton() const { return buttonChallenge.Get(); }
    engine::Button* OnlineButton() const { return buttonOnline.Get(); }
    engine::Button* SettingsButton() const { return buttonSettings.Get(); }
    VROnlineMenu* OnlineMenu() const { return onlineMenu.Get(); }
    VRAvatarMenu* AvatarMenu() const { return avatarMenu.Get(); }
    bool IsBuilt() const { return built; }

    void SetMainVisible(bool visible);
    void SetMainInteractable(bool value);
    static void SetMainButtonLayout(engine::RectTransform& rect, engine::Vec2 position, engine::Vec2 size);
    void ShowSettings();

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    engine::Task<> SetupAsync();
    void LayoutMainMenu();
    void BuildSubMenus();
    void Wire();
    std::vector<engine::Button*> MainButtons() const;

    engine::Ref<engine::Button> buttonChallenge, buttonOnline, buttonSettings, buttonRanking;
    engine::Ref<engine::Object> settingsPanel;
    SubMenu challengeMenu, rankingMenu;
    engine::Ref<VROnlineMenu> onlineMenu;
    engine::Ref<VRAvatarMenu> avatarMenu;
    engine::Ref<engine::RectTransform> mainMenuRoot;
    engine::Ref<engine::Object> logo;
    bool built = false;
};

}  // namespace qz::vr
