/*
 * Checks how a roster hands out seats and how player names are cleaned, with no network behind
 * either. The first two tests drive one roster through a run of calls in which later checks build
 * on the seats left by earlier ones, so the order of the calls matters. Time is passed in as plain
 * seconds, which lets a reservation expire without any waiting. The last test runs a table of raw
 * names through the roster's own cleaner and through the separate display filter.
 */
#include <gtest/gtest.h>

#include "foundation/core/DisplayNameFilter.h"
#include "online/roster/OnlinePlayerRoster.h"

namespace qz::network {
namespace {

TEST(OnlinePlayerRosterTest, SeatsAreReservedConfirmedAndReleasedAsPlayersComeAndGo) {
    EXPECT_EQ(OnlinePlayerRoster(1).Capacity(), 2);
    EXPECT_EQ(OnlinePlayerRoster(3).Capacity(), 3);
    EXPECT_EQ(OnlinePlayerRoster(6).Capacity(), 4);

    OnlinePlayerRoster roster(2);
    roster.ReserveHost("Host", 32767);
    int seat = 0;
    ASSERT_TRUE(roster.TryReserveConnection(5, 100.0f, seat));
    EXPECT_EQ(seat, 1);
    EXPECT_TRUE(roster.TryReserveConnection(5, 105.0f, seat));  // the same seat, not renewed
    EXPECT_EQ(roster.SlotAt(1).ReservedAt, 100.0f);
    // Capacity is 2, so the host and the pending seat fill the roster. A refusal also overwrites
    // the out seat with -1.
    EXPECT_FALSE(roster.TryReserveConnection(6, 101.0f, seat));
    EXPECT_EQ(seat, -1);
    EXPECT_EQ(roster.ToJson(),
              R"([{"SeatIndex":0,"ConnectionId":32767,"DisplayName":"Host","IsBot":false}])");

    // A reservation lapses once its age exceeds the limit: 110 - 100 is exactly 10 and keeps the
    // seat, while 110.5 makes 10.5 and frees it.
    EXPECT_TRUE(roster.ReleaseExpiredPending(110.0f, 10).empty());
    EXPECT_EQ(roster.ReleaseExpiredPending(110.5f, 10), std::vector<int32_t>{5});
    ASSERT_TRUE(roster.TryReserveConnection(7, 111.0f, seat));
    EXPECT_TRUE(roster.TryConfirmProfile(7, "  Guest  ", seat));
    EXPECT_FALSE(roster.TryConfirmProfile(7, "Renamed", seat));
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(roster.SlotAt(1).DisplayName, "Guest");
    EXPECT_FALSE(roster.ReleaseConnection(32767));  // the host's seat stays
    EXPECT_EQ(roster.ConfirmedCount(), 2);
    EXPECT_TRUE(roster.ReleaseConnection(7));
    EXPECT_TRUE(roster.HasFreeSeat());
}

TEST(OnlinePlayerRosterTest, BotSeatsAreNamedByTheirSeatAndListedAsBots) {
    OnlinePlayerRoster roster(3);
    roster.ReserveHost("Host", 1);
    int seat = -1;
    ASSERT_TRUE(roster.TryReserveConnection(9, 0.0f, seat));  // seat 1, waiting for its name
    ASSERT_TRUE(roster.TryReserveBotSeat(seat));
    EXPECT_EQ(seat, 2);
    EXPECT_EQ(roster.SlotAt(2).DisplayName, "Bot 3");
    EXPECT_EQ(roster.SlotAt(2).ConnectionId, -1);
    // The pending seat 1 counts as taken, so host, guest and bot fill all three seats.
    EXPECT_FALSE(roster.TryReserveBotSeat(seat));
    EXPECT_EQ(seat, -1);
    EXPECT_EQ(roster.ConfirmedCount(), 1);  // bots are no confirmed players
    EXPECT_EQ(roster.ToJson(), R"([{"SeatIndex":0,"ConnectionId":1,"DisplayName":"Host","IsBot":false},)"
                               R"({"SeatIndex":2,"ConnectionId":-1,"DisplayName":"Bot 3","IsBot":true}])");
    // Only a bot's seat is given back as one, and never the host's.
    for (int other : {0, 1, 3, -1}) roster.ReleaseBotSeat(other);
    EXPECT_EQ(roster.SlotAt(0).State, OnlinePlayerRoster::SlotState::Confirmed);
    EXPECT_EQ(roster.SlotAt(1).State, OnlinePlayerRoster::SlotState::PendingProfile);
    roster.ReleaseBotSeat(2);
    EXPECT_EQ(roster.SlotAt(2).State, OnlinePlayerRoster::SlotState::Empty);
    EXPECT_TRUE(roster.HasFreeSeat());
}

TEST(OnlinePlayerRosterTest, NamesAreCleanedAndNeverSplitACharacter) {
    struct Case {
        const char* raw;
        std::string roster, filter;
    };
    // Names stop at 24 units: 30 letters lose their last six. A name with nothing left after
    // cleaning becomes "Player". Only the filter replaces "<", with a three-byte character; that
    // literal is split after \x9C because the "b" that follows would be read as another hex digit.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"  meat  ", "meat", "meat"},
        {"\x01\x02   \x7f", "Player", "Player"},
        {"<b>x</b>", "<b>x</b>",
         "\xEF\xBC\x9C"
         "b>x\xEF\xBC\x9C/b>"},
        // 23 units, then a character of two units that would not fit whole.
        {"aaaaaaaaaaaaaaaaaaaaaaa\xF0\x9F\x8D\x96", "aaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlinePlayerRoster::SanitizeDisplayName(c.raw), c.roster) << c.raw;
        EXPECT_EQ(DisplayNameFilter::Apply(c.raw), c.filter) << c.raw;
    }
    EXPECT_EQ(DisplayNameFilter::Apply(std::nullopt), "Player");
}

}  // namespace
}  // namespace qz::network
