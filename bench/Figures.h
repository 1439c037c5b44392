// What the frame figures of korvamel-bench share: spreads of repeated measurements, the rows they are
// printed as (a Markdown table that docs/performance.md takes as it stands), the machine they came from,
// and the count of the heap allocations the program makes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/play/HeapCount.h"

namespace qz::bench {

using play::Allocations;
using play::AllocationSites;
using play::ClearAllocationSites;
using play::RecordAllocationSites;

struct Spread {
    double median = 0, low = 0, high = 0;
    int runs = 0;
};
Spread SpreadOf(std::vector<double> values);

// "12.3 (11.8–13.0, 5 runs)".
std::string Describe(const Spread& spread, int decimals = 1);
// One row of the figures' table: what, the target, the measured value, whether the target is met.
void Row(const std::string& what, const std::string& target, const std::string& measured, bool met);
// A row with no target, for context.
void Note(const std::string& what, const std::string& measured);

// The load of the machine right now: "load 2.64 2.17 4.02".
std::string Load();
// The processor, the cores this process may run on, the load.
std::string Machine();

// The sections that run in programs of their own, so that each starts clean and its peak memory is its
// own. Each prints rows; the parent passes them on.
int RunPlaySection();
int RunOnlineSection(bool headset);
// One guest of an online section: the game as a scripted player serving commands.
int RunGuest(uint16_t port, const std::string& name, const std::string& dataDir, bool headset);
// The program itself, launched several times: first frame, start-up, the change to the title.
void RunLaunchSection(int launches);

// The title's heap in KiB after each of `cycles` changes to the free table and back, without drawing.
std::vector<double> TitleHeapAfterChanges(int cycles, bool print);

// "resident 120 MiB (peak 130), heap 90 MiB" of this process now.
std::string MemoryNow();

// Peak resident memory of this process so far, in MiB.
double PeakResidentMiB();

}  // namespace qz::bench
