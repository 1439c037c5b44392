/*
 * Checks the shell's small text and number helpers against fixed inputs; the reset times depend on
 * the clock, so their test sets the engine's UTC override and puts it back.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "shell/data/SD_CommonData.h"
#include "shell/util/GameUtils.h"

namespace qz {
namespace {

TEST(GameUtilsTest, TimesRoundToWholeMillisecondsFirst) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {9.5f, "9.500"},     {59.9994f, "59.999"},      {59.9996f, "1:00.000"},
        {83.5f, "1:23.500"}, {3723.25f, "1:02:03.250"}, {0, "0.000"},
    };
    // Rounding before the split carries into the minutes: 59.9996 becomes 60000 ms and reads
    // 1:00.000, not 60.000.
    for (const Case& c : cases) EXPECT_EQ(GameUtils::TimeToString(c.seconds), c.text) << c.seconds;
}

TEST(GameUtilsTest, TheBoardsResetAtMidnightAndOnTheFirstOfTheMonthInUtc) {
    auto at = [](int64_t days, int64_t seconds) {
        return engine::Time::UnixSecondsToTicks(days * 86400 + seconds);
    };
    // 2026-12-31 23:59:30 UTC: day 20818 since 1970.
    engine::Time::SetUtcOverride(at(20818, 23 * 3600 + 59 * 60 + 30));
    EXPECT_EQ(GameUtils::GetResetRemainTimes(),
              (std::pair<std::string, std::string>{"00:00:30", "0日00:00:30"}));
    // 2026-04-30 12:00 UTC, the last day of April.
    engine::Time::SetUtcOverride(at(20573, 12 * 3600));
    EXPECT_EQ(GameUtils::GetResetRemainTimes().second, "0日12:00:00");
    // 2026-02-01 00:00 UTC: a whole day and a whole month ahead.
    engine::Time::SetUtcOverride(at(20485, 0));
    // At midnight the time to the next daily reset is a full 24 hours, which wraps to 00:00:00,
    // while the month still shows its 28 days.
    EXPECT_EQ(GameUtils::GetResetRemainTimes(),
              (std::pair<std::string, std::string>{"00:00:00", "28日00:00:00"}));
    engine::Time::SetUtcOverride(0);
}

TEST(GameUtilsTest, CursorSpritesFollowTheChopsticks) {
    EXPECT_EQ(GameUtils::SpriteNeutralName(3), "Cursor_Neutral_3_Gold");
    EXPECT_EQ(GameUtils::SpriteClickName(5), "Cursor_Click_5_Vip");
    // 0 and 9 have no special sprite and fall back to the plain name.
    EXPECT_EQ(GameUtils::SpriteNeutralName(0), "Cursor_Neutral");
    EXPECT_EQ(GameUtils::SpriteClickName(9), "Cursor_Click");
}

TEST(GameUtilsTest, TheBonusIsTheTuningValueCutToAWholeNumber) {
    SD_CommonData data;
    data.AddData(1002, 30.9f);
    // Cut, not rounded: rounding would give 31.
    EXPECT_EQ(data.GetInt(1002), 30);
}

}  // namespace
}  // namespace qz
