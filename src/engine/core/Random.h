// Seedable pseudo-random numbers. An integer range excludes its maximum, a float range includes it.
// The same seed gives the same sequence on every machine and build.
#pragma once

#include <cstdint>

namespace qz::engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x853C49E6748FEA9Bull) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t NextUInt();
    // In [min, max); min when the range is empty.
    int Range(int min, int max);
    // In [min, max].
    float Range(float min, float max);
    // In [0, 1].
    float Value();

    // The process-wide generator that game code draws from when it needs no seed of its own.
    static Random& Shared();

private:
    uint64_t state = 0;
};

}  // namespace qz::engine
