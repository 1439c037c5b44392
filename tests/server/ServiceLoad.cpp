/*
 * Measures what the service costs under load and returns the figures to the caller. The board
 * measurement works straight on stores over filled databases, while the match mix and the relay
 * start a service in this process and drive it over connections from several threads. Those
 * threads keep their own latencies and merge them under a mutex once they finish, so the lock does
 * not disturb the timing; the percentiles come from the merged, sorted list. Resident memory is
 * that of the whole process, load generators included.
 */
#include "tests/server/ServiceLoad.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "server/Store.h"
#include "services/BackendClient.h"
#include "services/OnlineClient.h"
#include "tests/server/TestService.h"

namespace qz::server::testing {

// Linux lists the resident size as a line like "VmRSS:   51200 kB". Dropping the six characters of
// the label leaves the number, since stoll skips the leading blanks and stops at the unit. Where
// the file or the line is absent the result is 0.
int64_t ResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    }
    return 0;
}

namespace {

// A database of `players` ranked players, filled in one transaction, and the service's store over it.
struct FilledBoard {
    // The order of the members matters: they are destroyed from last to first, so the store goes
    // before the clock it was given and the folder that holds its file.
    TempFolder folder;
    TestClock clock;
    std::unique_ptr<Store> store;
    AroundFigures figures;

    explicit FilledBoard(int64_t players) {
        std::filesystem::path file = folder.Path() / "service.db";
        {
            // This store lives only for the block. It leaves behind the tables that the inserts
            // below need, and it is gone before a plain connection opens the same file.
            Store schema(file, clock.AsWallClock(), TestEconomy());
        }
        {
            SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
            // One transaction spares a commit per row, which would dominate the filling of a large
            // board. Without the commit at the end its destructor rolls the rows back.
            SQLite::Transaction tx(db);
            SQLite::Statement player(
                db,
                "INSERT INTO players(id, public_id, device_hash, display_name, inventory, created_at) "
                "VALUES(?, ?, ?, ?, '{}', 0)");
            SQLite::Statement score(
                db, "INSERT INTO scores(board, player, value, seq) VALUES('m_highscores', ?, ?, ?)");
            // The fixed seed gives the same scores on every run. They lie between 0 and 99999, so
            // a board of a million players has about ten players on a score, with seq still
            // different for each row.
            std::mt19937_64 random(7);
            for (int64_t i = 1; i <= players; ++i) {
                player.bind(1, i);
                // Ids are the row number in hexadecimal, padded to a fixed width, so they cannot
                // collide: player 26 gets fourteen zeros and then 1A.
                player.bind(2, fmt::format("{:016X}", i));
                player.bind(3, fmt::format("{:064x}", i));
                player.bind(4, fmt::format("Player {}", i));
                player.exec();
                // A statement that has run must be reset before SQLite accepts new bindings for
                // it.
                player.reset();
                score.bind(1, i);
                score.bind(2, int32_t(random() % 100000));
                score.bind(3, i);
                score.exec();
                score.reset();
            }
            tx.commit();
        }
        figures.players = players;
        // Only this second opening is timed, because it is the one that finds a filled file.
        auto loadStart = std::chrono::steady_clock::now();
        store = std::make_unique<Store>(file, clock.AsWallClock(), TestEconomy());
        figures.loadSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
        figures.residentKib = ResidentKib();
    }

    // Microseconds a call over `calls` reads around random players; -1 when a read came back empty.
    double Time(int calls, uint64_t seed) {
        BoardInfo board = *FindBoard("m_highscores");
        std::mt19937_64 random(seed);
        // Collected over the whole run, so a single empty read turns the figure into -1 instead of
        // passing as a very quick call.
        bool empty = false;
        auto start = std::chrono::steady_clock::now();
        // The remainder plus one gives 1 to players, exactly the ids that were inserted.
        for (int i = 0; i < calls; ++i)
            empty |= store->Around(board, int64_t(1 + random() % uint64_t(figures.players)), 11).empty();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return empty ? -1 : seconds * 1e6 / calls;
    }
};

}  // namespace

std::vector<AroundFigures> MeasureAround(const std::vector<int64_t>& sizes, int calls) {
    // Boards of all sizes stay open together, so the resident figure of a later size includes the
    // boards built before it. Holding them by pointer lets the vector grow without moving a store.
    std::vector<std::unique_ptr<FilledBoard>> boards;
    for (int64_t players : sizes) boards.push_back(std::make_unique<FilledBoard>(players));
    // A running service has read its boards many times: one round first, as it would have.
    for (auto& board : boards) board->Time(calls, 3);
    // Then rounds in turn, so that whatever else the machine does weighs on every size alike; the
    // median round of each is its figure.
    constexpr int Rounds = 9;
    std::vector<std::vector<double>> rounds(boards.size());
    // The added one keeps a round from having zero calls, by which Time would divide: 1000 calls
    // make rounds of 112, and 5 calls make rounds of 1. The seeds 11 to 19 are the same for every
    // size.
    for (int round = 0; round < Rounds; ++round)
        for (size_t i = 0; i < boards.size(); ++i)
            rounds[i].push_back(boards[i]->Time(calls / Rounds + 1, 11 + uint64_t(round)));
    std::vector<AroundFigures> out;
    for (size_t i = 0; i < boards.size(); ++i) {
        std::vector<double>& r = rounds[i];
        std::sort(r.begin(), r.end());
        AroundFigures f = boards[i]->figures;
        // After the sort a failed round's -1 stands first, so one such round marks the whole
        // figure. Otherwise index 4 of the nine rounds is the median.
        f.microsecondsPerCall = r.front() < 0 ? -1 : r[r.size() / 2];
        out.push_back(f);
    }
    return out;
}

MixFigures MeasureMatchMix(int clients, double rate, std::chrono::seconds duration) {
    Sessions::Limits limits;
    // The second number is the burst. The clients share one address and the clock stands still, so
    // a thousand logins is what this allowance covers.
    limits.loginsPerAddress = {1000, 1000};
    limits.perSession = {1e9, 1e9};  // the test clock stands still, so no budget would ever refill
    TestServiceOptions options;
    options.limits = limits;
    TestService service(options);
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int64_t> failures = 0;
    // The rate is shared out: 200 clients at 100 requests a second ask once every 2 seconds each.
    auto interval = std::chrono::duration<double>(clients / rate);
    auto begin = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    auto end = begin + duration;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            TestClient client(service.Port(), service.Pin());
            if (client.Login(fmt::format("load-device-{:06}", c)).status != 200) {
                ++failures;
                return;
            }
            std::vector<double> mine;
            // Clients start spread over one interval, so they do not ask in step: with 200 clients
            // and 2 seconds, client 3 starts 30 ms after begin.
            auto next = begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * c /
                                                                                                clients);
            for (int64_t i = 0;; ++i) {
                // The schedule is fixed in advance and does not wait for answers. A client that
                // falls behind finds its time already past and sends at once until it has caught
                // up, so a slow service still faces the intended rate.
                std::this_thread::sleep_until(next);
                if (std::chrono::steady_clock::now() >= end) break;
                auto sent = std::chrono::steady_clock::now();
                Answer answer;
                // Seven requests make one match. The score is the running index, so a client's
                // scores rise 0, 7, 14 and each betters its last.
                switch (i % 7) {
                    case 0:
                        answer =
                            client.Run("update_ranking",
                                       {{"type", "m_combo"}, {"score", int(i)}, {"details", {1, 2, 3, 4}}});
                        break;
                    case 1: answer = client.Run("add_gem", {{"value", 12}}); break;
                    case 2: answer = client.Run("add_world_meat", {{"count", 9}}); break;
                    case 3:
                        answer = client.Post("/v1/leaderboard/around",
                                             nlohmann::json{{"board", "m_combo"}, {"limit", 11}});
                        break;
                    case 4:
                        answer = client.Post("/v1/leaderboard/around",
                                             nlohmann::json{{"board", "m_combo_w"}, {"limit", 11}});
                        break;
                    case 5:
                        answer = client.Post("/v1/leaderboard/around",
                                             nlohmann::json{{"board", "m_combo_m"}, {"limit", 11}});
                        break;
                    default:
                        answer =
                            client.Post("/v1/leaderboard",
                                        nlohmann::json{{"board", "world_meat"}, {"start", 0}, {"limit", 8}});
                        break;
                }
                // Taken before the status is looked at, so refused requests count in the
                // percentiles as well as in failures.
                mine.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                        .count());
                if (answer.status != 200) ++failures;
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
            }
            std::scoped_lock lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) thread.join();
    MixFigures figures;
    figures.clients = clients;
    figures.failures = failures;
    figures.residentKib = ResidentKib();
    // The indexes below need at least one sample. With 1000 samples the 99th percentile is index
    // 990.
    if (latencies.empty()) return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.requestsPerSecond = double(latencies.size()) / double(duration.count());
    figures.p50Ms = latencies[latencies.size() / 2];
    figures.p99Ms = latencies[latencies.size() * 99 / 100];
    return figures;
}

namespace {

// Tasks that wait for a frame go on only when someone runs the frames, so this loop stands in for
// the game's. It gives up after a minute and does not tell the caller which way it ended.
void Frames(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        engine::Time::AdvanceFrame(0.001);
        engine::TaskScheduler::RunFrameWaits();
    }
}

}  // namespace

RelayFigures MeasureRelay(int tables, double rate, std::chrono::seconds duration) {
    using services::OnlineClient;
    Sessions::Limits limits;
    limits.loginsPerAddress = {1e9, 1e9};
    limits.perSession = {1e9, 1e9};
    TestServiceOptions options;
    options.limits = limits;
    TestService service(options);
    services::BackendClient::Options httpsOptions;
    httpsOptions.port = service.Port();
    httpsOptions.pin = service.Pin();
    services::BackendClient https(httpsOptions);

    // Four users a table, each through the whole online login.
    int players = tables * 4;
    std::vector<std::unique_ptr<OnlineClient>> clients;
    std::vector<engine::Task<services::BackendResult<services::OnlineLoginAnswer>>> logins;
    for (int p = 0; p < players; ++p) {
        std::string device = fmt::format("relay-device-{:06}", p);
        auto created = https.CreateOnlineDevice(device);
        Frames([&] { return created.IsDone(); });
        auto login = https.OnlineLogin(device);
        Frames([&] { return login.IsDone(); });
        // A new device takes two logins: the first yields the continuance token from which the
        // user is made, the second the ticket to connect with. The second ones are only started
        // here and then awaited together.
        auto user = https.CreateOnlineUser(login.Result().value->continuanceToken);
        Frames([&] { return user.IsDone(); });
        logins.push_back(https.OnlineLogin(device));
    }
    Frames([&] { return std::all_of(logins.begin(), logins.end(), [](auto& t) { return t.IsDone(); }); });
    std::vector<engine::Task<services::OnlineResult>> connects;
    for (int p = 0; p < players; ++p) {
        clients.push_back(
            std::make_unique<OnlineClient>(OnlineClient::Options{"127.0.0.1", service.Port(), 20000}));
        connects.push_back(clients.back()->Connect(logins[size_t(p)].Result().value->ticket));
    }
    Frames([&] { return std::all_of(connects.begin(), connects.end(), [](auto& t) { return t.IsDone(); }); });
    std::vector<engine::Task<services::OnlineAnswer<std::monostate>>> accepts;
    for (int t = 0; t < tables; ++t) {
        // Players are laid out four to a table with the host first: table 2 is host 8 and guests
        // 9, 10 and 11. Both ends must accept, and guests are joined to their host, not to each
        // other.
        OnlineClient& host = *clients[size_t(t * 4)];
        for (int g = 1; g < 4; ++g) {
            OnlineClient& guest = *clients[size_t(t * 4 + g)];
            accepts.push_back(host.AcceptConnection("Kolvaris", guest.UserId()));
            accepts.push_back(guest.AcceptConnection("Kolvaris", host.UserId()));
        }
    }
    Frames([&] {
        for (int t = 0; t < tables; ++t) {
            for (int g = 1; g < 4; ++g) {
                if (!clients[size_t(t * 4 + g)]->IsEstablished("Kolvaris",
                                                               clients[size_t(t * 4)]->UserId())) {
                    return false;
                }
            }
        }
        return true;
    });

    // Worker threads own whole tables and only poll, send and read.
    int workers = 4;
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int64_t> sent = 0;
    auto start = std::chrono::steady_clock::now();
    auto end = start + duration;
    auto interval = std::chrono::duration<double>(1.0 / rate);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::vector<double> mine;
            std::vector<std::pair<OnlineClient*, std::vector<std::string>>> mineClients;
            // Tables are dealt out in steps of four, so with ten tables worker 1 has 1, 5 and 9.
            // No client is touched by two workers, which is why none needs a lock.
            for (int t = w; t < tables; t += workers) {
                std::vector<std::string> guests;
                for (int g = 1; g < 4; ++g) {
                    guests.push_back(clients[size_t(t * 4 + g)]->UserId());
                    mineClients.push_back(
                        {clients[size_t(t * 4 + g)].get(), {clients[size_t(t * 4)]->UserId()}});
                }
                // The host has three peers and a guest one, so a table sends six packets per
                // interval.
                mineClients.push_back({clients[size_t(t * 4)].get(), guests});
            }
            // Each player sends on its own phase, as tables that started at different times would.
            std::vector<std::chrono::steady_clock::time_point> next;
            for (size_t i = 0; i < mineClients.size(); ++i) {
                next.push_back(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           interval * double(i) / double(mineClients.size())));
            }
            std::vector<uint8_t> payload(100, 7);
            while (std::chrono::steady_clock::now() < end) {
                for (size_t i = 0; i < mineClients.size(); ++i) {
                    auto& [client, peers] = mineClients[i];
                    client->Poll();
                    while (auto packet = client->Receive()) {
                        // The sender writes its clock reading into the first eight bytes. Both
                        // ends run in this process and read the same steady clock, so the
                        // difference is the travel time; dividing nanoseconds by 1e6 gives
                        // milliseconds.
                        int64_t stamp = 0;
                        std::memcpy(&stamp, packet->bytes.data(), sizeof stamp);
                        int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
                        mine.push_back(double(now - stamp) / 1e6);
                    }
                    if (std::chrono::steady_clock::now() < next[i]) continue;
                    next[i] += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
                    for (const std::string& peer : peers) {
                        int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
                        // Stamped anew for each peer, so the host's third packet is not charged
                        // for sending the first two.
                        std::memcpy(payload.data(), &now, sizeof now);
                        if (client->Send("Kolvaris", peer, 1, payload) == services::OnlineResult::Success)
                            ++sent;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            std::scoped_lock lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) thread.join();

    RelayFigures figures;
    figures.tables = tables;
    figures.residentKib = ResidentKib();
    // Only sends that reported success were counted. A packet still on its way when the workers
    // stopped reading counts as lost too.
    figures.lost = sent - int64_t(latencies.size());
    if (latencies.empty()) return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.packetsPerSecond = double(latencies.size()) / double(duration.count());
    figures.p50Ms = latencies[latencies.size() / 2];
    figures.p99Ms = latencies[latencies.size() * 99 / 100];
    return figures;
}

}  // namespace qz::server::testing
