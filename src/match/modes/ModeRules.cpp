#include "match/modes/ModeRules.h"

#include <climits>
#include <cmath>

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

std::string TimeToString(float seconds) {
    // Whole milliseconds first, halves away from zero, so that 59.9996 reads 1:00.000.
    const double rounded = std::round(static_cast<double>(seconds) * 1000.0);
    const int64_t millis = static_cast<int64_t>(rounded);
    const double total = static_cast<double>(millis) / 1000.0;
    const int64_t h = millis / 3'600'000;
    const int64_t m = millis / 60'000;
    const double s = total - static_cast<double>(m) * 60.0;
    if (h <= 0 && m <= 0) return FormatNumber(total, "F3");
    if (h <= 0) return std::to_string(m) + ":" + FormatNumber(s, "00.000");
    return std::to_string(h) + ":" + FormatInteger(m - h * 60, "00") + ":" + FormatNumber(s, "00.000");
}

void SetAchievement(const std::string& key, bool withStore) {
    platform::PlatformServices::Achievements().SetAchievement(key, withStore);
}

void StoreStats() {
    platform::PlatformServices::Achievements().StoreStats();
}

std::vector<int> RandomKeys(size_t count) {
    std::vector<int> keys(count);
    for (int& key : keys) key = engine::Random::Shared().Range(0, INT_MAX);
    return keys;
}

}  // namespace qz::ModeRules
