/*
 * Builds and drives a leaderboard screen from cloned buttons and labels: the player picks a
 * challenge and a view, and three columns are downloaded and filled one after another. Button
 * presses change modeIndex or isAround, refresh the texts through ApplyLabels and end in
 * StartLoad, which hands copies of the current choice to the coroutine LoadAsync. isLoading is the
 * shared gate: it goes up before the download starts, and presses made meanwhile are dropped, not
 * queued. LoadAsync writes back through FillColumn, ShowError and the status label, and checks
 * after its waits that the menu still exists.
 */
#include "vr/menus/VRRankingMenu.h"

#include "backend/WorldMeatCounter.h"
#include "backend/leaderboard/RankingPlate.h"
#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextUtils.h"
#include "vr/menus/VRChallengeMenu.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultTexts.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::vr {

using namespace engine;

namespace {

// The index is the column number, so the order has to match the titles array in ApplyLabels.
// LoadAsync appends the entry to mode.key, which makes combo_w for column 1 and combo_m for column
// 2.
const char* const ColumnSuffixes[3] = {"", "_w", "_m"};

}  // namespace

// The list is built once, on the first call, so the feature flag is read then and the count stays
// at six or seven for the rest of the run. Labels are stored as functions, not strings, so
// ApplyLabels gets the wording afresh each time it calls them.
const std::vector<VRRankingMenu::Mode>& VRRankingMenu::Modes() {
    static const std::vector<Mode> modes = [] {
        std::vector<Mode> list{
            {TableText(150), "highscores", false}, {TableText(151), "timeattack", true},
            {TableText(152), "combo", false},      {TableText(153), "grillmaster", false},
            {TableText(154), "bestfriend", false}, {VRChallengeMenu::GetMeatDartsLabel, "meatdarts", false},
        };
        if (VRFeatureFlags::MeatPachinko)
            list.push_back({VRChallengeMenu::GetMeatPachinkoLabel, "meatpachinko", false});
        return list;
    }();
    return modes;
}

// Returns the component with its object switched off, so nothing is shown or loaded until Show().
// setMainVisible is kept for the Back button, which calls it with true after hiding this menu;
// Show() does not call it with false.
VRRankingMenu* VRRankingMenu::Build(Object& canvas, Button* template_,
                                    std::function<void(bool)> setMainVisible) {
    RectTransform& rect = VRUIBuilder::CreateStretchedRect("VRRankingMenu", canvas);
    auto& menu = rect.GetObject().AddComponent<VRRankingMenu>();
    menu.setMainVisible = std::move(setMainVisible);
    menu.BuildUI(template_);
    rect.GetObject().SetActive(false);
    return &menu;
}

Label* VRRankingMenu::CreateText(Button* template_, Object& parent, Vec2 position, Vec2 size, float fontSize,
                                 text::HorizontalAlign alignment, Color color) {
    Label* label = VRUIBuilder::CreateSectionLabel(template_, std::string(), parent, position, size, &parent);
    if (!label) return nullptr;
    label->SetAlignment(alignment, text::VerticalAlign::Middle);
    label->color = color;
    // Rich text is off because these labels also carry player names, whose characters must appear
    // as typed and not act as markup.
    label->SetRichText(false);
    label->SetWrap(false);
    // Text may shrink to half the requested size before it no longer fits: a label asked for at 34
    // goes down to 17.
    label->SetAutoSize(true, fontSize * 0.5f, fontSize);
    label->SetFontSize(fontSize);
    return label;
}

void VRRankingMenu::BuildUI(Button* template_) {
    // Without a template no label or button is made and the Refs stay empty, which is why the
    // later methods test them before use.
    if (!template_) return;
    Object& root = GetObject();
    RectTransform& panelRect = VRUIBuilder::CreateStretchedRect("Panel", root);
    if (const RectTransform* source = RectOf(template_->GetObject())) {
        panelRect.SetAnchors(source->AnchorMin(), source->AnchorMax());
        panelRect.SetPivot({0.5f, 0.5f});
    }
    // The panel spans PanelTopY to PanelBottomY: the centre is (-262 - 654) / 2 = -458 and the
    // height -262 + 654 = 392. The mode and option rows lie above it and the Back button below.
    panelRect.SetAnchoredPosition({0, (PanelTopY + PanelBottomY) * 0.5f});
    panelRect.SetSizeDelta({PanelWidth, PanelTopY - PanelBottomY});
    auto& panel = panelRect.GetObject().AddComponent<Image>();
    panel.color = PanelColor;
    panel.raycastTarget = false;

    auto button = [&](LabelFunction label, Vec2 at, Vec2 size, std::function<void()> press) {
        Button* b = VRUIBuilder::CloneButton(template_, std::move(label), &root);
        VROnlineMenu::Place(*b, at, size);
        b->onClick.AddListener(std::move(press));
        return Ref<Button>(*b);
    };
    // Half of both widths plus 10 leaves a gap of 10 beside the label: (400 + 130) / 2 + 10 = 275,
    // so an arrow starts at 210 where the label ends at 200.
    const float arrowX = (ModeLabelSize.x + ArrowButtonSize.x) / 2 + 10;
    button(TableText(TextIdPrev), {-arrowX, ModeRowY}, ArrowButtonSize, [this] { ChangeMode(-1); });
    button(TableText(TextIdNext), {arrowX, ModeRowY}, ArrowButtonSize, [this] { ChangeMode(1); });
    modeLabel = Ref<Label>(*VRUIBuilder::CreateSectionLabel(template_, Modes()[0].label, root, {0, ModeRowY},
                                                            ModeLabelSize, &root));
    highScore = Ref<Label>(*CreateText(template_, root, {-280, OptionRowY}, {380, 56}, 34,
                                       text::HorizontalAlign::Left, RowColor));
    const float right = PanelWidth / 2;
    // The two view buttons are laid out from the panel's right edge at 480. Top is centred at 395
    // and covers 310 to 480; Around is centred at 215 and covers 130 to 300, 10 short of its
    // neighbour.
    buttonAround = button(TableText(TextIdAround), {right - ViewButtonSize.x * 1.5f - 10, OptionRowY},
                          ViewButtonSize, [this] { ChangeView(true); });
    buttonTop = button(TableText(TextIdTop), {right - ViewButtonSize.x * 0.5f, OptionRowY}, ViewButtonSize,
                       [this] { ChangeView(false); });
    for (int c = 0; c < 3; ++c) {
        // Columns are centred at -316, 0 and 316. Within one, rank covers x-150 to x-98, name x-94
        // to x+66 and score x+68 to x+148, so widening one of them means moving the others.
        const float x = ColumnX * static_cast<float>(c - 1);
        columnTitles[c] = Ref<Label>(*CreateText(template_, root, {x, ColumnTitleY}, {ColumnWidth, 36}, 30,
                                                 text::HorizontalAlign::Center, MineColor));
        for (int j = 0; j < Rows; ++j) {
            const float y = FirstRowY - RowStep * static_cast<float>(j);
            Row& row = columns[c][j];
            row.Rank = Ref<Label>(*CreateText(template_, root, {x - 124, y}, {52, 28}, RowFontSize,
                                              text::HorizontalAlign::Right, RowColor));
            Label* name = CreateText(template_, root, {x - 14, y}, {160, 46}, RowFontSize,
                                     text::HorizontalAlign::Left, RowColor);
            // Replaces the range set by CreateText, which would let a name shrink to 12.5. Names
            // stop at 18.75 and what still does not fit is cut with an ellipsis.
            name->SetAutoSize(true, 18.75f, RowFontSize);
            name->SetOverflow(text::TextOverflow::Ellipsis);
            row.Name = Ref<Label>(*name);
            row.Score = Ref<Label>(*CreateText(template_, root, {x + 108, y}, {80, 28}, RowFontSize,
                                               text::HorizontalAlign::Right, RowColor));
        }
    }
    status = Ref<Label>(
        *CreateText(template_, root, {0, -382}, {920, 60}, 34, text::HorizontalAlign::Center, RowColor));
    meatLine = Ref<Label>(
        *CreateText(template_, root, {0, MeatLineY}, {936, 34}, 27, text::HorizontalAlign::Center, RowColor));
    backButton = button(TableText(TextIdBack), {0, BackRowY}, BackButtonSize, [this] {
        PlayDecideSound();
        Hide();
        if (setMainVisible) setMainVisible(true);
    });
    status->GetObject().SetActive(false);
}

void VRRankingMenu::Show() {
    GetObject().SetActive(true);
    ApplyLabels();
    UpdateMeatLine();
    // A load left running from an earlier visit is allowed to finish instead of being doubled;
    // otherwise reopening the menu downloads the boards again.
    if (!isLoading) StartLoad();
}

void VRRankingMenu::Hide() {
    // Hiding does not cancel a running load. isLoading stays up until that load ends by itself.
    GetObject().SetActive(false);
}

void VRRankingMenu::ApplyLabels() {
    const Mode& mode = Modes()[static_cast<size_t>(modeIndex)];
    if (modeLabel) modeLabel->SetText(mode.label());
    const std::string titles[3] = {VRResultTexts::Total(), VRResultTexts::Daily(), VRResultTexts::Monthly()};
    for (int c = 0; c < 3; ++c)
        if (columnTitles[c]) columnTitles[c]->SetText(titles[c]);
    // The button of the view already shown is disabled, so just the other one can be pressed. At
    // the start isAround is true and Around is the disabled one.
    if (buttonAround) buttonAround->SetInteractable(!isAround);
    if (buttonTop) buttonTop->SetInteractable(isAround);
    // -1 stands for no score and shows as dashes; it also remains when there is no system, save
    // data or record to ask.
    int32_t best = -1;
    if (SystemManager* system = SystemManager::Current())
        if (system->SaveData && system->SaveData->record)
            best = system->SaveData->record->GetHighScore(mode.key);
    if (highScore)
        highScore->SetText(VRResultTexts::HighScore(mode.isTime) + "  " +
                           (best == -1 ? std::string("---") : RankingPlate::FormatScore(best, mode.isTime)));
}

void VRRankingMenu::UpdateMeatLine() {
    if (meatLine) meatLine->SetText(WorldMeatCounter::GetSummaryText());
}

void VRRankingMenu::ChangeMode(int delta) {
    // Tested before the sound, so a press that is ignored during a load is also silent.
    if (isLoading) return;
    PlayDecideSound();
    const int count = ModeCount();
    // The second modulo is needed because % keeps the sign in C++: with six modes, going back from
    // 0 gives -1 % 6 = -1, then (-1 + 6) % 6 = 5, the last mode.
    modeIndex = ((modeIndex + delta) % count + count) % count;
    ApplyLabels();
    StartLoad();
}

void VRRankingMenu::ChangeView(bool around) {
    if (isLoading || around == isAround) return;
    PlayDecideSound();
    isAround = around;
    ApplyLabels();
    StartLoad();
}

void VRRankingMenu::StartLoad() {
    // Raised before the coroutine is called, so the gate is already closed whenever its body
    // begins to run.
    isLoading = true;
    LoadAsync(Ref<VRRankingMenu>(*this), ranking, Modes()[static_cast<size_t>(modeIndex)], isAround,
              DestroyToken())
        .Forget();
}

// Static, with all arguments by value, so that nothing in it depends on a live this: the Ref tells
// whether the menu still exists, and the shared_ptr keeps the client alive across the waits.
Task<> VRRankingMenu::LoadAsync(Ref<VRRankingMenu> menu, std::shared_ptr<RankingPlayfab> ranking, Mode mode,
                                bool around, CancellationToken token) {
    if (!menu) co_return;
    std::exception_ptr failure;
    try {
        menu->isLoading = true;
        menu->ClearRows();
        if (Label* status = menu->status.Get()) {
            status->color = RowColor;
            status->SetText(VRResultTexts::Receiving());
            status->GetObject().SetActive(true);
        }
        // Thrown inside the try so that a missing client takes the same path as other failures:
        // flag lowered, error shown, exception passed on.
        if (!ranking) throw std::runtime_error("[VRRankingMenu] there is no leaderboard client");
        const std::string playerId = co_await ranking->LoginAsync(token);
        token.ThrowIfCancelled();
        if (!menu) co_return;
        if (playerId.empty()) {
            menu->ShowError();
            menu->isLoading = false;
            co_return;
        }
        // Shared with the callbacks handed to DownloadAsync, so the flag outlives this coroutine
        // if one of them is still held. One flag serves the three columns, and the first failure
        // ends the load.
        auto failed = std::make_shared<bool>(false);
        for (int c = 0; c < 3; ++c) {
            std::vector<RankingData>* rows = co_await ranking->DownloadAsync(
                mode.key + ColumnSuffixes[c], mode.isTime, around, [failed] { *failed = true; }, token);
            token.ThrowIfCancelled();
            // The menu may have been destroyed during the wait, so it is tested again before it is
            // touched.
            if (!menu) co_return;
            if (*failed) {
                menu->ShowError();
                menu->isLoading = false;
                co_return;
            }
            // The rows are copied into labels before the next download is awaited, so the returned
            // pointer is not held across a wait. A null pointer counts as an empty board.
            menu->FillColumn(c, rows ? *rows : std::vector<RankingData>{}, mode.isTime);
        }
        if (Label* status = menu->status.Get()) status->GetObject().SetActive(false);
        // The boards are already visible here, but isLoading stays up until the meat count has
        // synced. An exception from the sync also ends in ShowError, which clears the filled
        // columns.
        co_await WorldMeatCounter::SyncAsync(token);
        token.ThrowIfCancelled();
        if (!menu) co_return;
        menu->UpdateMeatLine();
    } catch (const OperationCancelled&) {
        if (menu) menu->isLoading = false;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!menu) co_return;
    menu->isLoading = false;
    if (failure) {
        // Whatever broke the load, the player sees that it failed rather than a wait with nothing coming.
        menu->ShowError();
        std::rethrow_exception(failure);
    }
}

void VRRankingMenu::ShowError() {
    ClearRows();
    if (Label* label = status.Get()) {
        label->color = DimColor;
        label->SetText(VRResultTexts::ConnectionFailed());
        label->GetObject().SetActive(true);
    }
}

void VRRankingMenu::ClearRows() {
    for (auto& column : columns)
        for (Row& row : column)
            for (Label* label : {row.Rank.Get(), row.Name.Get(), row.Score.Get()})
                if (label) label->SetText("");
}

void VRRankingMenu::FillColumn(int column, const std::vector<RankingData>& rows, bool isTime) {
    // Goes through all ten rows whatever the list's length, so leftovers from a longer board are
    // blanked and entries past the tenth are ignored.
    for (int i = 0; i < Rows; ++i) {
        Row& row = columns[static_cast<size_t>(column)][static_cast<size_t>(i)];
        if (!row.Rank || !row.Name || !row.Score) continue;
        if (i < static_cast<int>(rows.size())) {
            const RankingData& data = rows[static_cast<size_t>(i)];
            const Color color = data.isMine ? MineColor : RowColor;
            row.Rank->color = row.Name->color = row.Score->color = color;
            row.Rank->SetText(std::to_string(data.rank));
            row.Name->SetText(VRResultBoard::SanitizeName(data.name, row.Name->GetFont().get()));
            row.Score->SetText(RankingPlate::FormatScore(data.score, isTime));
        } else {
            row.Rank->SetText("");
            row.Score->SetText("");
            row.Name->color = DimColor;
            // An empty board shows dashes in its first row; a merely short one gets blanks below
            // its last entry.
            row.Name->SetText(i == 0 && rows.empty() ? "---" : "");
        }
    }
}

void VRRankingMenu::OnDestroyed() {}

}  // namespace qz::vr
