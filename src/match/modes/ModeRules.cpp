/*
 * Gives the modes their shared label wording, number format and achievement calls, and draws the
 * random keys that Shuffled sorts by.
 */
#include "match/modes/ModeRules.h"

#include <climits>

#include "engine/core/NumberFormat.h"
#include "engine/core/Random.h"
#include "foundation/platform/PlatformServices.h"

namespace qz::ModeRules {

using namespace engine;

std::string AddText(int add) {
    return add >= 1 ? "+ " + std::to_string(add) : std::to_string(add);
}

ScoreType AddType(Meat::Grade grade) {
    if (grade == Meat::Grade::Grade_Burn) return ScoreType::Negative;
    if (grade == Meat::Grade::Grade_Perfect) return ScoreType::Perfect;
    return ScoreType::Common;
}

std::string Thousands(int64_t value) {
    return FormatInteger(value, "#,0");
}

// A caller that sets several achievements passes false and calls StoreStats once at the end.
void SetAchievement(const std::string& key, bool withStore) {
    platform::PlatformServices::Achievements().SetAchievement(key, withStore);
}

void StoreStats() {
    platform::PlatformServices::Achievements().StoreStats();
}

std::vector<int> RandomKeys(size_t count) {
    std::vector<int> keys(count);
    // Keys may repeat; Shuffled settles a tie by the entry's index.
    for (int& key : keys) key = engine::Random::Shared().Range(0, INT_MAX);
    return keys;
}

}  // namespace qz::ModeRules
