/*
 * Lays out one leaderboard column from its centre outwards and returns what a caller needs to fill
 * it: the body of the rows, the plates from top to bottom, and the countdown label or null. Sizes
 * follow from the arguments without a check that the rows fit, so the caller has to choose `rows`
 * and `rowHeight` to suit `size`.
 */
#include "content/screens/RankingRows.h"

#include "content/screens/ScreenKit.h"

namespace qz::content::screens {

using namespace engine;

RankingColumn AddRankingColumn(Object& parent, const char* name, Vec2 size, Vec2 position, int headerId,
                               bool withRemain, int rows, float rowHeight) {
    RankingColumn column;
    Image& frame = AddPanel(parent, name, size, position);
    frame.color = Colors::Hex(0x140E0C);
    frame.cornerRadius = 24;
    frame.outlineWidth = 4;
    float top = size.y * 0.5f;
    // Beside a countdown the header takes 45 percent of the width, centred 24 percent left of the
    // middle. The two boxes then end 1.5 percent short of the middle on either side and do not
    // meet.
    Label& header =
        AddLabel(frame.GetObject(), "Header_Text", {size.x * (withRemain ? 0.45f : 0.9f), 56},
                 {withRemain ? -size.x * 0.24f : 0.0f, top - 40}, 40, headerId, "", Palette::Gold);
    (void)header;
    if (withRemain)
        column.remain = &AddLabel(frame.GetObject(), "Remain_Text", {size.x * 0.45f, 50},
                                  {size.x * 0.24f, top - 40}, 32, 0, "", Palette::Paper);
    // The rows: scaled in from nothing once they are filled.
    Object& body =
        AddRoot(frame.GetObject(), "Rows", {size.x, rowHeight * static_cast<float>(rows)}, {0, -30});
    column.root = &body;
    // Centres the rows on the body: 11 rows of 50 run from y = 250 down to -250.
    float first = rowHeight * (static_cast<float>(rows) - 1) * 0.5f;
    for (int i = 0; i < rows; ++i) {
        Image& stripe = AddRow(body, "RankingPlate", {size.x - 36, rowHeight - 8},
                               {0, first - rowHeight * static_cast<float>(i)});
        if (i % 2 == 1) stripe.color = Colors::Hex(0x3C271E);
        stripe.outlineWidth = 0;
        stripe.raycastTarget = false;
        Object& row = stripe.GetObject();
        auto& group = row.AddComponent<CanvasGroup>();
        auto& plate = row.AddComponent<RankingPlate>();
        // Rank, name and score take shares of the stripe's width, so they scale with the column.
        float w = size.x - 36;
        plate.uiParam.textRank =
            Ref<Label>(AddLabel(row, "Rank_Text", {w * 0.16f, rowHeight - 12}, {-w * 0.41f, 0}, 32, 0, " "));
        Label& who = AddLabel(row, "Name_Text", {w * 0.5f, rowHeight - 12}, {-w * 0.06f, 0}, 32, 0, " ");
        who.SetAlignment(text::HorizontalAlign::Left, text::VerticalAlign::Middle);
        // A long name stays on one line and is cut with an ellipsis. Rich text is off, so markup
        // in a player's name is shown as typed.
        who.SetWrap(false);
        who.SetOverflow(text::TextOverflow::Ellipsis);
        who.SetRichText(false);
        plate.uiParam.textName = Ref<Label>(who);
        Label& score = AddLabel(row, "Score_Text", {w * 0.3f, rowHeight - 12}, {w * 0.33f, 0}, 32, 0, " ");
        score.SetAlignment(text::HorizontalAlign::Right, text::VerticalAlign::Middle);
        plate.uiParam.textScore = Ref<Label>(score);
        plate.uiParam.canvasGroup = Ref<CanvasGroup>(group);
        column.plates.push_back(Ref<RankingPlate>(plate));
    }
    return column;
}

}  // namespace qz::content::screens
