// The plain rules of an online table: the result's order and ranks, the seats closed up at a battle's
// start, the status line's texts, the hubs of a region and the questions asked of an online mode.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "online/table/MatchStarter.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineJoiner.h"
#include "online/table/OnlineModeExtensions.h"
#include "online/table/OnlineResult.h"

namespace qz {
namespace {

using network::OnlinePlayerRoster;
using Rows = std::vector<Result_Net::ResultData>;

TEST(OnlineResultTest, RowsGoHighestFirstWithSeatOrderAmongEqualsAndNamesByIndex) {
    const Rows four = OnlineResult::BuildRows({120, 300, 300, 50}, 4, 2, std::nullopt);
    const Rows expected{
        {1, "(P2)", 300, false}, {2, "(P3)", 300, true}, {3, "(P1)", 120, false}, {4, "(P4)", 50, false}};
    EXPECT_EQ(four, expected);

    // Two names from the lobby for a table of three: the third keeps its seat's mark.
    const Rows three = OnlineResult::BuildRows({5, 9, 7, 0}, 3, 0, std::vector<std::string>{"Aki", "Ben"});
    const Rows named{{1, "P2 : Ben", 9, false}, {2, "(P3)", 7, false}, {3, "P1 : Aki", 5, true}};
    EXPECT_EQ(three, named);

    // Names are filtered for display: no markup reaches a label.
    const auto parsed = OnlineResult::ParseNames(R"(["<b>Chef</b>", "Dai"])");
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0], "＜b>Chef＜/b>");
    EXPECT_FALSE(OnlineResult::ParseNames("not json"));
    EXPECT_FALSE(OnlineResult::ParseNames(R"({"a":1})"));
}

TEST(MatchStarterTest, TheStartDropsPendingSeatsAndClosesUpTheRest) {
    OnlinePlayerRoster roster(4);
    roster.ReserveHost("Host", 7);
    int seat = -1;
    for (int id : {11, 12, 13}) ASSERT_TRUE(roster.TryReserveConnection(id, 0.0f, seat));
    ASSERT_TRUE(roster.TryConfirmProfile(11, "Left", seat));
    ASSERT_TRUE(roster.TryConfirmProfile(13, "Stays", seat));  // 12 never sends a name
    ASSERT_TRUE(roster.ReleaseConnection(11));                 // the middle seat goes

    const auto compact = MatchStarter::CompactRoster(roster);
    const std::vector<OnlinePlayerRoster::Entry> entries{{0, 7, "Host", false}, {1, 13, "Stays", false}};
    EXPECT_EQ(compact->GetEntries(), entries);
    EXPECT_EQ(compact->ConfirmedCount(), 2);
    EXPECT_EQ(compact->Capacity(), 4);
    EXPECT_STREQ(MatchStarter::BattleSceneFor(compact->ConfirmedCount()), "GameNet_2p");
    for (auto [members, scene] :
         {std::pair{3, "GameNet_3p"}, {4, "GameNet_4p"}, {1, "GameNet_2p"}, {5, "GameNet_2p"}})
        EXPECT_STREQ(MatchStarter::BattleSceneFor(members), scene) << members;
}

TEST(NetStatusLineTest, TheHostLineAndTheFailureNoticeAreBuiltInOrder) {
    // No text table is loaded here: the built-in texts stand in.
    EXPECT_EQ(NetStatusLine::HostText(OnlineMode::Friend_Host, 2, "04217", 7.0f),
              "ゲームをホスティング中... 接続2人 パスワード[04217] ゲーム開始まで7秒");
    EXPECT_EQ(NetStatusLine::HostText(OnlineMode::Quick, 3, "12345", std::nullopt),
              "ゲームをホスティング中... 接続3人");
    EXPECT_EQ(NetStatusLine::HostText(OnlineMode::FreeMulti_Host, 3, "04217", std::nullopt),
              "3/4 Players Room No.[04217]");
    EXPECT_EQ(NetStatusLine::HostText(OnlineMode::FreeMulti_Host, 1, "", std::nullopt),
              "1/4 Players Room No.[-----]");
    EXPECT_EQ(NetStatusLine::FailureText(network::ConnectionRejectReason::ServerFull),
              "ゲームが見つかりませんでした。タイトルに戻ります。\nConnection refused: The room is full");
    EXPECT_EQ(NetStatusLine::FailureText(network::ConnectionRejectReason::None),
              "ゲームが見つかりませんでした。タイトルに戻ります。");
    EXPECT_EQ(NetStatusLine::FailureText(std::nullopt),
              NetStatusLine::FailureText(network::ConnectionRejectReason::None));
    EXPECT_EQ(NetStatusLine::GetConnectionRejectReasonText(static_cast<network::ConnectionRejectReason>(42)),
              "42");
}

// The host line is built from pieces of the text table: in each translation they must stay apart, with
// one blank between two pieces and none doubled (the Japanese texts stand as they are, without blanks).
TEST(NetStatusLineTest, TheTranslatedPiecesOfTheHostLineStayApart) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::ifstream in(self.parent_path().parent_path().parent_path().parent_path() /
                     "assets/texts/Common.json");
    ASSERT_TRUE(in) << "no text table beside the build";
    const auto table = nlohmann::json::parse(in);
    for (const char* language : {"en", "zh-Hans", "zh-Hant"}) {
        const auto piece = [&](const char* id) { return table.at(id).at(language).get<std::string>(); };
        const std::string hosting = piece("2001"), password = piece("2004"), countdown = piece("2003");
        for (const std::string& line :
             {hosting + countdown, hosting + password, hosting + password + countdown}) {
            EXPECT_EQ(line.find("  "), std::string::npos) << language << ": " << line;
            EXPECT_NE(line.back(), ' ') << language << ": " << line;
        }
        // Where two pieces meet there is a blank: "connected" never runs into "Starting".
        for (auto [first, second] :
             {std::pair{hosting, countdown}, {hosting, password}, {password, countdown}})
            EXPECT_TRUE(first.back() == ' ' || second.front() == ' ') << language << ": " << first << second;
    }
}

TEST(RegionMatchmakingTest, CodesMapToHubsAndTheHomeHubComesFirst) {
    struct Case {
        std::optional<std::string> code;
        const char* hub;
    } cases[] = {{"KR", "jp"},  {" jp/tokyo ", "jp"},   {"usw", "us"}, {"au", "asia"},
                 {"rue", "eu"}, {std::nullopt, "asia"}, {"", "asia"}};
    for (const Case& c : cases)
        EXPECT_EQ(RegionMatchmaking::MapToHub(c.code), c.hub) << c.code.value_or("(none)");
    RegionMatchmaking order("eu");
    EXPECT_EQ(order.Order(), (std::vector<std::string>{"eu", "asia", "jp", "us"}));
    EXPECT_EQ(order.TotalCount(), 4);
    EXPECT_EQ(order.CurrentTarget(), "eu");
    EXPECT_TRUE(order.Advance() && order.Advance() && order.Advance());
    EXPECT_FALSE(order.Advance());
    EXPECT_EQ(order.CurrentNumber(), 4);
}

TEST(OnlineModeExtensionsTest, EachModeAnswersItsRoles) {
    using E = OnlineModeExtensions;
    struct Row {
        OnlineMode mode;
        bool battle, free, host, client, quick, password;
        int room;
    } rows[] = {
        {OnlineMode::Quick, true, false, false, true, true, false, 0},
        {OnlineMode::Friend_Host, true, false, true, false, false, false, 0},
        {OnlineMode::Friend_Client, true, false, false, true, false, true, 0},
        {OnlineMode::FreeMulti_Quick, false, true, false, true, true, false, 1},
        {OnlineMode::FreeMulti_Host, false, true, true, false, false, false, 1},
        {OnlineMode::FreeMulti_Client, false, true, false, true, false, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        EXPECT_TRUE(E::IsOnline(r.mode));
        EXPECT_EQ(E::IsBattle(r.mode), r.battle);
        EXPECT_EQ(E::IsFreeMulti(r.mode), r.free);
        EXPECT_EQ(E::IsHostRole(r.mode), r.host);
        EXPECT_EQ(E::IsClientRole(r.mode), r.client);
        EXPECT_EQ(E::IsQuickRole(r.mode), r.quick);
        EXPECT_EQ(E::IsPasswordJoinRole(r.mode), r.password);
        EXPECT_EQ(E::ToRoomModeValue(r.mode), r.room);
    }
    EXPECT_FALSE(E::IsOnline(OnlineMode::None) || E::IsClientRole(OnlineMode::None));
}

}  // namespace
}  // namespace qz
