// Counts every heap allocation of the program through operator new, which this file's program replaces,
// and on request keeps the call stacks of the first few thousand: where a frame allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz::play {

// Every operator new of the program, counted from its start.
uint64_t Allocations();
// While on, the first few thousand allocations' call stacks are kept, to say where a frame allocates;
// the kept ones are forgotten by ClearAllocationSites.
void RecordAllocationSites(bool on);
void ClearAllocationSites();
// The kept call stacks, most frequent first, as lines of `binary(+offset)` frames.
std::vector<std::string> AllocationSites(size_t most);

}  // namespace qz::play
