/*
 * Sets the title up in one asynchronous pass: the scene's two buttons are hidden, the system
 * manager is awaited, then the main menu is laid out, the sub-menus are built and the clicks are
 * wired. From then on a click hides the main menu and opens a sub-menu or the settings panel, and
 * each of them returns through a callback that ends in SetMainVisible(true), the avatar menu by
 * way of the online menu. The button references are shared by all these steps, so the layout,
 * which creates four of them, has to come before the wiring.
 */
#include "vr/menus/VRTitle.h"

#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "shell/title/Title.h"
#include "vr/menus/VRAvatarMenu.h"
#include "vr/menus/VRChallengeMenu.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRRankingMenu.h"
#include "vr/menus/VRSettingsExtras.h"
#include "vr/scene/VRSceneLoader.h"
#include "vr/scene/hud/VRMenuTableClearance.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"
#include "vr/scene/hud/VRUIBuilder.h"
#include "vr/scene/hud/VRUIFollower.h"

namespace qz::vr {

using namespace engine;

void VRTitle::OnCreated() {
    // Nothing is pressable before the application has started.
    if (Button* start = buttonStart.Get()) start->GetObject().SetActive(false);
    if (Button* exit = buttonExit.Get()) exit->GetObject().SetActive(false);
    TextSetting::PreloadFont();
}

void VRTitle::OnStart() {
    // Nothing waits for this task. IsBuilt() turns true near its end, just before the menu is
    // shown.
    SetupAsync().Forget();
}

Task<> VRTitle::SetupAsync() {
    Canvas* canvas = titleCanvas.Get();
    if (!canvas) {
        Log::Error("[VRTitle] the title canvas is not set");
        co_return;
    }
    // The logo is optional; SetMainVisible tests the reference before using it.
    if (Object* found = canvas->GetObject().Find("Logo")) logo = Ref<Object>(*found);
    // Attached before the wait below, so the canvas already has its follower while the system
    // manager is being created.
    VRUIFollower::Attach(canvas, 1.42f, 0.24f, 25, 0);

    if (!SystemManager::IsInitialized()) co_await SystemManager::CreateIfNeededAsync();
    // LayoutMainMenu and Wire use both buttons without a test, so setup stops here if either is
    // missing.
    if (!buttonStart || !buttonExit) {
        Log::Error("[VRTitle] the free play and quit buttons are not set");
        co_return;
    }
    // The order matters: Wire dereferences the buttons cloned by the layout, and SetMainVisible
    // hides a button whose sub-menu has no show function yet.
    LayoutMainMenu();
    BuildSubMenus();
    Wire();
    built = true;
    SetMainVisible(true);
}

// A rectangle with a button goes through the same Place call as the online menu; a bare one gets
// its position and size directly.
void VRTitle::SetMainButtonLayout(RectTransform& rect, Vec2 position, Vec2 size) {
    if (Button* button = rect.GetObject().GetComponent<Button>())
        VROnlineMenu::Place(*button, position, size);
    else {
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
    }
}

void VRTitle::LayoutMainMenu() {
    RectTransform* startRect = RectOf(buttonStart->GetObject());
    RectTransform* exitRect = RectOf(buttonExit->GetObject());
    const Vec2 s = startRect->AnchoredPosition();
    // The scene's start-to-quit offset becomes the step between rows. Both positions are read
    // before the loop moves the buttons. With start at (0, 0) and quit at (0, -120), the columns
    // lie at x -175 and 175 and the rows at y 0, -120 and -240, so quit ends one row below its
    // scene position.
    const Vec2 d = exitRect->AnchoredPosition() - s;
    Button* template_ = buttonStart.Get();
    buttonChallenge = Ref<Button>(*VRUIBuilder::CloneButton(template_, TableText(TextIdChallenge)));
    buttonOnline = Ref<Button>(*VRUIBuilder::CloneButton(template_, TableText(TextIdOnline)));
    buttonSettings = Ref<Button>(*VRUIBuilder::CloneButton(template_, TableText(TextIdGameSettings)));
    buttonRanking = Ref<Button>(*VRUIBuilder::CloneButton(template_, TableText(TextIdRanking)));

    const std::pair<Button*, Vec2> grid[] = {
        {buttonStart.Get(), {0, 0}},   {buttonChallenge.Get(), {1, 0}}, {buttonOnline.Get(), {0, 1}},
        {buttonRanking.Get(), {1, 1}}, {buttonSettings.Get(), {0, 2}},  {buttonExit.Get(), {1, 2}},
    };
    for (auto [button, cell] : grid) {
        const float k = cell.y;
        // Columns are 350 apart and buttons 330 wide, which leaves a gap of 20. The k * d.x term
        // keeps any sideways slant of the scene's layout.
        const float x = s.x + (cell.x == 0 ? -ColumnOffset : ColumnOffset) + k * d.x;
        SetMainButtonLayout(*RectOf(button->GetObject()), {x, s.y + k * d.y}, MainButtonSize);
    }

    RectTransform& root = VRUIBuilder::CreateStretchedRect("VRTitleMainMenu", titleCanvas->GetObject());
    mainMenuRoot = Ref<RectTransform>(root);
    // With one parent for the six buttons, a single table clearance handles the main menu as a
    // whole.
    for (Button* button : MainButtons()) button->GetObject().SetParent(&root.GetObject(), false);
    VRMenuTableClearance::Attach(&root);
}

// Builds each sub-menu with the callback it uses to return, and keeps how to open it. The handlers
// in Wire rely on these references.
void VRTitle::BuildSubMenus() {
    Object& canvas = titleCanvas->GetObject();
    Button* template_ = buttonStart.Get();
    auto back = [this](bool visible) { SetMainVisible(visible); };
    VRChallengeMenu* challenges = VRChallengeMenu::Build(canvas, template_, back);
    challengeMenu = {RectOf(challenges->GetObject()), [menu = Ref<VRChallengeMenu>(*challenges)] {
                         if (menu) menu->Show();
                     }};
    VRRankingMenu* boards = VRRankingMenu::Build(canvas, template_, back);
    rankingMenu = {RectOf(boards->GetObject()), [menu = Ref<VRRankingMenu>(*boards)] {
                       if (menu) menu->Show();
                   }};
    // Leaving the avatar choice leads back to the online menu, not the main one. The online menu
    // is built after this, which works because the callback reads onlineMenu only when it runs.
    VRAvatarMenu* avatars = VRAvatarMenu::Build(
        canvas, template_,
        [this](bool visible) {
            if (visible && onlineMenu) onlineMenu->Show();
        },
        avatarCatalog);
    avatarMenu = Ref<VRAvatarMenu>(*avatars);
    VROnlineMenu* online = VROnlineMenu::Build(canvas, template_, back, [this] {
        if (avatarMenu) avatarMenu->Show();
    });
    onlineMenu = Ref<VROnlineMenu>(*online);
    for (RectTransform* rect :
         {challengeMenu.rect, rankingMenu.rect, RectOf(avatars->GetObject()), RectOf(online->GetObject())})
        if (rect) VRMenuTableClearance::Attach(rect);
}

// Adds the click handlers and must run once only, since a second run would add every handler
// again.
void VRTitle::Wire() {
    buttonStart->onClick.AddListener([this] {
        // All main buttons are locked first, so a second press cannot start another load or open a
        // menu meanwhile.
        SetMainInteractable(false);
        PlayDecideSound();
        // The mode is reset before the scene loads, so that free play does not start with an
        // online mode left from earlier.
        if (SystemManager* system = SystemManager::Current()) system->onlineMode = OnlineMode::None;
        VRSceneLoader::Load(GameSceneName);
    });
    buttonChallenge->onClick.AddListener([this] {
        PlayDecideSound();
        // Tested before the main menu is hidden; otherwise the player would be left with neither
        // menu.
        if (!challengeMenu.show) return;
        SetMainVisible(false);
        challengeMenu.show();
    });
    buttonOnline->onClick.AddListener([this] {
        PlayDecideSound();
        SetMainVisible(false);
        if (onlineMenu) onlineMenu->Show();
    });
    buttonRanking->onClick.AddListener([this] {
        PlayDecideSound();
        if (!rankingMenu.show) return;
        SetMainVisible(false);
        rankingMenu.show();
    });
    buttonSettings->onClick.AddListener([this] {
        PlayDecideSound();
        SetMainVisible(false);
        ShowSettings();
    });
    buttonExit->onClick.AddListener([] {
        PlayDecideSound();
        // Quitting goes through a replaceable function; while it is empty, a press only plays the
        // sound.
        if (Title::quitApplication) Title::quitApplication();
    });
}

std::vector<Button*> VRTitle::MainButtons() const {
    std::vector<Button*> buttons;
    // Empty references are dropped, so callers need no null test of their own.
    for (Button* b : {buttonStart.Get(), buttonChallenge.Get(), buttonOnline.Get(), buttonSettings.Get(),
                      buttonRanking.Get(), buttonExit.Get()})
        if (b) buttons.push_back(b);
    return buttons;
}

// Switches the logo and the buttons one by one and leaves the sub-menus alone; whoever calls it
// opens or closes those.
void VRTitle::SetMainVisible(bool visible) {
    if (logo) logo->SetActive(visible);
    for (Button* button : MainButtons()) {
        // A sub-menu the build lacks leaves its button out.
        bool show = visible;
        if (button == buttonChallenge.Get() && !challengeMenu.show) show = false;
        if (button == buttonRanking.Get() && !rankingMenu.show) show = false;
        button->GetObject().SetActive(show);
    }
}

void VRTitle::SetMainInteractable(bool value) {
    for (Button* button : MainButtons()) button->SetInteractable(value);
}

// Creates the panel on the first call and only reactivates it later, so the attachments and the
// exit listener are added once.
void VRTitle::ShowSettings() {
    if (settingsPanel) {
        settingsPanel->SetActive(true);
        return;
    }
    if (!settingsPanelTemplate || !titleCanvas) {
        Log::Error("[VRTitle] the settings panel template is not set");
        // The settings button has already hidden the main menu, so a failure has to bring it back.
        SetMainVisible(true);
        return;
    }
    RectTransform& holder = VRUIBuilder::CreateStretchedRect("VRTitleSettings", titleCanvas->GetObject());
    // The scale sits on the holder, which leaves the panel's own scale as the template has it.
    holder.GetTransform().SetLocalScale(Vec3(SettingsPanelScale));
    Object& panel = settingsPanelTemplate->Instantiate(&holder.GetObject());
    settingsPanel = Ref<Object>(panel);
    if (Object* dim = panel.Find(DimObjectName)) dim->SetActive(false);
    VRUIAlwaysOnTop::Attach(&panel);
    VRSettingsExtras::Attach(GetObject(), &panel);
    VRMenuTableClearance::Attach(&holder);
    if (Settings* settings = panel.GetComponentInChildren<Settings>(true))
        if (Button* exit = settings->ButtonExit())
            exit->onClick.AddListener([this] { SetMainVisible(true); });
    panel.SetActive(true);
}

}  // namespace qz::vr
