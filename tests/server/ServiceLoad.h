// Figures of the service under load, for the benchmark program: the cost of a board read around a
// player as the board grows, and the answer times of a finished match's requests from many clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace qz::server::testing {

struct AroundFigures {
    int64_t players = 0;
    double microsecondsPerCall = 0;
    double loadSeconds = 0;  // reading the board into memory at start
    int64_t residentKib = 0;
};

// Fills a fresh database for each board size with that many ranked players, opens them all, and times
// reads around randomly chosen players: rounds of each size in turn after a first round, the median
// round giving each figure. The memory is what the process held once that board was loaded.
std::vector<AroundFigures> MeasureAround(const std::vector<int64_t>& sizes, int calls);

struct MixFigures {
    int clients = 0;
    double requestsPerSecond = 0;
    double p50Ms = 0, p99Ms = 0;
    int64_t failures = 0;
    int64_t residentKib = 0;
};

// `clients` keep-alive TLS clients, together asking `rate` requests a second of the mix of a finished
// match: one score, one meat point addition, one world count and four board reads.
MixFigures MeasureMatchMix(int clients, double rate, std::chrono::seconds duration);

struct RelayFigures {
    int tables = 0;
    double packetsPerSecond = 0;  // delivered
    double p50Ms = 0, p99Ms = 0;  // from a sender's send to the receiver's read, through the service
    int64_t lost = 0;
    int64_t residentKib = 0;
};

// `tables` tables of four players: each guest sends `rate` packets a second to its host, and the host
// as many to each guest, all through the service's relay.
RelayFigures MeasureRelay(int tables, double rate, std::chrono::seconds duration);

int64_t ResidentKib();

}  // namespace qz::server::testing
