// korvamel-bench: the figures of the game and its service on this machine. Each figure is measured,
// never checked against a limit; docs/performance.md records them with the machine they came from.
//   korvamel-bench [service|match|relay|all]
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Version.h"
#include "tests/server/ServiceLoad.h"

namespace {

using namespace qz::server::testing;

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

void Match() {
    MixFigures f = MeasureMatchMix(32, 5000, std::chrono::seconds(10));
    std::printf("A finished match's requests, %d kept-alive TLS clients at 5,000 a second:\n", f.clients);
    std::printf("  %.0f requests a second, p50 %.2f ms, p99 %.2f ms, %lld failures, %lld MiB resident\n",
                f.requestsPerSecond, f.p50Ms, f.p99Ms, static_cast<long long>(f.failures),
                static_cast<long long>(f.residentKib / 1024));
}

void Relay() {
    RelayFigures f = MeasureRelay(250, 30, std::chrono::seconds(10));
    std::printf("Relay, %d four-player tables at 30 packets a second each way:\n", f.tables);
    std::printf("  %.0f packets a second delivered, p50 %.2f ms, p99 %.2f ms, %lld lost, %lld MiB resident\n",
                f.packetsPerSecond, f.p50Ms, f.p99Ms, static_cast<long long>(f.lost),
                static_cast<long long>(f.residentKib / 1024));
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "all";
    if (what == "--help" || what == "-h") {
        std::printf("Usage: korvamel-bench [service|match|relay|all]\n");
        return 0;
    }
    if (what == "--version") {
        std::printf("%s\n", std::string(qz::engine::ProgramVersion()).c_str());
        return 0;
    }
    if (what != "all" && what != "service" && what != "match" && what != "relay") {
        std::fprintf(stderr, "korvamel-bench: unknown figure '%s'; use service, match, relay or all\n",
                     what.c_str());
        return 2;
    }
    if (what == "all" || what == "service") Around();
    if (what == "all" || what == "match") Match();
    if (what == "all" || what == "relay") Relay();
    return 0;
}
