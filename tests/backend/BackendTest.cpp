/*
 * Checks the backend layer from pure conversions up to whole exchanges with a real service. The
 * first tests call parsers, name trimming and counters directly; the later ones build a
 * BackendWorld, start a task and let Await run frames until it ends. The fixture's account doubles
 * as a probe, showing what was saved, resynced or left pending. Each world starts its own service,
 * so expected totals and boards begin empty, and the steps inside a test build on one another.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>

#include "backend/PlayfabManagerEx.h"
#include "backend/WorldMeatCounter.h"
#include "backend/leaderboard/RankingPlate.h"
#include "backend/leaderboard/RankingPlayfab.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "tests/backend/BackendFixture.h"

namespace qz {
namespace {

using testing::Await;
using testing::BackendWorld;

// Turns the outcome into text so that a table can compare it. Input that parses gives "accepted",
// which matches none of the expected failures; an exception of another type escapes and fails the
// test.
std::string MeatPointFailure(const std::string& text) {
    try {
        PlayfabManagerEx::ParseMeatPointResponse(text);
    } catch (const MeatPointSyncException& error) {
        return error.what();
    }
    return "accepted";
}

TEST(PlayfabManagerExTest, ReadsMeatPointAnswersStrictly) {
    // 20.0 passes because its fraction is zero; 20.5 in the table below does not.
    EXPECT_EQ(PlayfabManagerEx::ParseMeatPointResponse(R"({"Balance": 120, "BalanceChange": 20.0})"),
              (std::pair<int32_t, int32_t>{120, 20}));
    // Surrounding white space and an exponent are fine: 2e3 is read as 2000.
    EXPECT_EQ(PlayfabManagerEx::ParseMeatPointResponse(" {\"Balance\": 2e3, \"BalanceChange\": 1}\n"),
              (std::pair<int32_t, int32_t>{2000, 1}));
    // Each message tells which check refused the answer. A null counts as missing, not as a wrong
    // type, and 2147483648 is one more than an int32_t holds, so it is refused although it is an
    // integer.
    struct Case {
        std::string text, failure;
    } cases[] = {
        {"", "add_gem: empty response"},
        {R"({"Balance": 120, "BalanceChange": 20.5})",
         "add_gem: BalanceChange is not an Int32 integer (Float)"},
        {R"({"Balance": "120", "BalanceChange": 20})", "add_gem: Balance is not an Int32 integer (String)"},
        {R"({"Balance": 2147483648, "BalanceChange": 1})",
         "add_gem: Balance is not an Int32 integer (Integer)"},
        {R"({"Balance": 1})", "add_gem: BalanceChange / Balance missing"},
        {R"({"Balance": null, "BalanceChange": 1})", "add_gem: BalanceChange / Balance missing"},
        {R"({"Balance": 1, "BalanceChange": 1} {"Balance": 2})", "add_gem: trailing content after JSON"},
        {"[1, 2]", "add_gem: response is not a JSON object"},
        {"7", "add_gem: response is not a JSON object"},
        {R"({"Balance": )", "add_gem: response is not JSON"},
        {"not json", "add_gem: response is not JSON"},
    };
    // Printing the input names the failing row, since all rows share this line.
    for (const Case& c : cases) EXPECT_EQ(MeatPointFailure(c.text), c.failure) << c.text;
}

// Unlike the strict reader above, this conversion rounds fractions and accepts strings and
// booleans. What it cannot represent still throws: a number out of range, a string with trailing
// letters, or an array.
TEST(PlayfabManagerExTest, ConvertsSpendingAnswersLeniently) {
    auto convert = [](const char* text) {
        nlohmann::json value = nlohmann::json::parse(text);
        return PlayfabManagerEx::ToInt32(&value);
    };
    // A null pointer, for a value that is absent, gives 0 just as a JSON null does.
    EXPECT_EQ(PlayfabManagerEx::ToInt32(nullptr), 0);
    EXPECT_EQ(convert("null"), 0);
    // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2. Rounding
    // away from zero would give 3, 4 and -3.
    EXPECT_EQ(convert("2.5"), 2);
    EXPECT_EQ(convert("3.5"), 4);
    EXPECT_EQ(convert("-2.5"), -2);
    EXPECT_EQ(convert("\"42\""), 42);
    EXPECT_EQ(convert("true"), 1);
    EXPECT_THROW(convert("2147483648"), std::overflow_error);
    EXPECT_THROW(convert("\"12a\""), std::invalid_argument);
    EXPECT_THROW(convert("[]"), std::invalid_argument);
}

TEST(PlayfabManagerTest, SendsNamesOfTheLengthTheServiceTakes) {
    // Two letters are filled up with three spaces, while three letters already pass unchanged.
    EXPECT_EQ(PlayfabManager::DisplayNameToSend("ab"), "ab   ");
    EXPECT_EQ(PlayfabManager::DisplayNameToSend("abc"), "abc");
    EXPECT_EQ(PlayfabManager::DisplayNameToSend(std::string(30, 'x')), std::string(25, 'x'));
    EXPECT_EQ(PlayfabManager::DisplayNameToSend(std::string(25, 'x')), std::string(25, 'x'));
    // A name of nothing but spaces yields no value at all, rather than being padded and sent.
    EXPECT_EQ(PlayfabManager::DisplayNameToSend("   "), std::nullopt);
    EXPECT_EQ(PlayfabManager::DisplayNameToSend("\u3000\u3000"), std::nullopt) << "ideographic spaces";
    EXPECT_EQ(PlayfabManager::DisplayNameToSend(""), std::nullopt);
    // Twenty-four units of x, then a character of two units: the cut keeps the character whole.
    std::string name = std::string(24, 'x') + "\U0001F356" + "yy";
    // 24 + 2 makes 26 units, one over the limit of 25, so the whole character goes and 24 remain.
    EXPECT_EQ(PlayfabManager::DisplayNameToSend(name), std::string(24, 'x'));
    // Japanese characters are one unit each.
    std::string kana;
    // Each of these takes three bytes in UTF-8, so a limit counted in bytes would cut after eight
    // of them. The expected result keeps 25.
    for (int i = 0; i < 26; ++i) kana += "あ";
    std::string cut;
    for (int i = 0; i < 25; ++i) cut += "あ";
    EXPECT_EQ(PlayfabManager::DisplayNameToSend(kana), cut);
}

// Both counters start one below their maximum: the first call reaches it and the second must leave
// it there instead of wrapping to a negative number. The record refers to the two local variables,
// which is why they show the change.
TEST(WorldMeatCounterTest, CountsEatenMeatAndStopsAtTheLimits) {
    int32_t pending = INT32_MAX - 1;
    int64_t total = INT64_MAX - 1;
    WorldMeatCounter::Record record{pending, total};
    WorldMeatCounter::AddEaten(record, true, true);
    WorldMeatCounter::AddEaten(record, true, true);
    EXPECT_EQ(pending, INT32_MAX);
    EXPECT_EQ(total, INT64_MAX);
    WorldMeatCounter::AddEaten(std::nullopt, true, true);  // no record: nothing to count on
}

// The flush sends 1000 at a time; a refused batch stays pending, and an accepted one leaves the pending
// count before it is sent, so that a cancellation after the server took it cannot send it again.
TEST(WorldMeatCounterTest, FlushesInBatchesAndNeverSendsABatchTwice) {
    // Needed for its frame loop, which Await drives; the record and the senders are local to the
    // test.
    BackendWorld world;
    int32_t pending = 2500;
    int64_t total = 0;
    WorldMeatCounter::Record record{pending, total};
    std::vector<int32_t> sent;
    auto refuseSecond = [&sent](int32_t count, engine::CancellationToken) -> engine::Task<bool> {
        sent.push_back(count);
        // The count is pushed first, so the size is 2 during the second call and only that one is
        // refused.
        return engine::FromResult(sent.size() != 2);
    };
    // Of 2500, the first 1000 are accepted and the next 1000 refused. The flush stops there,
    // reports 1000, and 1500 stay pending.
    EXPECT_EQ(Await(WorldMeatCounter::FlushCoreAsync(record, refuseSecond, {})), 1000);
    EXPECT_EQ(sent, (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(pending, 1500);

    // The server answers only after the flush was cancelled and more meat was eaten meanwhile.
    engine::CancellationSource cancel;
    engine::CompletionSource<bool> answer;
    auto slow = [&answer](int32_t, engine::CancellationToken) { return answer.GetTask(); };
    // Kept as a task instead of awaited, so the test can act while the first batch is waiting for
    // its answer.
    engine::Task<int32_t> flush = WorldMeatCounter::FlushCoreAsync(record, slow, cancel.Token());
    EXPECT_EQ(pending, 500);  // the first batch has left
    // Meat eaten during the wait must survive the cancellation: 500 + 3 leaves 503. Putting the
    // batch back would give 1503, and writing back an earlier count would lose the 3.
    pending += 3;
    cancel.Cancel();
    answer.TrySetResult(true);
    EXPECT_THROW(Await(flush), engine::OperationCancelled);
    EXPECT_EQ(pending, 503);
}

// Until a world total is known its place shows dashes, while the player's own total is grouped in
// thousands. The summary joins both texts with a full-width slash between ideographic spaces.
TEST(WorldMeatCounterTest, TheSummaryFollowsTheTotalsAndTheLanguage) {
    BackendWorld world;
    world.account.meatTotal = 1234567;
    EXPECT_EQ(WorldMeatCounter::GetWorldText(), "Meat grilled worldwide: ---");
    EXPECT_EQ(WorldMeatCounter::GetMyText(), "Meat you grilled: 1,234,567");
    EXPECT_EQ(WorldMeatCounter::GetSummaryText(),
              "Meat grilled worldwide: ---\u3000\uFF0F\u3000Meat you grilled: 1,234,567");
    world.account.language = "ja";
    EXPECT_EQ(WorldMeatCounter::GetSummaryText(),
              "世界で焼かれた肉 ---枚\u3000\uFF0F\u3000あなたが焼いた肉 1,234,567枚");
    // Setting the cached total directly replaces the dashes without asking the service.
    WorldMeatCounter::CachedWorldTotal = 957;
    EXPECT_EQ(WorldMeatCounter::GetWorldText(), "世界で焼かれた肉 957枚");
}

// Follows one account through login, check-in, earning, spending, unlocking and deletion. The
// order matters, because each expected balance rests on the step before: 400 earned, 100 spent
// leaves 300, and an unlock for 300 leaves 0.
TEST(BackendServiceTest, TheEconomyRunsOnTheRealService) {
    BackendWorld world;
    PlayfabManager* manager = &world.Manager();
    std::string id = Await(PlayfabManagerEx::LoginAsync(manager, {}));
    // The account starts with no saved id, and the login returns the device id.
    EXPECT_EQ(id, world.account.deviceId);
    EXPECT_EQ(world.account.savedId, id);  // stored once, and saved
    EXPECT_EQ(world.account.saves, 1);

    std::vector<CheckInItem> checkIn = Await(PlayfabManagerEx::CheckInAsync(manager, {}));
    ASSERT_EQ(checkIn.size(), 3u);
    EXPECT_EQ(checkIn[0].integer, 0);
    EXPECT_EQ(checkIn[2].kind, CheckInItem::Kind::Text);
    // The icon has to be off again once the call has ended.
    EXPECT_FALSE(world.account.loadingIcon);

    EXPECT_EQ(Await(PlayfabManagerEx::AddMeatPointAsync(manager, 400, {})),
              (std::pair<int32_t, int32_t>{400, 400}));
    auto spent = Await(PlayfabManagerEx::SubMeatPointAsync(manager, 100, {}));
    EXPECT_EQ(spent.first, 300);
    EXPECT_EQ(Await(PlayfabManagerEx::UnlockModeAsync(manager, 300, UnlockFlags::Combo, {})), 0);
    // The balance is now 0, so a second unlock for 300 must throw. ADD_FAILURE catches the case
    // where it returns normally.
    try {
        Await(PlayfabManagerEx::UnlockModeAsync(manager, 300, UnlockFlags::TimeAttack, {}));
        ADD_FAILURE() << "an overdraft went through";
    } catch (const CloudScriptFailedException& error) {
        EXPECT_STREQ(error.what(), "unlock_mode: no valid response");
    }
    InventoryData inventory{std::vector<int32_t>{0, 0}, std::vector<int32_t>{-1, -2, -2, -2, -2}};
    EXPECT_EQ(Await(PlayfabManagerEx::UpdateInventory(manager, inventory, false, {})), 0);
    checkIn = Await(PlayfabManagerEx::CheckInAsync(manager, {}));
    // The second item carries the unlocked modes. Only Combo is set, so the refused TimeAttack
    // unlock left no trace.
    EXPECT_EQ(checkIn[1].integer, static_cast<int>(UnlockFlags::Combo));

    Await(PlayfabManagerEx::DeletePlayerAsync(manager, {}));
    // Checking in works again after the deletion with no explicit login between the two.
    checkIn = Await(PlayfabManagerEx::CheckInAsync(manager, {}));
    EXPECT_EQ(checkIn[0].integer, 0);
}

// The pending resync uses up the first spending call: it resyncs and then throws instead of
// spending. The account's resync clears the flag, so the same call succeeds the second time.
TEST(BackendServiceTest, SpendingWhileOutOfStepResyncsAndRefusesOnce) {
    BackendWorld world;
    PlayfabManager* manager = &world.Manager();
    Await(PlayfabManagerEx::LoginAsync(manager, {}));
    Await(PlayfabManagerEx::AddMeatPointAsync(manager, 50, {}));
    world.account.needsResync = true;
    EXPECT_THROW(Await(PlayfabManagerEx::SubMeatPointAsync(manager, 10, {})), CloudScriptFailedException);
    EXPECT_EQ(world.account.resyncs, 1);
    // 50 - 10 = 40 shows that the refused call took nothing; had it gone through, 30 would be
    // left.
    EXPECT_EQ(Await(PlayfabManagerEx::SubMeatPointAsync(manager, 10, {})).first, 40);
}

TEST(BackendServiceTest, RequestsThatFindTheLoginGoneShareOneReLogin) {
    BackendWorld world;
    PlayfabManager& manager = world.Manager();
    ASSERT_TRUE(Await(manager.Login("shared-relogin-device-01")));
    manager.Client().Logout();  // the service forgot the session
    std::atomic<int> logins = 0;
    // Logins are counted by an exact log line, so changing that text in the manager breaks this
    // test.
    int listener = engine::Log::AddListener([&logins](engine::LogLevel, std::string_view line) {
        if (line == "PLAYFAB LOGIN PC !") ++logins;
    });
    // All three calls are started before the first is awaited, so they meet the lost session
    // together. Awaiting them one by one would not test the sharing.
    std::vector<engine::Task<std::optional<std::string>>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(manager.CloudScriptAsync("shared-relogin-device-01", "check_in"));
    for (auto& call : calls) EXPECT_TRUE(Await(call).has_value());
    // The listener refers to a local counter and must go before that counter does.
    engine::Log::RemoveListener(listener);
    EXPECT_EQ(logins, 1);

    // A function that answers "1000" is a failure; "1" is kept as it is.
    EXPECT_EQ(Await(manager.CloudScriptAsync("", "sub_gem", R"({"value": 999999})")), std::nullopt);
    // The answer is text, so the success value is compared with the string "1".
    EXPECT_EQ(Await(manager.CloudScriptAsync("", "add_world_meat", R"({"count": 2})")), "1");
}

TEST(BackendServiceTest, TheWorldCounterSendsPendingMeatAndReadsTheTotalBack) {
    BackendWorld world;
    world.account.worldMeatPending = 2500;
    // The result equals the amount sent only because this service starts from zero. The second
    // sync shows it is the world total: 7 more give 2507.
    EXPECT_EQ(Await(WorldMeatCounter::SyncAsync({})), 2500);
    EXPECT_EQ(world.account.worldMeatPending, 0);
    // The pending count has changed, so at least one save must have been asked for.
    EXPECT_GE(world.account.saves, 1);
    world.account.worldMeatPending = 7;
    EXPECT_EQ(Await(WorldMeatCounter::SyncAsync({})), 2507);
}

// Two players on one service: each sends the meat it ate, and the worldwide total is their sum; both
// stand on the meat-point boards under their own names.
TEST(BackendServiceTest, TwoPlayersMeatAddsUpAndBothStandOnTheBoards) {
    BackendWorld world;
    PlayfabManager* manager = &world.Manager();
    world.account.name = "Akari";
    world.account.worldMeatPending = 30;
    // No login is made here first; the sync has to see to it itself.
    EXPECT_EQ(Await(WorldMeatCounter::SyncAsync({})), 30);
    Await(PlayfabManagerEx::AddMeatPointAsync(manager, 70, {}));

    // The second player on the same service, as another installation would log in.
    manager->Logout();
    PlayfabManagerEx::ResetForTests();
    world.account.deviceId = "test-device-0000000000000002";
    // With the first player's saved id left in place, the account would still carry the old
    // identity beside the new device id.
    world.account.savedId.clear();
    world.account.name = "Bashir";
    world.account.worldMeatPending = 12;
    // 30 from the first player and 12 from the second; a total kept per player would give 12.
    EXPECT_EQ(Await(WorldMeatCounter::SyncAsync({})), 42);
    Await(PlayfabManagerEx::AddMeatPointAsync(manager, 40, {}));

    std::optional<PlayfabManager::Leaderboard> board =
        Await(manager->GetLeaderboard("m_meatpoint", true, 0, 10));
    // Stops the test here, since the lines below dereference the board.
    ASSERT_TRUE(board);
    ASSERT_EQ(board->size(), 2u);
    EXPECT_EQ((*board)[0].displayName, "Akari");
    EXPECT_EQ((*board)[0].value, 70);
    EXPECT_EQ((*board)[1].displayName, "Bashir");
    // Positions count from 0, so the second row has position 1.
    EXPECT_EQ((*board)[1].position, 1);
}

// Sends a time up, reads it back through the ranking and then looks at the raw stored value. 61500
// ms is shown as 1:01.500 but kept as 2147483647 - 61500 = 2147422147.
TEST(BackendServiceTest, TimesGoUpEncodedAndComeBackAsTheTimesTheBoardsShow) {
    BackendWorld world;
    world.account.name = "Akari";
    RankingPlayfab ranking;
    std::string id = Await(ranking.LoginAsync({}));
    ASSERT_EQ(id, world.account.deviceId);
    int errors = 0;
    auto onError = [&errors] { ++errors; };
    // A shorter time is the larger stored value, so the board's highest first is the fastest first.
    Await(ranking.UploadAsync(id, "timeattack", 61500, {3, 1, 0, 2}, true, onError, {}));
    EXPECT_EQ(errors, 0);
    std::vector<RankingData>* rows = Await(ranking.DownloadAsync("timeattack", true, false, onError, {}));
    ASSERT_EQ(rows->size(), 1u);
    // Ranks count from 1, unlike the board positions, which start at 0.
    EXPECT_EQ((*rows)[0].rank, 1);
    EXPECT_EQ((*rows)[0].score, 61500);
    EXPECT_TRUE((*rows)[0].isMine);
    EXPECT_EQ(RankingPlate::FormatScore((*rows)[0].score, true), "1:01.500");
    std::optional<PlayfabManager::Leaderboard> stored =
        Await(world.Manager().GetLeaderboard("m_timeattack_w", true, 0, 10));
    ASSERT_TRUE(stored && stored->size() == 1u);
    EXPECT_EQ((*stored)[0].value, 2147483647 - 61500);

    // A later download on the same instance replaces the rows the first one returned.
    std::vector<RankingData>* combo = Await(ranking.DownloadAsync("combo", false, false, onError, {}));
    // Both downloads return the same vector, so the checks on the first rows had to come before
    // this call. An empty board is no error either.
    EXPECT_EQ(combo, rows);
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(errors, 0);
    // A board the service does not keep is a failure for the screen to show.
    Await(ranking.UploadAsync(id, "nosuchmode", 10, {}, false, onError, {}));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(RankingPlayfab::EncodeTime(0), 2147483647);
    // A stored 0 decodes to -1, meaning no time, and not to the largest time that the subtraction
    // alone would give. The plate shows -1 as dashes.
    EXPECT_EQ(RankingPlayfab::DecodeTime(0), -1);
    EXPECT_EQ(RankingPlate::FormatScore(-1, true), "--:--:--.---");
}

TEST(RankingPlateTest, ShowsAnotherPlayersNameAsPlainTextWithoutControlCharacters) {
    BackendWorld world;
    engine::Object& row = engine::Object::Create("Row");
    RankingPlate& plate = row.AddComponent<RankingPlate>();
    engine::Label* labels[3];
    for (engine::Label*& label : labels)
        label = &engine::Object::Create("Text").AddComponent<engine::Label>();
    plate.uiParam.textRank = engine::Ref<engine::Label>(labels[0]);
    plate.uiParam.textName = engine::Ref<engine::Label>(labels[1]);
    plate.uiParam.textScore = engine::Ref<engine::Label>(labels[2]);
    // The escape character and the line break are dropped, but "[2J" and the tags are ordinary
    // characters and stay visible. In the literal, the "[" also ends the hex escape, which would
    // otherwise take in further hex digits.
    plate.UpdateUI(3, "<b>Bo\x1b[2Jb</b>\n", 120, false, false);
    EXPECT_EQ(labels[0]->Text(), "3");
    EXPECT_EQ(labels[1]->Text(), "<b>Bo[2Jb</b>");
    EXPECT_EQ(labels[2]->Text(), "120");
    // Nothing is left of this name once its control characters are gone, so the label gets a
    // single space, the same text ClearUI leaves.
    plate.UpdateUI(4, "\t\r", 5, true, false);
    EXPECT_EQ(labels[1]->Text(), " ");
    EXPECT_EQ(labels[1]->color, RankingPlate::MineColor);
    plate.ClearUI();
    EXPECT_EQ(labels[1]->Text(), " ");
}

// A failed request does not complete its task; it hands a retry function to the second callback
// and stays open. The test collects these functions and counts them to see each failure arrive.
TEST(BackendServiceTest, AccountOperationsOfferTheirFailureForARetryAndEndWithTheManager) {
    BackendWorld world;
    PlayfabManager& manager = world.Manager();
    ASSERT_TRUE(Await(manager.Login("account-ops-device-01")));
    std::vector<std::function<void()>> offered;
    manager.SetCallBacks([] {}, [&offered](std::function<void()> retry) { offered.push_back(retry); }, [] {});
    auto info = manager.GetAcountInfoAsync(manager.MyPlayfabId());
    ASSERT_TRUE(testing::RunFramesUntil([&] { return offered.size() == 1; }));
    EXPECT_EQ(manager.LastError().name, "NotSupported");
    // The retry sends the request again, which fails the same way and is offered once more.
    offered[0]();
    ASSERT_TRUE(testing::RunFramesUntil([&] { return offered.size() == 2; }));
    // Two failures have been offered, yet the caller's task is still waiting, so the retry serves
    // the same task instead of a new one.
    EXPECT_FALSE(info.IsDone());

    // Only wrong credentials end a login by e-mail with an error; this refusal waits for its retry too.
    auto email = manager.LoginWithEmailAsync("cook@example.org", "secret");
    ASSERT_TRUE(testing::RunFramesUntil([&] { return offered.size() == 3; }));
    EXPECT_FALSE(email.IsDone());

    // Requests still waiting end, cancelled, when the manager goes.
    world.Manager().GetObject().Destroy();
    // Both tasks must end without their retries being called, or code awaiting them would hang
    // after the manager has gone.
    ASSERT_TRUE(testing::RunFramesUntil([&] { return info.IsDone() && email.IsDone(); }));
    EXPECT_THROW(info.Result(), engine::OperationCancelled);
}

// Failure has to come back as false or an empty value, not as an exception. Await throws if a call
// takes longer than 15 s, which is the time limit meant here; the client's own timeout is 1 s.
TEST(BackendServiceTest, AnUnreachableServiceGivesEmptyResultsInTime) {
    BackendWorld world;
    // Configured before the second manager is added, so that this one is made with the dead port.
    PlayfabManager::Configure(BackendWorld::Unreachable());
    engine::Object& other = engine::Object::Create("Elsewhere");
    PlayfabManager& manager = other.AddComponent<PlayfabManager>();
    EXPECT_FALSE(Await(manager.Login("unreachable-device-0001")));
    EXPECT_EQ(manager.LastError().name, "NoConnection");
    // No login has succeeded, so the later calls must also end empty instead of waiting for a
    // session.
    EXPECT_EQ(Await(manager.CloudScriptAsync("x", "check_in")), std::nullopt);
    EXPECT_FALSE(Await(manager.UpdateDisplayName("Chef")));
}

}  // namespace
}  // namespace qz
