#include "content/screens/MatchScreens.h"

#include "content/screens/RankingRows.h"
#include "content/screens/ScreenKit.h"
#include "content/screens/SettingsPage.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/GameManager.h"
#include "match/modes/GameControllerBase.h"
#include "shell/IMatch.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"

namespace qz::content::screens {

using namespace engine;

namespace {

constexpr int TextIdPause = 2029, TextIdContinue = 619, TextIdRetry = 403, TextIdSettings = 102,
              TextIdExitToTitle = 2030, TextIdReplay = 620, TextIdTitle = 2083, TextIdScore = 401,
              TextIdHighScore = 402, TextIdNewRecord = 2082, TextIdConnecting = 2090, TextIdBonus = 621;

// What the screens ask of the game manager, and the game over that brings up the result.
class MatchSeam final : public Component, public IMatch {
public:
    Ref<GameManager> manager;
    Ref<MenuPause> pause;
    Ref<Result> result;
    bool resultShown = false;
    bool fromMenu = false;

    void ExitToTitle() override {
        if (GameManager* m = manager.Get()) m->ExitToTitle();
    }
    void Replay() override {
        std::string scene = SceneManager::ActiveName();
        GameManager::RunSceneTransition([scene] { SceneManager::Load(scene); });
    }
    int32_t GetMeatPoint() const override { return manager ? manager->GetMeatPoint() : 0; }
    void PushMenu(Button& close) override {
        if (GameManager* m = manager.Get()) m->PushMenu(close);
    }
    void PopMenu() override {
        if (GameManager* m = manager.Get()) m->PopMenu();
    }
    void OnPause(bool isPause, bool withControllEffect) override {
        if (GameManager* m = manager.Get()) m->OnPause(isPause, withControllEffect);
    }

protected:
    void OnCreated() override {
        IMatch::SetCurrent(this);
        GameManager* m = manager.Get();
        MenuPause* menu = pause.Get();
        if (!m || !menu) return;
        Ref<MenuPause> p = pause;
        Ref<Result> r = result;
        // The hooks outlive nothing they reach: each finds the seam again and stops when it has gone.
        Ref<MatchSeam> self(*this);
        menu->Initialize([self](bool isPause, bool withEffect) {
            MatchSeam* seam = self.Get();
            if (!seam) return;
            seam->fromMenu = true;
            if (GameManager* gm = seam->manager.Get()) gm->OnPause(isPause, withEffect);
            seam->fromMenu = false;
        });
        m->screens.pauseMenuOpen = [p] { return p && p->IsActive(); };
        // The manager pauses from the back, Plus and Minus keys too: those requests go through the menu, so
        // that its banners and back-stack entry come and go with it.
        m->screens.setPauseMenuOpen = [self](bool open) {
            MatchSeam* seam = self.Get();
            MenuPause* menu = seam ? seam->pause.Get() : nullptr;
            if (!menu) return;
            if (seam->fromMenu) {
                menu->GetObject().SetActive(open);
                return;
            }
            if (open && menu->IsActive()) return;  // the menu itself asked for this pause
            Object* settings = menu->SettingsObject();
            bool onSettings = settings && settings->ActiveSelf();
            menu->SetPause(open, true);
            if (!open && onSettings && self) {
                // Only the settings page closed: play stays paused behind the menu.
                seam->fromMenu = true;
                if (GameManager* gm = seam->manager.Get()) gm->OnPause(true, true);
                seam->fromMenu = false;
            }
        };
        m->screens.resultShowing = [r] { return r && r->IsActive(); };
        if (m->buttonPause) {
            m->buttonPause->onClick.RemoveAllListeners();
            m->buttonPause->onClick.AddListener([p] {
                if (MenuPause* menu = p.Get(); menu && !menu->IsActive()) menu->SetPause(true, true);
            });
        }
    }
    void OnDestroyed() override {
        if (IMatch::Current() == this) IMatch::SetCurrent(nullptr);
    }
    void OnLateStep() override {
        GameManager* m = manager.Get();
        Result* board = result.Get();
        if (resultShown || !m || !board || !m->IsGameOver() || !GameManager::NetIsSinglePlayer()) return;
        GameControllerBase* mode = m->gameController.Get();
        if (!mode) return;
        resultShown = true;
        std::array<int, 4> details = mode->GenerateRankingDetail();
        board->Show(mode->GetLeaderBoardId(), mode->GetResult(),
                    std::vector<int32_t>(details.begin(), details.end()), mode->IsResultTime(),
                    mode->GetMeatPoint());
    }
};

Object* FindCanvas() {
    for (Canvas* canvas : World::FindAll<Canvas>(true))
        if (canvas->GetObject().Name() == "Canvas" && canvas->IsRootCanvas()) return &canvas->GetObject();
    return nullptr;
}

MenuPause& AddPauseMenu(Object& canvas, Object& settingsPage, Button& settingsClose) {
    Object& root = AddRoot(canvas, "MenuPause", {1920, 1080});
    RectOf(root)->Stretch();
    AddShade(root, "Bg");
    Image& card = AddPanel(root, "Card", {760, 720}, {0, 0});
    card.raycastTarget = false;
    AddLabel(root, "Title_Text", {600, 90}, {0, 280}, 64, TextIdPause, "", Palette::Gold);
    auto& menu = root.AddComponent<MenuPause>();
    MenuPause::UIParam& ui = menu.uiParam;
    // Four evenly spaced buttons, linked top to bottom for pads and keys.
    const std::array<std::pair<const char*, int>, 4> entries{{{"Button_Continue", TextIdContinue},
                                                              {"Button_Retry", TextIdRetry},
                                                              {"Button_GameSettings", TextIdSettings},
                                                              {"Button_ExitToTitle", TextIdExitToTitle}}};
    std::array<Button*, 4> buttons{};
    for (size_t i = 0; i < entries.size(); ++i)
        buttons[i] =
            &AddButton(root, entries[i].first, {520, 100}, {0, 150 - 125.0f * static_cast<float>(i)},
                       entries[i].second, "", i == 0 ? ButtonStyle::Vermilion : ButtonStyle::Lacquer, 44);
    for (size_t i = 0; i < buttons.size(); ++i) {
        Selectable::Navigation& nav = buttons[i]->navigation;
        nav.mode = Selectable::Navigation::Mode::Explicit;
        if (i > 0) nav.up = Ref<Selectable>(*buttons[i - 1]);
        if (i + 1 < buttons.size()) nav.down = Ref<Selectable>(*buttons[i + 1]);
    }
    ui.buttonContinue = Ref<Button>(*buttons[0]);
    ui.buttonRetry = Ref<Button>(*buttons[1]);
    ui.buttonGameSettings = Ref<Button>(*buttons[2]);
    ui.buttonExitToTitle = Ref<Button>(*buttons[3]);
    ui.buttonExitGameSettings = Ref<Button>(settingsClose);
    ui.objGameSettings = Ref<Object>(settingsPage);
    root.SetActive(false);
    return menu;
}

Result& AddResultBoard(Object& canvas) {
    Object& root = AddRoot(canvas, "Result", {1920, 1080});
    RectOf(root)->Stretch();
    AddShade(root, "Bg");
    auto& result = root.AddComponent<Result>();
    Result::UIParam& ui = result.uiParam;

    // This play and the best, with the new-record mark.
    Image& score = AddPanel(root, "Score_Root", {1800, 250}, {0, 390});
    Object& s = score.GetObject();
    ui.textScoreCap =
        Ref<Label>(AddLabel(s, "ScoreCap_Text", {300, 60}, {-700, 55}, 40, TextIdScore, "", Palette::Paper));
    ui.textScore = Ref<Label>(AddLabel(s, "Score_Text", {520, 130}, {-380, -20}, 110, 0, "0", Palette::Gold));
    ui.textHighScoreCap = Ref<Label>(
        AddLabel(s, "HighScoreCap_Text", {300, 60}, {40, 55}, 40, TextIdHighScore, "", Palette::Paper));
    ui.textHighScore =
        Ref<Label>(AddLabel(s, "HighScore_Text", {420, 100}, {300, -20}, 80, 0, "0", Palette::Paper));
    Image& mark = AddPanel(s, "NewRecord", {330, 90}, {710, 40});
    mark.color = Palette::Vermilion;
    mark.cornerRadius = 45;
    AddLabel(mark.GetObject(), "Text", {300, 76}, {0, 0}, 40, TextIdNewRecord);
    ui.objNewRecord = Ref<Object>(mark.GetObject());
    mark.GetObject().SetActive(false);
    ui.textWorldMeat =
        Ref<Label>(AddLabel(s, "WorldMeat_Text", {500, 40}, {620, -45}, 28, 0, "", Palette::Paper));
    ui.textMyMeat = Ref<Label>(AddLabel(s, "MyMeat_Text", {500, 40}, {620, -90}, 28, 0, "", Palette::Paper));

    // The three boards around the player.
    Object& boards = AddRoot(root, "Ranking_Root", {1800, 660}, {0, -80});
    RankingColumn total =
        AddRankingColumn(boards, "Ranking_Total", {590, 660}, {-600, 0}, 412, false, 11, 50);
    RankingColumn daily = AddRankingColumn(boards, "Ranking_Daily", {590, 660}, {0, 0}, 410, true, 11, 50);
    RankingColumn monthly =
        AddRankingColumn(boards, "Ranking_Monthly", {590, 660}, {600, 0}, 411, true, 11, 50);
    ui.rankingPlates = total.plates;
    ui.rankingPlates_Daily = daily.plates;
    ui.rankingPlates_Monthly = monthly.plates;
    ui.objRankingRoot = Ref<Object>(*total.root);
    ui.objRankingRoot_Daily = Ref<Object>(*daily.root);
    ui.objRankingRoot_Mothly = Ref<Object>(*monthly.root);
    ui.textResetDailyRemain = Ref<Label>(*daily.remain);
    ui.textResetMonthlyRemain = Ref<Label>(*monthly.remain);
    ui.textConnection = Ref<Label>(
        AddLabel(boards, "Connection_Text", {1200, 100}, {0, 0}, 44, TextIdConnecting, "", Palette::Paper));

    // Replay and Title, and the poster bonus when one can be had.
    Object& menu = AddRoot(root, "Menu_Root", {1800, 110}, {0, -470});
    ui.buttonReplay = Ref<Button>(AddButton(menu, "Button_Replay", {360, 96}, {-220, 0}, TextIdReplay));
    ui.buttonTitle = Ref<Button>(
        AddButton(menu, "Button_Title", {360, 96}, {220, 0}, TextIdTitle, "", ButtonStyle::Lacquer));
    ui.buttonReward = Ref<Button>(
        AddButton(menu, "Button_Reward", {360, 96}, {680, 0}, TextIdBonus, "", ButtonStyle::Gold, 36));
    root.SetActive(false);
    return result;
}

}  // namespace

MatchScreenSet AddMatchScreens(TableBase& base) {
    MatchScreenSet made;
    Object* canvas = FindCanvas();
    if (!canvas || !base.manager) return made;
    int before = -1;
    if (Object* cursorRoot = World::FindWithTag("cursor_root", true)) before = cursorRoot->SiblingIndex();

    Button& pauseButton =
        AddButton(*canvas, "Button_Pause", {120, 120}, {0, 0}, 0, "II", ButtonStyle::Lacquer, 48);
    RectOf(pauseButton.GetObject())->Place({1, 1}, {120, 120}, {-90, -90});
    base.manager->buttonPause = Ref<Button>(pauseButton);

    SettingsPage settings = AddSettingsPage(*canvas, false);
    MenuPause& pause = AddPauseMenu(*canvas, *settings.page, *settings.close);
    Result& result = AddResultBoard(*canvas);
    for (Object* screen : {&pauseButton.GetObject(), &pause.GetObject(), settings.page, &result.GetObject()})
        if (before >= 0) screen->SetSiblingIndex(before++);

    auto& seam = base.manager->GetObject().AddComponent<MatchSeam>();
    seam.manager = Ref<GameManager>(*base.manager);
    seam.pause = Ref<MenuPause>(pause);
    seam.result = Ref<Result>(result);
    made.pause = &pause;
    made.result = &result;
    return made;
}

}  // namespace qz::content::screens
