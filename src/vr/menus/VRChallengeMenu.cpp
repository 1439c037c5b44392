/*
 * Turns one table of labels and scene names into the challenge grid and starts the scene behind
 * the pressed button. Build clones the template button once for each entry of Modes, adds the back
 * button after the last, and leaves the menu hidden until Show. A press goes to StartChallenge,
 * which takes only the first one, clears the online mode and then asks for the scene. Show clears
 * that guard, so a menu opened again accepts a press.
 */
#include "vr/menus/VRChallengeMenu.h"

#include "shell/app/SystemManager.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/scene/VRSceneLoader.h"
#include "vr/scene/hud/VRUIBuilder.h"
#include "vr/scene/wall/VRGuideContent.h"

namespace qz::vr {

using namespace engine;

// The list is built once, on the first call, and the returned reference stays valid until the
// program's static objects are destroyed. It holds functions instead of finished text, so a label
// can be read afresh each time it is shown.
const std::vector<std::pair<VRChallengeMenu::LabelFunction, std::string>>& VRChallengeMenu::Modes() {
    static const std::vector<std::pair<LabelFunction, std::string>> modes = [] {
        std::vector<std::pair<LabelFunction, std::string>> list{
            {TableText(150), "GameScore"},      {TableText(151), "GameTimeAttack"},
            {TableText(152), "GameCombo"},      {TableText(153), "GameGrillMaster"},
            {TableText(154), "GameBestFriend"}, {GetMeatDartsLabel, "GameMeatDarts"},
        };
        // With this entry there are seven modes and the back button takes index 7, the last grid
        // position; without it the back button takes index 6, at the left of the bottom row. Any
        // further mode needs another entry in GridPositions.
        if (VRFeatureFlags::MeatPachinko) list.emplace_back(GetMeatPachinkoLabel, "GameMeatPachinko");
        return list;
    }();
    return modes;
}

bool VRChallengeMenu::HasMode(const std::string& sceneName) {
    for (const auto& mode : Modes())
        if (mode.second == sceneName) return true;
    return false;
}

// The mini-games' names, as their boards, buttons and posters spell them.
std::string VRChallengeMenu::GetMeatDartsLabel() {
    return VRGuideContent::MeatDartsLabel();
}

std::string VRChallengeMenu::GetMeatPachinkoLabel() {
    return VRGuideContent::MeatPachinkoLabel();
}

VRChallengeMenu* VRChallengeMenu::Build(Object& canvas, Button* template_,
                                        std::function<void(bool)> setMainVisible) {
    RectTransform& rect = VRUIBuilder::CreateStretchedRect("VRChallengeMenu", canvas);
    auto& menu = rect.GetObject().AddComponent<VRChallengeMenu>();
    menu.setMainVisible = std::move(setMainVisible);
    // Without a template the menu is still created and returned, only with no buttons.
    if (template_) {
        int i = 0;
        for (const auto& [label, scene] : Modes()) {
            Button* button = VRUIBuilder::CloneButton(template_, label, &rect.GetObject());
            VROnlineMenu::Place(*button, GridPositions[i++], ButtonSize);
            // The handler keeps its own copy of the scene name but a plain reference to the menu,
            // so it must not outlive the menu; the button sits under the menu's own object.
            button->onClick.AddListener([&menu, scene = scene] { menu.StartChallenge(scene); });
            menu.buttons.emplace_back(scene, Ref<Button>(*button));
        }
        Button* back = VRUIBuilder::CloneButton(template_, TableText(TextIdBack), &rect.GetObject());
        VROnlineMenu::Place(*back, GridPositions[ModeCount()], ButtonSize);
        back->onClick.AddListener([&menu] {
            PlayDecideSound();
            menu.Hide();
            if (menu.setMainVisible) menu.setMainVisible(true);
        });
        menu.backButton = Ref<Button>(*back);
    }
    rect.GetObject().SetActive(false);
    return &menu;
}

Button* VRChallengeMenu::ButtonFor(const std::string& sceneName) const {
    for (const auto& [scene, button] : buttons)
        if (scene == sceneName) return button.Get();
    return nullptr;
}

void VRChallengeMenu::Show() {
    GetObject().SetActive(true);
    isTransitioning = false;
}

void VRChallengeMenu::Hide() {
    GetObject().SetActive(false);
}

void VRChallengeMenu::StartChallenge(const std::string& sceneName) {
    if (isTransitioning) return;
    isTransitioning = true;
    PlayDecideSound();
    // Set before the load, so that a mode left by an earlier online start does not carry over into
    // the solo game.
    if (SystemManager* system = SystemManager::Current()) system->onlineMode = OnlineMode::None;
    VRSceneLoader::Load(sceneName);
}

}  // namespace qz::vr
