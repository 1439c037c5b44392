// The headset title's leaderboards: for one challenge at a time the player's own best from the save
// and, side by side, the all-time, daily and monthly boards, around the player or from the top, with the
// world's eaten-meat line. One load runs at a time; what would start another waits for it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backend/leaderboard/RankingPlayfab.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz::vr {

class VRRankingMenu : public engine::Component {
public:
    using LabelFunction = std::function<std::string()>;
    // One challenge. key names its save record and is the stem of its three board names; isTime
    // selects time formatting and is also passed to the download.
    struct Mode {
        LabelFunction label;
        std::string key;
        bool isTime = false;
    };
    // The three labels of one board line. FillColumn skips a row unless all three exist.
    struct Row {
        engine::Ref<engine::Label> Rank, Name, Score;
    };

    static inline const engine::Vec2 ArrowButtonSize{130, 80}, ModeLabelSize{400, 70},
        ViewButtonSize{170, 64}, BackButtonSize{260, 90};
    // Vertical positions are negative and grow downwards from the anchor. Row j sits at FirstRowY
    // - RowStep * j, so the ten rows run from -322 to -592.
    static constexpr float ModeRowY = -140, OptionRowY = -220, PanelTopY = -262, PanelBottomY = -654,
                           ColumnTitleY = -286, FirstRowY = -322, RowStep = 30, MeatLineY = -630,
                           BackRowY = -726, RowFontSize = 25, PanelWidth = 960, ColumnX = 316,
                           ColumnWidth = 300;
    // Tied to the layout: an eleventh row would be centred at -622 and run into the meat line at
    // -630, so raising this means moving MeatLineY and the panel's bottom too.
    static constexpr int Rows = 10;
    static inline const engine::Color PanelColor{0, 0, 0, 0.62f}, RowColor{1, 1, 1, 1},
        MineColor{1.0f, 0.82f, 0.35f, 1.0f}, DimColor{1, 1, 1, 0.55f};
    static constexpr int TextIdBack = 155, TextIdPrev = 906, TextIdNext = 907, TextIdAround = 408,
                         TextIdTop = 409;

    static const std::vector<Mode>& Modes();
    static int ModeCount() { return static_cast<int>(Modes().size()); }

    static VRRankingMenu* Build(engine::Object& canvas, engine::Button* template_,
                                std::function<void(bool)> setMainVisible);

    // Needs a menu made by Build(); reopening keeps the last chosen mode and view.
    void Show();
    void Hide();
    void ChangeMode(int delta);
    void ChangeView(bool around);
    void ApplyLabels();
    void UpdateMeatLine();
    // Clears the columns before showing the message, so old rows do not stay behind it.
    void ShowError();
    void ClearRows();
    // column must be 0 to 2, as it is used unchecked as an index.
    void FillColumn(int column, const std::vector<RankingData>& rows, bool isTime);

    int ModeIndex() const { return modeIndex; }
    bool IsAround() const { return isAround; }
    bool IsLoading() const { return isLoading; }
    engine::Label* Status() const { return status.Get(); }
    engine::Label* HighScoreLine() const { return highScore.Get(); }
    engine::Label* ModeLabel() const { return modeLabel.Get(); }
    // Indices are not checked: column must be 0 to 2 and row 0 to Rows - 1.
    const Row& RowAt(int column, int row) const { return columns[column][row]; }
    engine::Button* BackButton() const { return backButton.Get(); }

    // Where the boards come from; the game's own by default.
    std::shared_ptr<RankingPlayfab> ranking = std::make_shared<RankingPlayfab>();

protected:
    void OnDestroyed() override;

private:
    void BuildUI(engine::Button* template_);
    engine::Label* CreateText(engine::Button* template_, engine::Object& parent, engine::Vec2 position,
                              engine::Vec2 size, float fontSize, engine::text::HorizontalAlign alignment,
                              engine::Color color);
    // StartLoad is its caller and raises isLoading first. The token ends the wait with
    // OperationCancelled, which lowers the flag without showing an error.
    static engine::Task<> LoadAsync(engine::Ref<VRRankingMenu> menu, std::shared_ptr<RankingPlayfab> ranking,
                                    Mode mode, bool around, engine::CancellationToken token);
    void StartLoad();

    std::function<void(bool)> setMainVisible;
    engine::Ref<engine::Label> modeLabel, highScore, status, meatLine;
    engine::Ref<engine::Button> buttonAround, buttonTop, backButton;
    std::array<std::array<Row, Rows>, 3> columns;
    std::array<engine::Ref<engine::Label>, 3> columnTitles;
    // Index into Modes(). ChangeMode keeps it within 0 to ModeCount() - 1, and ApplyLabels and
    // StartLoad rely on that when they index the list.
    int modeIndex = 0;
    bool isAround = true;
    // While true, ChangeMode and ChangeView do nothing and Show() starts no second load. An exit
    // of LoadAsync that leaves it raised would lock the menu, so a new exit must lower it.
    bool isLoading = false;
};

}  // namespace qz::vr
