/*
 * Tests the running service from outside, through TLS clients that post JSON as the game would,
 * with the service in this process or, for the kill test, in a child. Most tests take a fresh
 * service from the fixture, log players in by device id and compare the exact answers, then read
 * the state back to see what was really stored. Time is a test clock that moves only when a test
 * advances it, so session lifetimes and request budgets are exact. The later tests go below the
 * protocol, to raw sockets, file permissions, the folder lock and the database file.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "server/Certificate.h"
#include "server/FolderLock.h"
#include "services/protocol/BackendProtocol.h"
#include "services/protocol/CertificatePin.h"
#include "tests/server/TestService.h"

namespace qz::server {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::TestClient;
using testing::TestService;
namespace protocol = services::protocol;

const std::string Login(protocol::LoginPath);
const std::string Name(protocol::DisplayNamePath);
const std::string Top(protocol::LeaderboardPath);
const std::string Around(protocol::AroundPath);
const std::string Function(protocol::FunctionPath);
const std::string Hello(protocol::HelloPath);

// The framework builds a new fixture for every test, so each begins with its own service and no
// data from another. Client() gives a separate client each time, and several may log in as the
// same player.
class ServiceTest : public ::testing::Test {
protected:
    TestService service;
    TestClient Client() { return TestClient(service.Port(), service.Pin()); }
};

TEST_F(ServiceTest, APlayerLogsInNamesItselfEarnsSpendsAndRanks) {
    TestClient alice = Client();
    ASSERT_EQ(alice.Login("alice-device-0001").status, 200);
    EXPECT_EQ(alice.PlayerId().size(), 16u);
    EXPECT_EQ(alice.Post(Name, json{{"name", "Alice"}}).body, (json{{"displayName", "Alice"}}));

    // The uuid is the device id the player logged in with. It may be left out, as later tests do,
    // but one that is not the caller's own is refused with 1089.
    const json uuid = "alice-device-0001";
    // The answer starts with the balance and ends with the items as JSON text inside the JSON. In
    // the slots -1 is open and empty, -2 is locked, and a number from 0 up is the item on show.
    EXPECT_EQ(alice.Run("check_in", {{"uuid", uuid}}).ResultText(),
              R"([0,0,"{\"inventory\":[],\"collection_slots\":[-1,-2,-2,-2,-2]}"])");
    EXPECT_EQ(alice.Run("add_gem", {{"uuid", uuid}, {"value", 700}}).ResultText(),
              R"({"Balance":700,"BalanceChange":700})");
    // One more than the balance is refused with the marker 1000 and takes nothing: the next call
    // pays 300 out of the full 700 and leaves 400.
    EXPECT_EQ(alice.Run("sub_gem", {{"uuid", uuid}, {"value", 701}}).ResultText(), "1000");
    EXPECT_EQ(alice.Run("unlock_mode", {{"uuid", uuid}, {"price", 300}, {"flag", "Combo"}}).ResultText(),
              R"({"Balance":400})");
    // A draw adds one to an item's count and costs 100, hence 400 to 300. The call after it, with
    // buy false, only takes the item off show; it answers 1 and leaves the balance at 300.
    EXPECT_EQ(alice
                  .Run("update_inventory",
                       {{"uuid", uuid},
                        {"inventory", R"({"inventory":[0,1],"collection_slots":[1,-2,-2,-2,-2]})"},
                        {"buy", true}})
                  .ResultText(),
              R"({"Balance":300})");
    EXPECT_EQ(alice
                  .Run("update_inventory",
                       {{"uuid", uuid},
                        {"inventory", R"({"inventory":[0,1],"collection_slots":[-1,-2,-2,-2,-2]})"},
                        {"buy", false}})
                  .ResultText(),
              "1");
    EXPECT_EQ(alice.Run("check_in", {{"uuid", uuid}}).ResultText(),
              R"([300,2,"{\"inventory\":[0,1],\"collection_slots\":[-1,-2,-2,-2,-2]}"])");

    std::string ranked =
        alice.Run("update_ranking", {{"type", "m_combo"}, {"score", 1000}, {"details", {1, 2, 3, 4}}})
            .ResultText();
    EXPECT_NE(ranked, "-1");
    EXPECT_NE(ranked, "1000");
    EXPECT_EQ(alice.Run("add_world_meat", {{"count", 12}}).ResultText(), "1");
    EXPECT_EQ(alice.Run("add_world_meat", {{"count", 1001}}).ResultText(), "1000");

    TestClient bob = Client();
    ASSERT_EQ(bob.Login("bob-device-000002").status, 200);
    bob.Post(Name, json{{"name", "Bob"}});
    bob.Run("update_ranking", {{"type", "m_combo"}, {"score", 1500}, {"details", json::array()}});
    bob.Run("add_world_meat", {{"count", 30}});

    json rows = alice.Post(Top, json{{"board", "m_combo_m"}, {"start", 0}, {"limit", 100}}).body["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (json{{"position", 0}, {"playerId", bob.PlayerId()}, {"name", "Bob"}, {"value", 1500}}));
    EXPECT_EQ(rows[1]["name"], "Alice");
    json around = alice.Post(Around, json{{"board", "m_combo_w"}, {"limit", 11}}).body["rows"];
    ASSERT_EQ(around.size(), 2u);
    json world = alice.Post(Top, json{{"board", "world_meat"}, {"start", 0}, {"limit", 8}}).body["rows"];
    // Only the sum is checked: Alice's 12 and Bob's 30 make 42, and her refused 1001 must not show
    // up in it.
    int64_t total = 0;
    for (const json& row : world) total += row["value"].get<int64_t>();
    EXPECT_EQ(total, 42);
    EXPECT_TRUE(
        alice.Post(Top, json{{"board", "m_timeattack"}, {"start", 0}, {"limit", 100}}).body["rows"].empty());

    // The session survives deleting the player's data.
    EXPECT_EQ(alice.Run("delete_player", {{"uuid", uuid}}).status, 200);
    EXPECT_EQ(alice.Run("check_in", {{"uuid", uuid}}).ResultText(),
              R"([0,0,"{\"inventory\":[],\"collection_slots\":[-1,-2,-2,-2,-2]}"])");
    // Bob's row is the one that remains.
    EXPECT_EQ(alice.Post(Top, json{{"board", "m_combo"}, {"start", 0}, {"limit", 100}}).body["rows"].size(),
              1u);
}

// Every bad request gets a clear error, changes nothing, and the service goes on serving.
TEST_F(ServiceTest, BadRequestsAreRefusedAndChangeNothing) {
    TestClient alice = Client();
    ASSERT_EQ(alice.Login("alice-device-0001").status, 200);
    TestClient bob = Client();
    ASSERT_EQ(bob.Login("bob-device-000002").status, 200);
    ASSERT_EQ(alice.Run("add_gem", {{"value", 500}}).ResultText(), R"({"Balance":500,"BalanceChange":500})");
    alice.Run("update_ranking", {{"type", "m_combo"}, {"score", 10}});
    const std::string session = alice.Session();

    // Gathers what a bad request could have changed: both players' balances and items, and the
    // boards. It is taken again at the end and compared whole, so the calls in it must themselves
    // change nothing.
    auto state = [&] {
        json s;
        s["alice"] = alice.Run("check_in", json::object()).ResultText();
        s["bob"] = bob.Run("check_in", json::object()).ResultText();
        s["combo"] = alice.Post(Top, json{{"board", "m_combo"}, {"start", 0}, {"limit", 100}}).body;
        s["world"] = alice.Post(Top, json{{"board", "world_meat"}, {"start", 0}, {"limit", 8}}).body;
        return s;
    };
    const json before = state();

    const std::string big = json{{"name", "check_in"}, {"args", {{"pad", std::string(20000, 'x')}}}}.dump();
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        std::string session;  // "-" keeps alice's
        int code;             // request error code, or 0 for a function error
    };
    // Code 0 stands for a refusal by the called function, which arrives with status 200 and a
    // functionError. The other codes are refusals of the request itself and come with a status of
    // 400 or more. A bad argument to a function is of the first kind, a bad field of a board read
    // of the second.
    const Case cases[] = {
        {"malformed JSON", Function, R"({"name": "add_gem", "args": {"value": 5)", "-", 1000},
        {"body not an object", Function, "[1, 2]", "-", 1000},
        {"deep nesting", Function, R"({"name": "check_in", "args": )" + deep + "}", "-", 1000},
        {"oversized body", Function, big, "-", 1305},
        {"function name not a string", Function, R"({"name": 5})", "-", 1000},
        {"unknown function", Function, R"({"name": "give_everything", "args": {}})", "-", 1302},
        {"value as text", Function, R"({"name": "add_gem", "args": {"value": "500"}})", "-", 0},
        {"value as fraction", Function, R"({"name": "add_gem", "args": {"value": 2.5}})", "-", 0},
        {"missing value", Function, R"({"name": "sub_gem", "args": {}})", "-", 0},
        {"args not an object", Function, R"({"name": "add_gem", "args": [500]})", "-", 0},
        {"inventory not text", Function,
         R"({"name": "update_inventory", "args": {"inventory": {}, "buy": true}})", "-", 0},
        {"inventory not JSON", Function,
         R"({"name": "update_inventory", "args": {"inventory": "{", "buy": true}})", "-", 0},
        {"unknown mode", Function, R"({"name": "unlock_mode", "args": {"price": 0, "flag": "Everything"}})",
         "-", 0},
        {"unknown board to rank", Function,
         R"({"name": "update_ranking", "args": {"type": "m_x", "score": 1}})", "-", 0},
        {"score too large", Function,
         R"({"name": "update_ranking", "args": {"type": "m_combo", "score": 3000000000}})", "-", 0},
        {"unknown board to read", Top, R"({"board": "m_everything", "start": 0, "limit": 10})", "-", 1301},
        {"limit above 100", Top, R"({"board": "m_combo", "start": 0, "limit": 101})", "-", 1000},
        {"negative start", Top, R"({"board": "m_combo", "start": -1, "limit": 10})", "-", 1000},
        {"limit as text", Around, R"({"board": "m_combo", "limit": "11"})", "-", 1000},
        {"another player's uuid", Function,
         R"({"name": "sub_gem", "args": {"uuid": "bob-device-000002", "value": 5}})", "-", 1089},
        {"a forged uuid", Function, R"({"name": "add_gem", "args": {"uuid": "guess-0000000", "value": 5}})",
         "-", 1089},
        {"no session", Function, R"({"name": "add_gem", "args": {"value": 5}})", "", 1074},
        {"forged session", Function, R"({"name": "add_gem", "args": {"value": 5}})", std::string(64, 'a'),
         1074},
        {"name too short", Name, R"({"name": "ab"})", "-", 1000},
        {"name too long", Name, json{{"name", std::string(26, 'n')}}.dump(), "-", 1000},
        {"name with control characters", Name, R"({"name": "bad\u0007name"})", "-", 1000},
        {"name not UTF-8", Name, "{\"name\": \"ab\xff\xfe\"}", "-", 1000},
        {"device id too short", Login, R"({"deviceId": "short"})", "", 1000},
        {"account operation", "/v1/account/link-email", R"({"email": "a@b.c"})", "-", 1303},
        {"unknown path", "/v1/admin", "{}", "-", 1306},
    };
    for (const Case& c : cases) {
        // A new client for each case keeps a connection spoiled by one bad request from affecting
        // the next. It borrows Alice's session unless the case brings its own; an empty string
        // means none.
        TestClient client = Client();
        client.SetSession(c.session == "-" ? session : c.session);
        Answer answer = client.Post(c.path, c.body);
        ASSERT_TRUE(answer.error.empty()) << c.what << ": " << answer.error;
        if (c.code == 0) {
            EXPECT_EQ(answer.status, 200) << c.what;
            ASSERT_TRUE(answer.IsFunctionError()) << c.what << ": " << answer.body.dump();
            EXPECT_FALSE(answer.body["functionError"].value("message", "").empty()) << c.what;
        } else {
            EXPECT_EQ(answer.Code(), c.code) << c.what << ": " << answer.body.dump();
            EXPECT_GE(answer.status, 400) << c.what;
            EXPECT_FALSE(answer.body["error"].value("message", "").empty()) << c.what;
        }
        // Alice's own client must still be answered after each case, and the assertion stops at
        // the first case that breaks the service.
        ASSERT_EQ(alice.Post(Hello, std::string("{}")).status, 200) << "after " << c.what;
    }
    EXPECT_EQ(state(), before);

    // Refusals by the rules answer the failure marker and change nothing either.
    EXPECT_EQ(alice.Run("add_gem", {{"value", -5}}).ResultText(), "1000");
    EXPECT_EQ(alice.Run("sub_gem", {{"value", 501}}).ResultText(), "1000");
    EXPECT_EQ(alice.Run("add_world_meat", {{"count", 0}}).ResultText(), "1000");
    // Ranking has its own marker, -1. This board is refused by rule, while the unknown m_x above
    // was a function error.
    EXPECT_EQ(alice.Run("update_ranking", {{"type", "m_meatpoint"}, {"score", 5}}).ResultText(), "-1");
    EXPECT_EQ(state(), before);
}

TEST_F(ServiceTest, SessionsExpireAfterTheirLifetimeUnused) {
    TestClient alice = Client();
    ASSERT_EQ(alice.Login("alice-device-0001").status, 200);
    // Twice 23 hours is 46 in all, so the second check_in works only because the first renewed the
    // session. The 25 hours that follow pass without use and end it.
    service.Clock().Advance(std::chrono::hours(23));
    EXPECT_EQ(alice.Run("check_in", json::object()).status, 200);  // use keeps it alive
    service.Clock().Advance(std::chrono::hours(23));
    EXPECT_EQ(alice.Run("check_in", json::object()).status, 200);
    service.Clock().Advance(std::chrono::hours(25));
    Answer expired = alice.Run("add_gem", {{"value", 5}});
    EXPECT_EQ(expired.Code(), 1074);
    ASSERT_EQ(alice.Login("alice-device-0001").status, 200);
    // The balance is still 0, so the add_gem sent with the expired session gave nothing.
    EXPECT_EQ(alice.Run("check_in", json::object()).ResultText().substr(0, 3), "[0,");
}

TEST(ServiceLimitsTest, RequestRatesAreBoundedPerSessionAndLoginsPerAddress) {
    Sessions::Limits limits;
    // A limit is a refill per second and a burst. Three logins pass and the fourth is refused
    // although the devices differ, because the address is what counts.
    limits.perSession = {1, 5};
    limits.loginsPerAddress = {1, 3};
    TestService service({limits});
    TestClient client(service.Port(), service.Pin());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.Login(fmt::format("device-number-{}", i)).status, 200);
    EXPECT_EQ(client.Login("device-number-4").Code(), 1304);

    // Eight calls against a burst of five, with the clock standing still, serve exactly five. Two
    // seconds later the budget has refilled enough for another.
    int served = 0;
    for (int i = 0; i < 8; ++i) served += client.Run("check_in", json::object()).status == 200;
    EXPECT_EQ(served, 5);
    EXPECT_EQ(client.Run("check_in", json::object()).Code(), 1304);
    service.Clock().Advance(std::chrono::seconds(2));
    EXPECT_EQ(client.Run("check_in", json::object()).status, 200);
}

TEST_F(ServiceTest, ConcurrentSpendsOverHttpsNeverOverdraw) {
    TestClient owner = Client();
    ASSERT_EQ(owner.Login("spender-device-01").status, 200);
    owner.Run("add_gem", {{"value", 100}});
    std::atomic<int> granted = 0, refused = 0;
    std::vector<std::thread> threads;
    // Sixty attempts to take 3 from 100: 33 succeed and take 99, 27 are refused and 1 is left. If
    // the check and the subtraction were not one step, two clients could spend the same gems and
    // more would succeed.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            TestClient client = Client();
            client.Login("spender-device-01");
            for (int i = 0; i < 10; ++i) {
                std::string text = client.Run("sub_gem", {{"value", 3}}).ResultText();
                (text == "1000" ? refused : granted) += 1;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(granted, 33);
    EXPECT_EQ(refused, 27);
    EXPECT_EQ(owner.Run("check_in", json::object()).ResultText().substr(0, 3), "[1,");
}

// The player's items as check_in answers them.
json StoredInventory(TestClient& client) {
    json answer = json::parse(client.Run("check_in", json::object()).ResultText());
    // The third element is text that holds JSON, hence the second parse.
    return json::parse(answer[2].get<std::string>());
}

int32_t StoredBalance(TestClient& client) {
    return json::parse(client.Run("check_in", json::object()).ResultText())[0].get<int32_t>();
}

// The items travel as text, because the service refuses an object in their place. The result is
// the service's raw answer: a Balance object for a purchase, 1 for a rearrangement and 1000 for a
// refusal.
std::string Upload(TestClient& client, const json& inventory, bool buy) {
    return client.Run("update_inventory", {{"inventory", inventory.dump()}, {"buy", buy}}).ResultText();
}

// A display slot opens only in the call that pays for it, at the table's price (slot 1: 200, slot 2:
// 400), and a forged upload changes nothing.
TEST_F(ServiceTest, ADisplaySlotOpensOnlyInTheCallThatPaysForIt) {
    TestClient player = Client();
    ASSERT_EQ(player.Login("slot-buyer-00001").status, 200);
    player.Run("add_gem", {{"value", 350}});
    player.Run("update_inventory", {{"inventory", R"({"inventory":[1],"collection_slots":[-1,-2,-2,-2,-2]})"},
                                    {"buy", true}});  // a draw: 250 left, item 0 owned
    const json fresh = StoredInventory(player);
    ASSERT_EQ(fresh, (json{{"inventory", {1}}, {"collection_slots", {-1, -2, -2, -2, -2}}}));
    ASSERT_EQ(StoredBalance(player), 250);

    struct Forged {
        const char* what;
        json slots;
        bool buy;
    };
    // The balance of 250 would cover slot 1 at 200, so most of these fail by rule and not for want
    // of gems. A slot being bought must arrive empty, one at a time, with no open slot locked in
    // the same call; only slot 2 at 400 fails on price.
    const Forged forged[] = {
        {"opened without a buy", {-1, -1, -2, -2, -2}, false},
        {"opened showing an item, without a buy", {-1, 0, -2, -2, -2}, false},
        {"the free slot locked", {-2, -2, -2, -2, -2}, false},
        {"opened showing an item", {-1, 0, -2, -2, -2}, true},
        {"two opened in one buy", {-1, -1, -1, -2, -2}, true},
        {"one opened and the free one locked", {-2, -1, -2, -2, -2}, true},
        {"beyond the balance", {-1, -2, -1, -2, -2}, true},
        {"a buy that buys nothing", {0, -2, -2, -2, -2}, true},
    };
    for (const Forged& f : forged) {
        json inventory = fresh;
        inventory["collection_slots"] = f.slots;
        EXPECT_EQ(Upload(player, inventory, f.buy), "1000") << f.what;
        EXPECT_EQ(StoredInventory(player), fresh) << f.what;
        EXPECT_EQ(StoredBalance(player), 250) << f.what;
    }
    // Nor does a draw open a slot on the side.
    json drawAndSlot = {{"inventory", {2}}, {"collection_slots", {-1, -1, -2, -2, -2}}};
    EXPECT_EQ(Upload(player, drawAndSlot, true), "1000");
    EXPECT_EQ(StoredInventory(player), fresh);

    // The purchase opens it and takes the price once; sending it again buys nothing more.
    json bought = fresh;
    // Showing item 0 in the free slot is allowed in the same call that opens slot 1. The price of
    // 200 leaves 50. Sent again, the upload matches what is stored, so it opens nothing and is
    // refused as a buy.
    bought["collection_slots"] = {0, -1, -2, -2, -2};
    EXPECT_EQ(Upload(player, bought, true), R"({"Balance":50})");
    EXPECT_EQ(StoredInventory(player), bought);
    EXPECT_EQ(Upload(player, bought, true), "1000");
    EXPECT_EQ(StoredBalance(player), 50);
    // The opened slot is the player's to fill and empty as any other.
    json shown = bought;
    // Item 0 moves from the free slot to the bought one, which needs no buy.
    shown["collection_slots"] = {-1, 0, -2, -2, -2};
    EXPECT_EQ(Upload(player, shown, false), "1");
    EXPECT_EQ(StoredInventory(player), shown);
    EXPECT_EQ(StoredBalance(player), 50);
}

// Many clients of one player buying the next locked slot at once: each slot is paid for once, the
// balance never goes below zero, and what was taken is exactly the price of the slots that opened.
TEST_F(ServiceTest, ConcurrentSlotPurchasesPayOnceAndNeverOverdraw) {
    TestClient owner = Client();
    ASSERT_EQ(owner.Login("slot-racer-00001").status, 200);
    owner.Run("add_gem", {{"value", 700}});
    std::atomic<int> granted = 0;
    std::atomic<bool> negative = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            TestClient client = Client();
            client.Login("slot-racer-00001");
            for (int i = 0; i < 8; ++i) {
                // Another client may buy between this read and the upload. The upload then opens
                // nothing new, or would lock a slot again, and is refused; the next turn starts
                // from what is stored by then.
                json inventory = StoredInventory(client);
                json& slots = inventory["collection_slots"];
                auto locked = std::find(slots.begin(), slots.end(), -2);
                if (locked == slots.end()) break;
                *locked = -1;
                std::string text = Upload(client, inventory, true);
                if (text == "1000") continue;
                granted += 1;
                if (json::parse(text)["Balance"].get<int>() < 0) negative = true;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(negative);
    // 200 and 400 are paid for; the third slot's 800 is more than the 100 left.
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(StoredBalance(owner), 100);
    EXPECT_EQ(StoredInventory(owner)["collection_slots"], (json{-1, -1, -1, -2, -2}));
}

int ConnectRaw(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An EXPECT, because an ASSERT cannot return from a function that has a result. The caller
    // owns the descriptor and closes it.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Without a receive limit a read from a service that neither answers nor closes would hang the
    // test.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

TEST(ServiceConnectionsTest, SilentAndGarbageConnectionsAreDroppedWhileOthersAreServed) {
    testing::TestServiceOptions options;
    options.idleTimeout = std::chrono::milliseconds(300);
    TestService service(options);

    int silent = ConnectRaw(service.Port());
    int garbage = ConnectRaw(service.Port());
    std::string noise(3000, '\0');
    // The noise is the same on every run. Its first byte is 7, where a TLS handshake record starts
    // with 22, so it cannot pass for the start of a handshake.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 131 + 7);
    ASSERT_EQ(write(garbage, noise.data(), noise.size()), ssize_t(noise.size()));

    TestClient client(service.Port(), service.Pin());
    // Both bad connections are still open here, so this login shows that they do not hold up
    // others.
    EXPECT_EQ(client.Login("busy-device-0001").status, 200);

    char buffer[256];
    EXPECT_LE(read(garbage, buffer, sizeof buffer), 16);  // an alert at most, then closed
    // The server closes the silent one on its handshake time-out; the read's own limit is far longer,
    // so that only a close ends it.
    timeval patient{30, 0};
    setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    auto started = std::chrono::steady_clock::now();
    ssize_t got = read(silent, buffer, sizeof buffer);
    // Saved at once, since later calls may overwrite errno.
    int why = errno;
    EXPECT_TRUE(got == 0 || (got < 0 && why == ECONNRESET)) << got << " " << strerror(why);
    // Below the 30 seconds of the read's own limit, so a read that merely timed out cannot pass
    // for a close.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    close(silent);
    close(garbage);
    EXPECT_EQ(client.Run("check_in", json::object()).status, 200);
}

TEST(ServiceFilesTest, KeyIsOwnerOnlyAndASecondServiceOnTheFolderIsRefused) {
    testing::TempFolder folder;
    testing::TestClock clock;
    TestService first(folder.Path() / "data", clock);
    struct stat info{};
    ASSERT_EQ(stat((folder.Path() / "data" / "service-key.pem").c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type, so this demands read and write
    // for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    try {
        // The first service is still alive and holds the folder, so the constructor must throw,
        // with a message that says why.
        Service second(TestService::MakeOptions(folder.Path() / "data", clock, {}));
        FAIL() << "a second service opened the same folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
    }

    std::string why;
    // The lock holds even against the process that took it, and the refusal names the holder's
    // process id, here our own. Once released, the same folder can be taken again.
    std::optional<FolderLock> lock = FolderLock::TryTake(folder.Path() / "game", why);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(FolderLock::TryTake(folder.Path() / "game", why));
    EXPECT_NE(why.find(std::to_string(getpid())), std::string::npos) << why;
    lock.reset();
    EXPECT_TRUE(FolderLock::TryTake(folder.Path() / "game", why));
}

// A service in a child process is killed while clients write. Every write it answered is in the file
// afterwards, and the file is sound.
TEST(ServiceKillTest, AnsweredWritesSurviveAKillOfTheServiceProcess) {
    testing::TempFolder folder;
    std::filesystem::path dataDir = folder.Path() / "data";
    // The child picks its port only after the fork, so it sends the number back through this pipe.
    int portPipe[2];
    ASSERT_EQ(pipe(portPipe), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        testing::TestClock clock;
        TestService service(dataDir, clock);
        uint16_t port = service.Port();
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // buffers. The endless pause below keeps the child from returning into the test framework
        // and running the remaining tests a second time.
        if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
        for (;;) pause();
    }
    uint16_t port = 0;
    // This blocks until the child's service is constructed, so the certificate read next already
    // exists.
    ASSERT_EQ(read(portPipe[0], &port, sizeof port), ssize_t(sizeof port));
    std::string pin =
        services::protocol::PublicKeyPin(ReadTextFile(dataDir / "service-certificate.pem")).value();

    std::atomic<int> answered[4] = {};
    std::string playerIds[4];
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    std::atomic<int> writing = 4;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            TestClient client(port, pin);
            // A busy machine may be slow to shake hands: the login is tried until the writers stop.
            while (!stop && client.Login(fmt::format("writer-device-{}", w)).status != 200) {
            }
            playerIds[w] = client.PlayerId();
            while (!stop) {
                // Below the session's request budget, which the stopped clock never refills.
                if (answered[w] >= 300) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // A write is counted only once its answer has been read. One that was stored but
                // whose answer was lost in the kill stays uncounted.
                if (client.Run("add_gem", {{"value", 1}}).ResultText().find("Balance") == std::string::npos)
                    break;
                ++answered[w];
            }
            --writing;
        });
    }
    // The kill comes while every writer is in the middle of its writes.
    auto everyoneWrote = [&] {
        return std::all_of(std::begin(answered), std::end(answered), [](auto& n) { return n >= 25; });
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits for 25 answers per writer, but stops early when a writer has dropped out and after two
    // minutes in any case.
    while (!everyoneWrote() && writing == 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(everyoneWrote()) << answered[0] << " " << answered[1] << " " << answered[2] << " "
                                 << answered[3];
    // SIGKILL cannot be caught, so the service gets no chance to flush or close. Waiting for the
    // child makes sure it is gone before the file is opened, and only then are the writers told to
    // stop.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    stop = true;
    for (auto& writer : writers) writer.join();
    // Fails if the child had already ended by itself, for then the kill was not what stopped it.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Opened for writing so that SQLite can recover from whatever journal the killed process left.
    SQLite::Database db((dataDir / Service::DatabaseFile).string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    for (int w = 0; w < 4; ++w) {
        SQLite::Statement balance(db, "SELECT balance FROM players WHERE public_id = ?");
        balance.bind(1, playerIds[w]);
        ASSERT_TRUE(balance.executeStep()) << w;
        // At least, not equal: with 40 counted answers the balance may be 41, as a writer has at
        // most one write under way when the kill comes. Reading playerIds is sound here because
        // the writers have been joined.
        EXPECT_GE(balance.getColumn(0).getInt(), answered[w].load()) << w;
        EXPECT_GT(answered[w].load(), 0) << w;
    }
}

}  // namespace
}  // namespace qz::server
