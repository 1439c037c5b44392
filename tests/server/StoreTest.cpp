#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "server/Store.h"
#include "tests/server/TestClock.h"

namespace qz::server {
namespace {

using testing::TempFolder;
using testing::TestClock;

class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestClock clock;
    std::filesystem::path file = folder.Path() / "service.db";
    std::unique_ptr<Store> store = Open();

    std::unique_ptr<Store> Open() {
        return std::make_unique<Store>(file, clock.AsWallClock(), testing::TestEconomy());
    }
    int64_t NewPlayer(const std::string& device, const std::string& name = "") {
        Account account = store->Login(device);
        if (!name.empty()) store->SetDisplayName(account.id, name);
        return account.id;
    }
    static BoardInfo Board(std::string_view name) { return FindBoard(name).value(); }
    std::vector<int32_t> Values(std::string_view board, int limit = 100) {
        std::vector<int32_t> values;
        for (const BoardRow& row : store->Top(Board(board), 0, limit)) values.push_back(row.value);
        return values;
    }
};

TEST_F(StoreTest, LoginKeepsOneAccountPerDeviceAndStoresOnlyItsHash) {
    Account first = store->Login("device-secret-1234");
    Account again = store->Login("device-secret-1234");
    Account other = store->Login("device-secret-5678");
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(first.id, again.id);
    EXPECT_EQ(first.playerId, again.playerId);
    EXPECT_NE(first.playerId, other.playerId);
    EXPECT_EQ(first.playerId.size(), 16u);
    EXPECT_TRUE(store->DeviceMatches(first.id, "device-secret-1234"));
    EXPECT_FALSE(store->DeviceMatches(first.id, "device-secret-5678"));

    store.reset();
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find("device-secret"), std::string::npos) << entry.path();
    }
}

TEST_F(StoreTest, NewPlayerChecksInEmptyAndCheckInChangesNothing) {
    int64_t player = NewPlayer("device-aaaaaaaa");
    PlayerData data = store->CheckIn(player);
    EXPECT_EQ(data.balance, 0);
    EXPECT_EQ(data.flags, 0);
    EXPECT_EQ(data.inventory, R"({"inventory":[],"collection_slots":[-1,-2,-2,-2,-2]})");
    EXPECT_EQ(store->CheckIn(player).inventory, data.inventory);
}

TEST_F(StoreTest, GemsAddSaturateAndSpendWithoutOverdraft) {
    int64_t player = NewPlayer("device-aaaaaaaa");
    EXPECT_FALSE(store->AddGem(player, -1));
    auto added = store->AddGem(player, 150);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->balance, 150);
    EXPECT_EQ(added->change, 150);
    EXPECT_FALSE(store->SubGem(player, 151));
    EXPECT_FALSE(store->SubGem(player, -5));
    auto spent = store->SubGem(player, 50);
    ASSERT_TRUE(spent);
    EXPECT_EQ(spent->balance, 100);
    EXPECT_EQ(spent->change, -50);

    auto huge = store->AddGem(player, 2147483647);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->balance, 2147483647);
    EXPECT_EQ(huge->change, 2147483647 - 100);
    // The earned points also fill the three meat point boards, which saturate too.
    for (std::string_view board : {"m_meatpoint", "m_meatpoint_w", "m_meatpoint_m"}) {
        EXPECT_EQ(Values(board), std::vector<int32_t>{2147483647}) << board;
    }
}

TEST_F(StoreTest, ConcurrentSpendsNeverOverdraw) {
    int64_t player = NewPlayer("device-aaaaaaaa");
    ASSERT_TRUE(store->AddGem(player, 1000));
    std::atomic<int> granted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (store->SubGem(player, 7)) ++granted;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(granted, 1000 / 7);
    EXPECT_EQ(store->CheckIn(player).balance, 1000 - 7 * (1000 / 7));
}

TEST_F(StoreTest, UnlockChargesTheTablePriceForEachNewModeOnly) {
    int64_t player = NewPlayer("device-aaaaaaaa");
    ASSERT_TRUE(store->AddGem(player, 1000));
    EXPECT_EQ(store->UnlockMode(player, 1 | 2), 400);  // two new bits at 300
    EXPECT_EQ(store->UnlockMode(player, 1 | 2), 400);  // nothing new, nothing charged
    EXPECT_EQ(store->UnlockMode(player, 2 | 4), 100);  // only GrillMaster is new; TimeAttack stays
    EXPECT_EQ(store->CheckIn(player).flags, 7);
    EXPECT_FALSE(store->UnlockMode(player, 8));   // 300 > 100
    EXPECT_FALSE(store->UnlockMode(player, 16));  // not a mode
    EXPECT_FALSE(store->UnlockMode(player, -1));
    EXPECT_EQ(store->CheckIn(player).balance, 100);
    EXPECT_EQ(store->CheckIn(player).flags, 7);
}

TEST_F(StoreTest, InventoryChecksSizesIdsAndOnlyABuyRaisesACount) {
    int64_t player = NewPlayer("device-aaaaaaaa");
    ASSERT_TRUE(store->AddGem(player, 250));
    auto update = [&](Inventory inventory, bool buy) {
        std::string reason;
        return store->UpdateInventory(player, inventory, buy, reason);
    };
    const std::vector<int32_t> slots = {-1, -2, -2, -2, -2};
    EXPECT_EQ(update({{0, 0, 1}, slots}, true), 150);
    EXPECT_EQ(update({{0, 0, 1}, {2, -2, -2, -2, -2}}, false), 150);  // shows item 2

    struct Case {
        const char* what;
        Inventory inventory;
        bool buy;
    };
    const Case refused[] = {
        {"raise without a buy", {{0, 0, 2}, slots}, false},
        {"buy of two copies", {{0, 0, 3}, slots}, true},
        {"buy of two items", {{1, 1, 2}, slots}, true},
        {"buy that adds nothing", {{0, 0, 1}, slots}, true},
        {"lowered count", {{0, 0, 0}, slots}, false},
        {"negative count", {{-1, 0, 1}, slots}, false},
        {"too many items", {std::vector<int32_t>(25, 0), slots}, false},
        {"too few slots", {{0, 0, 1}, {-1, -2}}, false},
        {"slot shows an unowned item", {{0, 0, 1}, {0, -2, -2, -2, -2}}, false},
        {"slot shows an unknown id", {{0, 0, 1}, {99, -2, -2, -2, -2}}, false},
        {"slot holds -3", {{0, 0, 1}, {-3, -2, -2, -2, -2}}, false},
        {"slot opened without a buy", {{0, 0, 1}, {-1, -1, -2, -2, -2}}, false},
        {"open slot locked again", {{0, 0, 1}, {-2, -2, -2, -2, -2}}, false},
    };
    for (const Case& c : refused) EXPECT_FALSE(update(c.inventory, c.buy)) << c.what;

    EXPECT_EQ(update({{1, 0, 1}, slots}, true), 50);
    EXPECT_FALSE(update({{1, 1, 1}, slots}, true));  // 50 < 100
    PlayerData data = store->CheckIn(player);
    EXPECT_EQ(data.balance, 50);
    EXPECT_EQ(data.inventory, R"({"inventory":[1,0,1],"collection_slots":[-1,-2,-2,-2,-2]})");
}

TEST_F(StoreTest, ScoresKeepTheMaximumAndTiesGoToTheEarlier) {
    int64_t a = NewPlayer("device-aaaaaaaa", "Alice");
    int64_t b = NewPlayer("device-bbbbbbbb", "Bob");
    int64_t c = NewPlayer("device-cccccccc", "Carol");
    EXPECT_TRUE(store->UpdateRanking(a, "m_combo", 50));
    EXPECT_TRUE(store->UpdateRanking(b, "m_combo", 70));
    EXPECT_TRUE(store->UpdateRanking(c, "m_combo", 50));
    EXPECT_TRUE(store->UpdateRanking(b, "m_combo", 10));  // lower: kept at 70
    EXPECT_FALSE(store->UpdateRanking(a, "m_nothing", 10));
    EXPECT_FALSE(store->UpdateRanking(a, "m_combo_w", 10));  // periods are written through the base
    EXPECT_FALSE(store->UpdateRanking(a, "m_meatpoint", 10));
    EXPECT_FALSE(store->UpdateRanking(a, "world_meat", 10));

    for (std::string_view board : {"m_combo", "m_combo_w", "m_combo_m"}) {
        auto rows = store->Top(Board(board), 0, 100);
        ASSERT_EQ(rows.size(), 3u) << board;
        EXPECT_EQ(rows[0].name, "Bob");
        EXPECT_EQ(rows[1].name, "Alice");  // reached 50 before Carol
        EXPECT_EQ(rows[2].name, "Carol");
        EXPECT_EQ(rows[2].position, 2);
    }
    EXPECT_TRUE(store->Top(Board("m_timeattack"), 0, 100).empty());
    auto page = store->Top(Board("m_combo"), 1, 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].name, "Alice");
    EXPECT_EQ(page[0].position, 1);

    // The ranks come back from the file after a restart.
    store = Open();
    auto rows = store->Top(Board("m_combo"), 0, 100);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "Alice");
}

TEST_F(StoreTest, AroundKeepsThePlayerAmongTheFirstTenRows) {
    std::vector<int64_t> players;
    for (int i = 0; i < 30; ++i) {
        players.push_back(NewPlayer(fmt::format("device-{:08}", i), fmt::format("P{}", i)));
        store->UpdateRanking(players.back(), "m_highscores", 1000 - i);  // P0 first
    }
    int64_t unranked = NewPlayer("device-unranked", "Nobody");
    struct Case {
        int player;
        int64_t firstPosition;
        size_t rows;
    };
    const Case cases[] = {{0, 0, 11}, {3, 0, 11}, {15, 10, 11}, {29, 20, 10}, {28, 19, 11}};
    for (const Case& c : cases) {
        auto rows = store->Around(Board("m_highscores"), players[size_t(c.player)], 11);
        ASSERT_EQ(rows.size(), c.rows) << c.player;
        EXPECT_EQ(rows.front().position, c.firstPosition) << c.player;
        auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&](const BoardRow& r) { return r.value == 1000 - c.player; });
        ASSERT_NE(mine, rows.end());
        EXPECT_LT(mine - rows.begin(), 10) << c.player;
    }
    auto rows = store->Around(Board("m_highscores"), unranked, 11);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.back().name, "Nobody");
    EXPECT_EQ(rows.back().value, 0);
    EXPECT_EQ(rows.back().position, 30);

    auto empty = store->Around(Board("m_combo"), unranked, 11);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].position, 0);
    EXPECT_EQ(empty[0].value, 0);
}

TEST_F(StoreTest, DailyAndMonthlyBoardsTurnOverOnTheClock) {
    clock.Set(TestClock::At(2027, 1, 31, 23, 59, 58));
    int64_t a = NewPlayer("device-aaaaaaaa");
    store->UpdateRanking(a, "m_grillmaster", 40);
    store->AddGem(a, 5);
    clock.Set(TestClock::At(2027, 1, 31, 23, 59, 59));
    EXPECT_EQ(Values("m_grillmaster_w"), std::vector<int32_t>{40});

    clock.Set(TestClock::At(2027, 2, 1, 0, 0, 0));  // a new day and a new month
    EXPECT_TRUE(Values("m_grillmaster_w").empty());
    EXPECT_TRUE(Values("m_grillmaster_m").empty());
    EXPECT_TRUE(Values("m_meatpoint_w").empty());
    EXPECT_EQ(Values("m_grillmaster"), std::vector<int32_t>{40});
    EXPECT_EQ(Values("m_meatpoint"), std::vector<int32_t>{5});

    store->UpdateRanking(a, "m_grillmaster", 20);  // below the all-time best, but a new period
    EXPECT_EQ(Values("m_grillmaster_w"), std::vector<int32_t>{20});
    EXPECT_EQ(Values("m_grillmaster_m"), std::vector<int32_t>{20});
    EXPECT_EQ(Values("m_grillmaster"), std::vector<int32_t>{40});

    clock.Set(TestClock::At(2027, 2, 2, 0, 0, 1));  // next day, same month
    store = Open();                                 // and the periods survive a restart
    EXPECT_TRUE(Values("m_grillmaster_w").empty());
    EXPECT_EQ(Values("m_grillmaster_m"), std::vector<int32_t>{20});
}

TEST_F(StoreTest, WorldCounterSpreadsOverEightRowsThatSumToTheTotal) {
    int64_t total = 0;
    for (int i = 1; i <= 20; ++i) {
        store->AddWorldMeat(i * 37 % 1000 + 1);
        total += i * 37 % 1000 + 1;
    }
    auto rows = store->Top(Board("world_meat"), 0, 8);
    ASSERT_EQ(rows.size(), 8u);
    int64_t sum = 0;
    for (const BoardRow& row : rows) sum += row.value;
    EXPECT_EQ(sum, total);
    EXPECT_GE(rows[0].value, rows[7].value);
}

TEST_F(StoreTest, DeletingAPlayerErasesItsDataAndRowsOnly) {
    int64_t a = NewPlayer("device-aaaaaaaa", "Alice");
    int64_t b = NewPlayer("device-bbbbbbbb", "Bob");
    store->AddGem(a, 500);
    store->UnlockMode(a, 1);
    store->UpdateRanking(a, "m_combo", 9);
    store->UpdateRanking(b, "m_combo", 8);
    store->AddWorldMeat(3);
    store->DeletePlayer(a);
    PlayerData data = store->CheckIn(a);
    EXPECT_EQ(data.balance, 0);
    EXPECT_EQ(data.flags, 0);
    EXPECT_EQ(Values("m_combo"), std::vector<int32_t>{8});
    EXPECT_TRUE(Values("m_meatpoint").empty());
    EXPECT_EQ(store->DisplayName(a), "");
    EXPECT_EQ(Values("world_meat", 1), std::vector<int32_t>{3});
    EXPECT_EQ(store->Login("device-aaaaaaaa").id, a);  // the account itself stays
}

TEST_F(StoreTest, SupportersBoardsAreWrittenByPlayerId) {
    Account a = store->Login("device-aaaaaaaa");
    store->SetDisplayName(a.id, "Patron");
    BoardInfo gold = *FindMemberBoard("gold");
    EXPECT_TRUE(store->SetMember(gold, a.playerId, 1));
    EXPECT_FALSE(store->SetMember(gold, "0000000000000000", 1));
    auto rows = store->Top(gold, 0, 100);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Patron");
    EXPECT_TRUE(store->RemoveMember(gold, a.playerId));
    EXPECT_FALSE(store->RemoveMember(gold, a.playerId));
    EXPECT_TRUE(store->Top(gold, 0, 100).empty());
    EXPECT_FALSE(FindMemberBoard("bronze"));
}

TEST_F(StoreTest, RefusesAFileFromANewerVersion) {
    store.reset();
    {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA user_version=99");
    }
    EXPECT_THROW(Open(), std::runtime_error);
}

// A child process writes as fast as it can and reports each write once its call has returned; it is
// killed in the middle. Every reported write must be in the file, and the file must be sound.
TEST_F(StoreTest, AnsweredWritesSurviveAKill) {
    Account account = store->Login("device-aaaaaaaa");
    store.reset();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        Store writer(file, clock.AsWallClock(), testing::TestEconomy());
        for (int32_t i = 1;; ++i) {
            writer.AddGem(account.id, 1);
            writer.UpdateRanking(account.id, "m_combo", i);
            writer.AddWorldMeat(1);
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(pipeFds[1]);
    int32_t answered = 0;
    for (int32_t value; answered < 300 && read(pipeFds[0], &value, sizeof value) == sizeof value;)
        answered = value;
    kill(child, SIGKILL);
    for (int32_t value; read(pipeFds[0], &value, sizeof value) == sizeof value;) answered = value;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(answered, 300);

    {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
    store = Open();
    EXPECT_GE(store->CheckIn(account.id).balance, answered);
    EXPECT_GE(Values("m_combo")[0], answered);
    int64_t worldTotal = 0;
    for (int32_t value : Values("world_meat", 8)) worldTotal += value;
    EXPECT_GE(worldTotal, answered);
}

}  // namespace
}  // namespace qz::server
