/*
 * Runs BackendClient against test services, bare sockets and the game's embedded service, all on
 * the loopback interface. Each client call returns a task, and Await completes it by running
 * engine frames on the test's own thread. To builds the client's options, where the trust in a
 * certificate comes either from a file of known servers, filled at first contact, or from a pin
 * given outright. Several tests destroy a service and start another on the same port, so that the
 * client meets a lost session or a changed certificate at an address it already knows.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "server/FolderLock.h"
#include "services/BackendClient.h"
#include "services/protocol/CertificatePin.h"
#include "tests/server/TestService.h"

namespace qz::server {
namespace {

using services::BackendClient;
using services::BackendResult;
using testing::TempFolder;
using testing::TestClock;
using testing::TestService;

// Runs frames until the task is done, as the game's frame loop would.
template <typename T>
T Await(const engine::Task<T>& task) {
    // The deadline is in real time, because the answer comes over a real socket however fast the
    // frames run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!task.IsDone() && std::chrono::steady_clock::now() < deadline) {
        // Each turn moves game time on by a millisecond and resumes the tasks that wait for a
        // frame; the short sleep below leaves the processor to the service.
        engine::Time::AdvanceFrame(0.001);
        engine::TaskScheduler::RunFrameWaits();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // An EXPECT rather than an ASSERT, since gtest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_TRUE(task.IsDone()) << "the request never completed";
    return task.Result();
}

// With no path for known servers the option stays empty; the tests that never reach a certificate,
// or that set a pin, leave it so.
BackendClient::Options To(uint16_t port, std::filesystem::path known = {}) {
    BackendClient::Options options;
    options.port = port;
    options.knownServers = std::move(known);
    return options;
}

TEST(BackendClientTest, LogsInRunsFunctionsAndReadsBoardsAfterPinningAtFirstContact) {
    TempFolder client;
    TestService service;
    std::filesystem::path known = client.Path() / "known-servers";
    BackendClient backend(To(service.Port(), known));

    // Asked before any login, so the client has no session and the call must fail with an error
    // that says so.
    auto notYet = Await(backend.RunFunction("check_in", "{}"));
    EXPECT_FALSE(notYet);
    EXPECT_EQ(notYet.error.name, "NotLoggedIn");

    auto login = Await(backend.Login("client-device-0001"));
    ASSERT_TRUE(login) << login.error.message;
    EXPECT_TRUE(backend.IsLoggedIn());
    EXPECT_EQ(backend.PlayerId(), login.value->playerId);

    // First contact wrote a single line for this service: address and port, a blank, then the pin
    // that the service itself reports.
    std::ifstream pins(known);
    std::string line;
    std::getline(pins, line);
    EXPECT_EQ(line, fmt::format("127.0.0.1:{} {}", service.Port(), service.Pin()));
    struct stat info{};
    ASSERT_EQ(stat(known.c_str(), &info), 0);
    // The mask leaves the permission bits alone; 0600 lets only the owner read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(Await(backend.UpdateDisplayName("Chef")).value, "Chef");
    auto add = Await(backend.RunFunction("add_gem", R"({"uuid": "client-device-0001", "value": 40})"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add.value->result, R"({"Balance":40,"BalanceChange":40})");
    EXPECT_EQ(Await(backend.RunFunction("add_world_meat", R"({"count": 3})")).value->result, "1");
    EXPECT_EQ(
        Await(backend.RunFunction("update_ranking", R"({"type": "m_combo", "score": 7, "details": []})"))
            .value->result,
        "ok");
    // Two kinds of failure are told apart here. A function that rejects its arguments still makes
    // a successful request, with functionError set and no result. A function that does not exist
    // fails the request itself, with a code. Neither one ends the login.
    auto bad = Await(backend.RunFunction("add_gem", R"({"value": "many"})"));
    ASSERT_TRUE(bad);
    ASSERT_TRUE(bad.value->functionError);
    EXPECT_EQ(bad.value->functionError->name, "InvalidArguments");
    EXPECT_FALSE(bad.value->result);
    auto unknown = Await(backend.RunFunction("no_such_function", "{}"));
    EXPECT_FALSE(unknown);
    EXPECT_EQ(unknown.error.code, 1302);
    EXPECT_TRUE(backend.IsLoggedIn());

    auto top = Await(backend.GetLeaderboard("m_combo", 0, 100));
    ASSERT_TRUE(top);
    ASSERT_EQ(top.value->size(), 1u);
    EXPECT_EQ((*top.value)[0].displayName, "Chef");
    EXPECT_EQ((*top.value)[0].value, 7);
    EXPECT_EQ((*top.value)[0].playerId, backend.PlayerId());
    // This board was never written to directly: its 40 comes from the add_gem call above, and the
    // rejected call added nothing.
    auto around = Await(backend.GetLeaderboardAroundPlayer("m_meatpoint_w", 11));
    ASSERT_TRUE(around);
    ASSERT_EQ(around.value->size(), 1u);
    EXPECT_EQ((*around.value)[0].value, 40);
    EXPECT_EQ(Await(backend.GetLeaderboard("m_nothing", 0, 10)).error.code, 1301);

    // Requests started together all complete.
    std::vector<engine::Task<BackendResult<services::FunctionOutcome>>> many;
    // All five are started before the first is awaited, so they are under way together.
    for (int i = 0; i < 5; ++i) many.push_back(backend.RunFunction("check_in", "{}"));
    for (auto& task : many) EXPECT_TRUE(Await(task));
    EXPECT_EQ(backend.InFlight(), 0u);
}

TEST(BackendClientTest, ARestartedServiceLosesTheSessionAndTheClientLogsInAgain) {
    TempFolder folder;
    TestClock clock;
    // The data folder and the clock are kept outside the service, so that the second instance can
    // take over both.
    auto service = std::make_unique<TestService>(folder.Path() / "data", clock);
    uint16_t port = service->Port();
    BackendClient backend(To(port, folder.Path() / "known"));
    ASSERT_TRUE(Await(backend.Login("restart-device-01")));
    ASSERT_TRUE(Await(backend.RunFunction("add_gem", R"({"value": 5})")));

    // The old service has to be gone before the new one can take its port and data folder.
    service.reset();
    auto down = Await(backend.RunFunction("check_in", "{}"));
    EXPECT_FALSE(down);
    EXPECT_EQ(down.error.name, "NoConnection");
    EXPECT_NE(down.error.message.find(fmt::format("127.0.0.1:{}", port)), std::string::npos)
        << down.error.message;

    testing::TestServiceOptions same;
    // The client was built with this port and cannot be told another, so the new service must
    // listen on the same one.
    same.port = port;
    service = std::make_unique<TestService>(folder.Path() / "data", clock, same);
    auto stale = Await(backend.RunFunction("check_in", "{}"));
    // The certificate is accepted again, but the new instance does not know the old session. The
    // client answers error 1074 by dropping its login, and a fresh Login is needed before
    // functions work again.
    EXPECT_EQ(stale.error.code, 1074);
    EXPECT_FALSE(backend.IsLoggedIn());
    ASSERT_TRUE(Await(backend.Login("restart-device-01")));
    auto data = Await(backend.RunFunction("check_in", "{}"));
    ASSERT_TRUE(data);
    // The 5 added before the restart was kept in the data folder and leads the answer.
    EXPECT_EQ(data.value->result->substr(0, 3), "[5,");
}

TEST(BackendClientTest, AChangedCertificateIsRefusedWithWhatToDo) {
    TempFolder folder;
    TestClock clock;
    std::filesystem::path known = folder.Path() / "known";
    // Each data folder gets a certificate of its own, which is why the second service below uses
    // another folder.
    auto first = std::make_unique<TestService>(folder.Path() / "first", clock);
    uint16_t port = first->Port();
    {
        // This client lives only long enough to write the first service's pin to the known file.
        BackendClient backend(To(port, known));
        ASSERT_TRUE(Await(backend.Login("pinned-device-001")));
    }
    first.reset();
    testing::TestServiceOptions same;
    same.port = port;
    TestService impostor(folder.Path() / "second", clock, same);  // a new self-signed certificate

    // A new client with the same file finds a pin for this address and port that does not match
    // the certificate it is shown.
    BackendClient backend(To(port, known));
    auto refused = Await(backend.Login("pinned-device-001"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error.name, "CertificateChanged");
    // The message must name the file and tell the player which step to take, since only the player
    // can decide to accept the new certificate.
    EXPECT_NE(refused.error.message.find(known.string()), std::string::npos) << refused.error.message;
    EXPECT_NE(refused.error.message.find("delete the line"), std::string::npos) << refused.error.message;

    // The game's own service is pinned by what it reports, and nothing is written.
    BackendClient::Options embedded = To(port);
    // The very service refused above is accepted once its own pin is given, with no file of known
    // servers involved.
    embedded.pin = impostor.Pin();
    BackendClient own(embedded);
    EXPECT_TRUE(Await(own.Login("pinned-device-001")));
}

TEST(BackendClientTest, RequestsCompleteInTimeWhenTheServiceIsDownOrSilent) {
    // Nothing listens on the port of a socket that was bound and closed.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system choose a free one;
    // getsockname then reads back which it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    uint16_t closedPort = ntohs(address.sin_port);
    close(probe);
    BackendClient down(To(closedPort));
    auto started = std::chrono::steady_clock::now();
    auto failed = Await(down.Login("down-device-00001"));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error.name, "NoConnection");
    // Refused at once, well before the request's own limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));

    // A socket that accepts connections and never speaks.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    // The address still holds the first socket's port after getsockname, so it is set back to 0 to
    // ask for a new one.
    address.sin_port = 0;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections to a listening socket by itself, up to the backlog, so the
    // client connects although nothing here calls accept.
    ASSERT_EQ(listen(silent, 8), 0);
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
    BackendClient::Options options = To(ntohs(address.sin_port));
    options.timeoutMs = 400;
    BackendClient quiet(options);
    started = std::chrono::steady_clock::now();
    auto timedOut = Await(quiet.Login("quiet-device-0001"));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(timedOut.error.name, "NoConnection");  // the first contact could not learn a certificate
    // The lower bound shows that the client really waited for its 400 ms limit, with a little room
    // for timers. The upper bound stays below the 15 seconds of Await, so it is the client that
    // gave up.
    EXPECT_GE(took, std::chrono::milliseconds(350));
    EXPECT_LT(took, std::chrono::seconds(10));
    close(silent);
}

}  // namespace
}  // namespace qz::server

namespace qz::server {
namespace {

// Takes the steps in the order a game start needs: the lock on the data folder, then the service
// inside it, then a client that holds the service's pin.
TEST(EmbeddedServiceTest, TheGameRunsItsOwnServiceInItsDataFolderAndReachesItByPin) {
    TempFolder game;
    testing::WritePriceTable(game.Path() / "assets");
    std::string why;
    std::optional<FolderLock> lock = FolderLock::TryTake(game.Path(), why);
    ASSERT_TRUE(lock) << why;
    // The lock above is still held, so a second try on the same folder fails even from the same
    // process and gives its reason in why.
    EXPECT_FALSE(FolderLock::TryTake(game.Path(), why));  // a second copy of the game is told
    EXPECT_NE(why.find("in use"), std::string::npos) << why;

    Service service(EmbeddedServiceOptions(game.Path(), game.Path() / "assets"));
    service.Start();
    EXPECT_EQ(service.Address(), "127.0.0.1");
    // The port is known only after Start, so the client's options are filled in below that.
    EXPECT_NE(service.Port(), 0);
    EXPECT_TRUE(std::filesystem::exists(game.Path() / "service" / Service::DatabaseFile));

    BackendClient::Options options;
    options.port = service.Port();
    // The pin is worked out from the certificate of the running service, so no first contact has
    // to be trusted and no known file is set.
    options.pin = services::protocol::PublicKeyPin(service.CertificatePem()).value();
    BackendClient backend(options);
    ASSERT_TRUE(Await(backend.Login("embedded-device-01")));
    // A new player starts from zero, so only the first two values of the answer are compared.
    EXPECT_EQ(Await(backend.RunFunction("check_in", "{}")).value->result->substr(0, 5), "[0,0,");
}

}  // namespace
}  // namespace qz::server
