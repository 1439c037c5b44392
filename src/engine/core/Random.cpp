/*
 * Steps a 64-bit state and mixes it into 32 bits; the ranged draws scale such a number, so the
 * order of calls decides the values.
 */
#include "engine/core/Random.h"

namespace qz::engine {

void Random::Seed(uint64_t seed) {
    state = seed;
    NextUInt();
}

uint32_t Random::NextUInt() {
    // SplitMix64 steps, folded to 32 bits: small, fast and with no bad seeds.
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as the difference can exceed an int. A draw of 0x80000000 over a span of 10
    // gives offset 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

float Random::Value() {
    // A float holds 24 bits exactly; dividing by 2^24 - 1 lets 1 be reached.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace qz::engine
