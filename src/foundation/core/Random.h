// A private stream of random numbers with its own seed, so that a seeded sequence neither disturbs nor is
// disturbed by the other users of the shared generator.
#pragma once

#include <optional>

#include "engine/core/Random.h"

namespace qz {

class Random {
public:
    // -1 seeds from the clock.
    void Initialize(int seed);
    // The local time in 100 ns ticks since the year 1, cut to 32 bits.
    static int GetSeedFromTick();
    void SetSeed(int seed);

    // [min, max); throws std::logic_error before a seed was set.
    int Range(int min, int max);
    // [min, max].
    float Range(float min, float max);

private:
    engine::Random& State();

    std::optional<engine::Random> state;
};

}  // namespace qz
