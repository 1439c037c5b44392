/*
 * Fills one leaderboard row and formats its score. UpdateUI stops an earlier blink, cleans the
 * name, writes the labels through SetTexts and, for the player's own row, starts a tween on the
 * canvas group's alpha. tweenId ties that tween to StopBlink, which has to run before the row is
 * reused, cleared or destroyed.
 */
#include "backend/leaderboard/RankingPlate.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "engine/tween/Tween.h"
#include "foundation/core/DisplayNameFilter.h"

namespace qz {

using namespace engine;

std::string RankingPlate::TimeToString(float seconds) {
    // Whole milliseconds first, halves away from zero, so 59.9996 reads as a minute.
    double ms = std::round(static_cast<double>(seconds) * 1000.0);
    int64_t total = static_cast<int64_t>(ms);
    int64_t h = total / 3600000;
    // Counts all minutes, those within the hours included. For 3723.25 seconds total is 3723250, h
    // is 1, m is 62 and s is 3.25, so the last line prints 62 - 60 = 2 minutes: "1:02:03.250".
    int64_t m = total / 60000;
    double s = static_cast<double>(total - m * 60000) / 1000.0;
    if (h <= 0 && m <= 0) return fmt::format("{:.3f}", static_cast<double>(total) / 1000.0);
    if (h <= 0) return fmt::format("{}:{:06.3f}", m, s);
    return fmt::format("{}:{:02}:{:06.3f}", h, m - h * 60, s);
}

std::string RankingPlate::FormatScore(int32_t score, bool isTime) {
    if (!isTime) return std::to_string(score);
    if (score == -1) return "--:--:--.---";
    return TimeToString(static_cast<float>(score) / 1000.0f);
}

void RankingPlate::SetTexts(const std::string& rank, const std::string& name, const std::string& score,
                            std::optional<Color> color) {
    for (auto [label, text] :
         {std::pair{uiParam.textRank.Get(), &rank}, std::pair{uiParam.textName.Get(), &name},
          std::pair{uiParam.textScore.Get(), &score}}) {
        if (!label) continue;
        label->SetText(*text);
        // ClearUI passes no colour, so an emptied row keeps the one it had.
        if (color) label->color = *color;
    }
}

void RankingPlate::UpdateUI(int32_t rank, const std::string& name, int32_t score, bool isMine, bool isTime) {
    // Other players chose these names: shown as they are, never read as markup.
    if (Label* label = uiParam.textName.Get()) label->SetRichText(false);
    // Has to come before the early return below, or a row reused for another player would go on
    // pulsing.
    StopBlink();
    // Nor may control characters reach the label; a name left blank shows as an empty row.
    const std::string shown = network::CleanDisplayName(name, MaxNameUnits, false, " ");
    SetTexts(std::to_string(rank), shown, FormatScore(score, isTime), isMine ? MineColor : Colors::White);
    if (!isMine) return;
    // The callback captures the Ref and resolves it at each step, so a canvas group that is gone
    // by then is skipped.
    Ref<CanvasGroup> group = uiParam.canvasGroup;
    tweenId = Tween::Value(*this, 1.0f, 0.5f, 0.5f, [group](float alpha) {
                  if (CanvasGroup* g = group.Get()) g->alpha = alpha;
              }).PingPong(-1);
}

void RankingPlate::ClearUI() {
    StopBlink();
    SetTexts(" ", " ", " ", std::nullopt);
}

void RankingPlate::StopBlink() {
    if (tweenId != -1) {
        Tween::Cancel(TweenId{tweenId});
        tweenId = -1;
    }
    // A tween cancelled midway leaves the row partly faded, so full strength is put back here.
    if (CanvasGroup* group = uiParam.canvasGroup.Get()) group->alpha = 1.0f;
}

}  // namespace qz
