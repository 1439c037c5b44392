/*
 * Assembles the match's overlay screens from ScreenKit pieces and fills the `uiParam` references
 * through which `MenuPause` and `Result` reach their widgets. `AddMatchScreens` checks that there
 * is a canvas and a game manager, then builds the settings page before the pause menu, because the
 * menu refers to that page and its close button. The pause menu and the result board are switched
 * off as soon as they are wired. Sibling order decides what lies in front, so it is settled only
 * once all the screens exist. The two components then go both to the game manager and to the
 * caller.
 */
#include "content/screens/MatchScreens.h"

#include "content/screens/RankingRows.h"
#include "content/screens/ScreenKit.h"
#include "content/screens/SettingsPage.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/GameManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// Ids of common texts. `AddLabel` attaches a `UICommonText` only for an id above 0, so labels that
// hold scores pass 0 and a literal text instead.
constexpr int TextIdPause = 2029, TextIdContinue = 619, TextIdRetry = 625, TextIdSettings = 102,
              TextIdExitToTitle = 2030, TextIdReplay = 620, TextIdTitle = 2083, TextIdScore = 401,
              TextIdHighScore = 402, TextIdNewRecord = 2082, TextIdConnecting = 2090, TextIdBonus = 621;

// The name alone is not enough, since a nested canvas could bear it too. The first root canvas
// called "Canvas" wins, and null makes `AddMatchScreens` build nothing.
Object* FindCanvas() {
    for (Canvas* canvas : World::FindAll<Canvas>(true))
        if (canvas->GetObject().Name() == "Canvas" && canvas->IsRootCanvas()) return &canvas->GetObject();
    return nullptr;
}

// The settings page is only referred to here, not created, so it has to exist already. The root
// goes inactive last, with the references in place.
MenuPause& AddPauseMenu(Object& canvas, Object& settingsPage, Button& settingsClose) {
    Object& root = AddRoot(canvas, "MenuPause", {1920, 1080});
    // Stretching replaces the fixed size just given, so the root follows its parent's size.
    RectOf(root)->Stretch();
    AddBackShade(root, "Bg");
    Image& card = AddPanel(root, "Card", {760, 720}, {0, 0});
    // The card takes no pointer hits, so a press between the buttons goes past it to what lies
    // behind.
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
    // The centres fall at y = 150, 25, -100 and -225; with buttons 100 high that leaves gaps of
    // 25.
    for (size_t i = 0; i < entries.size(); ++i)
        buttons[i] =
            &AddButton(root, entries[i].first, {520, 100}, {0, 150 - 125.0f * static_cast<float>(i)},
                       entries[i].second, "", i == 0 ? ButtonStyle::Vermilion : ButtonStyle::Lacquer, 44);
    // A second loop, because the link downwards needs the next button to exist. The first button
    // gets no `up` and the last no `down`, so the selection does not wrap round.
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
    // Leaving the settings uses the page's own close button, which is why it is passed in beside
    // the page.
    ui.buttonExitGameSettings = Ref<Button>(settingsClose);
    ui.objGameSettings = Ref<Object>(settingsPage);
    root.SetActive(false);
    return menu;
}

// Stacks a score strip, three ranking columns and a row of buttons, and hands each part to
// `Result`. Scores start at "0" and the meat lines empty, as placeholders.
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
    // Off by default, so the mark shows only when something switches it on.
    mark.GetObject().SetActive(false);
    // Both meat boxes run from x = 370 to 870, while the best score's box reaches 510 at the same
    // height. Text set to the right therefore keeps away from the score.
    ui.textWorldMeat =
        Ref<Label>(AddLabel(s, "WorldMeat_Text", {500, 40}, {620, -45}, 28, 0, "", Palette::Paper));
    ui.textMyMeat = Ref<Label>(AddLabel(s, "MyMeat_Text", {500, 40}, {620, -90}, 28, 0, "", Palette::Paper));
    // Flush right under the record mark, clear of a long best time.
    for (Label* meat : {ui.textWorldMeat.Get(), ui.textMyMeat.Get()})
        meat->SetAlignment(text::HorizontalAlign::Right, text::VerticalAlign::Middle);

    // The three boards around the player.
    Object& boards = AddRoot(root, "Ranking_Root", {1800, 660}, {0, -80});
    // Eleven rows of 50 make 550, which fits under the header of a 660 frame. The default height
    // of 58 would make 638 and, centred at -30, end at -349, below the frame's edge at -330.
    RankingColumn total =
        AddRankingColumn(boards, "Ranking_Total", {590, 660}, {-600, 0}, 412, false, 11, 50);
    RankingColumn daily = AddRankingColumn(boards, "Ranking_Daily", {590, 660}, {0, 0}, 410, true, 11, 50);
    RankingColumn monthly =
        AddRankingColumn(boards, "Ranking_Monthly", {590, 660}, {600, 0}, 411, true, 11, 50);
    ui.rankingPlates = total.plates;
    ui.rankingPlates_Daily = daily.plates;
    ui.rankingPlates_Monthly = monthly.plates;
    // These are the bodies that hold the rows, not the framed columns, so scaling or hiding one
    // leaves its header and countdown in place.
    ui.objRankingRoot = Ref<Object>(*total.root);
    ui.objRankingRoot_Daily = Ref<Object>(*daily.root);
    ui.objRankingRoot_Mothly = Ref<Object>(*monthly.root);
    // Only the daily and monthly columns are built with a countdown; `total.remain` stays null and
    // must not be dereferenced.
    ui.textResetDailyRemain = Ref<Label>(*daily.remain);
    ui.textResetMonthlyRemain = Ref<Label>(*monthly.remain);
    // Added after the columns, so that it lies in front of them.
    ui.textConnection = Ref<Label>(
        AddLabel(boards, "Connection_Text", {1200, 100}, {0, 0}, 44, TextIdConnecting, "", Palette::Paper));

    // Replay and Title, and the poster bonus when one can be had.
    Object& menu = AddRoot(root, "Menu_Root", {1800, 110}, {0, -470});
    ui.buttonReplay = Ref<Button>(AddButton(menu, "Button_Replay", {360, 96}, {-220, 0}, TextIdReplay));
    ui.buttonTitle = Ref<Button>(
        AddButton(menu, "Button_Title", {360, 96}, {220, 0}, TextIdTitle, "", ButtonStyle::Lacquer));
    // Stands apart from the centred pair, so hiding it leaves Replay and Title balanced.
    ui.buttonReward = Ref<Button>(
        AddButton(menu, "Button_Reward", {360, 96}, {680, 0}, TextIdBonus, "", ButtonStyle::Gold, 36));
    root.SetActive(false);
    return result;
}

}  // namespace

// Without a canvas or a manager it returns before creating anything, and both pointers in the
// result are null, so callers have to check them.
MatchScreenSet AddMatchScreens(TableBase& base) {
    MatchScreenSet made;
    Object* canvas = FindCanvas();
    if (!canvas || !base.manager) return made;

    // Id 0 and an empty text leave the button's label blank; the sign is made of two images
    // instead.
    Button& pauseButton =
        AddButton(*canvas, "Button_Pause", {110, 110}, {0, 0}, 0, "", ButtonStyle::Lacquer, 48);
    // Bottom right, clear of the modes' score and timer panels along the top.
    RectOf(pauseButton.GetObject())->Place({1, 0}, {110, 110}, {-85, 85});
    // The pause sign: two rounded bars in paper.
    for (float x : {-15.0f, 15.0f}) {
        // `AddPanel` brings a lacquer picture and a gold outline, which are cleared here for a
        // flat bar. A radius of 9, half the width of 18, rounds the ends fully, and the bars take
        // no hits so that a press reaches the button.
        Image& bar = AddPanel(pauseButton.GetObject(), "Bar", {18, 50}, {x, 0});
        bar.sprite = {};
        bar.color = Palette::Paper;
        bar.cornerRadius = 9;
        bar.outlineWidth = 0;
        bar.raycastTarget = false;
    }
    base.manager->buttonPause = Ref<Button>(pauseButton);

    SettingsPage settings = AddSettingsPage(*canvas, false);
    MenuPause& pause = AddPauseMenu(*canvas, *settings.page, *settings.close);
    Result& result = AddResultBoard(*canvas);
    // The screens lie over everything the table and its mode have put on the canvas so far (the score and
    // timer panels, the floating labels, the countdown); only the pointer stays over them.
    for (Object* screen : {&pauseButton.GetObject(), &pause.GetObject(), settings.page, &result.GetObject()})
        screen->SetAsLastSibling();
    // Each call moves its object to the very end, so this one must come last. From back to front
    // the order is pause button, pause menu, settings page, result board, cursor; a scene without
    // the tagged root simply skips the last step.
    if (Object* cursorRoot = World::FindWithTag("cursor_root", true)) cursorRoot->SetAsLastSibling();

    base.manager->menuPause = Ref<MenuPause>(pause);
    base.manager->result = Ref<Result>(result);
    made.pause = &pause;
    made.result = &result;
    return made;
}

}  // namespace qz::content::screens
