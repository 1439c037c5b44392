// korvamel-bench: the figures of the game and its service on this machine. Each figure is measured,
// never checked against a limit; docs/performance.md records them with the machine they came from, and
// what `frames` prints is its table as it stands.
//   korvamel-bench [service|match|relay|table|frames|all]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "engine/core/Version.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/ServiceLoad.h"
#include "tests/server/TestClock.h"

namespace {

using namespace qz::server::testing;

// Compares the cost of a call on a small and a large board. The first size is the base of the
// ratio, so its row shows 1.00x; 20 us followed by 30 us would show 1.50x.
void Around() {
    std::printf("Board reads around a player (11 rows):\n");
    double small = 0;
    for (const AroundFigures& f : MeasureAround({10'000, 1'000'000}, 4000)) {
        if (small == 0) small = f.microsecondsPerCall;
        std::printf("  %9lld players: %7.1f us a call (%.2fx), %.1f s to load, %lld MiB resident\n",
                    static_cast<long long>(f.players), f.microsecondsPerCall, f.microsecondsPerCall / small,
                    f.loadSeconds, static_cast<long long>(f.residentKib / 1024));
    }
}

// The rate of 5,000 is written both in the call and in the heading, so the two must be changed
// together; the requests a second below are the measured ones.
void Match() {
    MixFigures f = MeasureMatchMix(32, 5000, std::chrono::seconds(10));
    std::printf("A finished match's requests, %d kept-alive TLS clients at 5,000 a second:\n", f.clients);
    std::printf("  %.0f requests a second, p50 %.2f ms, p99 %.2f ms, %lld failures, %lld MiB resident\n",
                f.requestsPerSecond, f.p50Ms, f.p99Ms, static_cast<long long>(f.failures),
                static_cast<long long>(f.residentKib / 1024));
}

// The number of tables comes back with the figures, but the 30 packets in the heading are fixed
// text that has to follow the argument.
void Relay() {
    RelayFigures f = MeasureRelay(250, 30, std::chrono::seconds(10));
    std::printf("Relay, %d four-player tables at 30 packets a second each way:\n", f.tables);
    std::printf("  %.0f packets a second delivered, p50 %.2f ms, p99 %.2f ms, %lld lost, %lld MiB resident\n",
                f.packetsPerSecond, f.p50Ms, f.p99Ms, static_cast<long long>(f.lost),
                static_cast<long long>(f.residentKib / 1024));
}

// A four-player free table on the service's own program, each player the real game in a process of its
// own: first at rest with nothing on the grate, then with a full grate and every pointer sweeping it.
void Table() {
    using qz::play::ChildProcess;
    qz::server::testing::TempFolder folder;
    ChildProcess server;
    const uint16_t port = qz::play::StartServiceProgram(server, folder.Path() / "service");
    if (port == 0) {
        std::printf("Table traffic: the service did not start\n");
        return;
    }
    std::vector<std::unique_ptr<ChildProcess>> players;
    // Adds the output of the player started last, when there is one. It returns nothing, so that
    // "return fail(...)" can report and leave Table in one statement.
    const auto fail = [&](const char* what) {
        std::printf("Table traffic: %s\n%s", what, players.empty() ? "" : players.back()->Seen().c_str());
    };
    for (const char* name : {"host", "guest1", "guest2", "guest3"}) {
        auto& p = players.emplace_back(std::make_unique<ChildProcess>());
        qz::play::OnlinePeerOptions options{port, folder.Path() / name, name};
        // The options are captured by value, so the player's process works on its own copy and not
        // on a variable of this loop.
        p->Fork([options] { return qz::play::OnlinePeer(options).Serve(); });
        if (p->Expect("^started$", 60).empty()) return fail("a player did not start");
    }
    players[0]->Send("play free_host");
    const std::string room = players[0]->Expect("^room \\d{5}$", 60);
    if (room.empty()) return fail("no table");
    for (size_t i = 1; i < players.size(); ++i) {
        // The answer reads like "room 12345"; dropping its first five characters leaves "12345".
        players[i]->Send("play free_client " + room.substr(5));
        if (players[i]->Expect("^ready guest$", 60).empty()) return fail("a guest did not join");
    }
    std::printf("A four-player online table, per guest, with the relay's, ENet's, UDP's and IP's headers:\n");
    // Rest has to be measured first, as the pieces laid for the second round stay on the grate.
    for (const bool moving : {false, true}) {
        if (moving)
            for (int i = 0; i < 29; ++i) {
                players[0]->Send("lay");
                // Waits for the answer before asking for the next piece; either answer lets the
                // loop go on.
                players[0]->Expect("^(laid|not laid)$", 10);
            }
        // Every player gets the command before any answer is awaited, so that their measurements
        // overlap and show the same traffic.
        for (auto& p : players) p->Send(std::string("measure 10 ") + (moving ? "1" : "0"));
        double down = 0, up = 0, downSegments = 0, upSegments = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            const std::string line = players[i]->Expect("^measured ", 40);
            std::smatch figure;
            if (!std::regex_search(line, figure,
                                   std::regex("measured (up|down) (\\d+) B/s ([0-9.]+) segments")))
                return fail("no figure");
            // The player's place decides the column, not the word in its line. The host's figure
            // is taken whole as the upward one, the three guests' are averaged: 3000, 3300 and
            // 3600 B/s add 1000, 1100 and 1200 and print as 3.30 kB/s.
            if (i == 0) {
                up = std::stod(figure[2]);
                upSegments = std::stod(figure[3]);
            } else {
                down += std::stod(figure[2]) / 3;
                downSegments += std::stod(figure[3]) / 3;
            }
        }
        std::printf("  %s: %.2f kB/s down (%.0f packets/s), %.2f kB/s up (%.0f packets/s)\n",
                    moving ? "29 pieces on the grate, four pointers moving" : "at rest, nothing on the grate",
                    down / 1000, downSegments, up / 1000, upSegments);
    }
    for (auto& p : players) p->Send("quit");
}

// Runs a section of the frame figures in a program of its own and passes on its rows; the call stacks of
// allocations it found are kept for after the table.
void Section(const std::string& name, std::vector<std::string>& after) {
    ChildProcess section;
    section.Exec({std::filesystem::read_symlink("/proc/self/exe").string(), name});
    for (;;) {
        // The limit holds for the wait until the next matching line, not for the whole section.
        // Other output, such as the "failed:" line of RunSection, is passed over here but can
        // still appear in what Seen returns.
        const std::string line = section.Expect("^(\\||allocation |section done)", 240);
        if (line.empty()) {
            // A section that stops early still leaves a row, so the gap shows in the table, and
            // the sections after it run all the same.
            std::printf("| %s | – | did not finish; its last lines follow the table | NOT met |\n",
                        name.c_str());
            const std::string seen = section.Seen();
            // Keeps the last 3000 bytes: 5000 are cut from 2000 on. Shorter output is taken whole,
            // since the unsigned subtraction would wrap round.
            after.push_back(name + " ended early:\n" +
                            seen.substr(seen.size() > 3000 ? seen.size() - 3000 : 0));
            return;
        }
        if (line == "section done") return;
        if (line[0] == '|') {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        } else {
            // The pattern lets three kinds of line through and two are dealt with above, so this
            // is an allocation's call stack. Printed at once it would break the table apart.
            after.push_back(line);
        }
    }
}

// Every figure of docs/performance.md, as the rows of its table.
void Frames() {
    std::printf("Machine: %s\n\n", qz::bench::Machine().c_str());
    std::printf("| Figure | Target | Measured: median (spread, runs) | |\n|---|---|---|---|\n");
    std::fflush(stdout);
    // Needs no program of its own, as what it measures are the game's processes it launches
    // itself.
    qz::bench::RunLaunchSection(5);
    std::vector<std::string> after;
    // The names are modes of main, which must know each of them.
    for (const char* name : {"frames-play", "frames-table", "frames-headset"}) Section(name, after);
    // With the load in the machine's line at the top, this shows whether the machine grew busier
    // during the run.
    std::printf("\nLoad at the end: %s\n", qz::bench::Load().c_str());
    for (const std::string& line : after) std::printf("%s\n", line.c_str());
}

// A section of Frames in this program: its rows, then the line that says it is done.
int RunSection(const std::function<int()>& body) {
    try {
        const int status = body();
        // Reached only when the body returns, so a section that throws lacks this line and Section
        // reports it as unfinished. Section goes by the line and does not look at the status.
        std::printf("section done\n");
        std::fflush(stdout);
        return status;
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
}

}  // namespace

// The first argument picks the mode, "all" when there is none. The modes this program launches
// itself with are handled before the check of the public names. An unknown name ends with 2, a
// section that throws with 1.
int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "all";
    if (what == "--help" || what == "-h") {
        std::printf(
            "Usage: korvamel-bench [service|match|relay|table|frames|all]\n"
            "  service, match, relay: the service under load; table: an online table's traffic;\n"
            "  frames: the game's frame rates, launch, scene changes, longest frames, memory and the\n"
            "  headset table's frame without drawing, as the table of docs/performance.md (under 3 min).\n"
            "korvamel-bench scene-cycles N: the title's heap after each of N changes to the free table and\n"
            "  back, without drawing; it ends without tidying up, for a heap profiler.\n"
            "Pin it to a few cores (taskset -c) and run it on a quiet machine.\n");
        return 0;
    }
    using namespace qz::bench;
    if (what == "frames-play") return RunSection(RunPlaySection);
    if (what == "frames-table") return RunSection([] { return RunOnlineSection(false); });
    if (what == "frames-headset") return RunSection([] { return RunOnlineSection(true); });
    // Without a count the name falls through to the check below and is turned down as unknown.
    if (what == "scene-cycles" && argc >= 3) {
        // Ends without tidying up, so that a heap profiler sees what the changes left alive.
        (void)TitleHeapAfterChanges(std::stoi(argv[2]), true);
        // _Exit runs no destructors and is not bound to write out stdio's buffers, so the lines
        // printed so far are flushed by hand.
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (what == "guest" && argc == 6)
        return RunGuest(static_cast<uint16_t>(std::stoi(argv[2])), argv[3], argv[4],
                        std::string(argv[5]) == "1");
    if (what == "--version") {
        std::printf("%s\n", std::string(qz::engine::ProgramVersion()).c_str());
        return 0;
    }
    // Checked before anything is measured, so a mistyped name fails at once.
    if (what != "all" && what != "service" && what != "match" && what != "relay" && what != "table" &&
        what != "frames") {
        std::fprintf(stderr,
                     "korvamel-bench: unknown figure '%s'; use service, match, relay, table, frames or all\n",
                     what.c_str());
        return 2;
    }
    if (what == "all" || what == "service") Around();
    if (what == "all" || what == "match") Match();
    if (what == "all" || what == "relay") Relay();
    if (what == "all" || what == "table") Table();
    if (what == "all" || what == "frames") Frames();
    return 0;
}
