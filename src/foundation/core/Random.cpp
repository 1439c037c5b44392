/*
 * Wraps an engine generator that does not exist until SetSeed creates it; both draws go through
 * State, which throws until then.
 */
#include "foundation/core/Random.h"

#include <stdexcept>

#include "foundation/core/TimeUtil.h"

namespace qz {

void Random::Initialize(int seed) {
    // -1 is a literal seed only through SetSeed.
    SetSeed(seed == -1 ? GetSeedFromTick() : seed);
}

int Random::GetSeedFromTick() {
    return static_cast<int>(static_cast<uint32_t>(TimeUtil::LocalTicks()));
}

void Random::SetSeed(int seed) {
    // The step through uint32_t prevents sign extension, so -1 becomes 4294967295. Seeding again
    // replaces the generator and restarts its sequence.
    state.emplace(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
}

engine::Random& Random::State() {
    if (!state) throw std::logic_error("a random stream was drawn from before it had a seed");
    return *state;
}

int Random::Range(int min, int max) {
    return State().Range(min, max);
}

float Random::Range(float min, float max) {
    return State().Range(min, max);
}

}  // namespace qz
