/*
 * Loads the prices from the JSON table and refuses the whole table if one that is needed is
 * missing or out of range, so an Economy returned by Load has no price left at its default.
 */
#include "server/Economy.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace qz::server {

std::filesystem::path CommonDataFile(const std::filesystem::path& assets) {
    return assets / "data" / "CommonData.json";
}

Economy Economy::Load(const std::filesystem::path& commonData) {
    std::ifstream in(commonData);
    if (!in) throw std::runtime_error(fmt::format("cannot read the price table {}", commonData.string()));
    // Parsing without exceptions yields a discarded value for bad JSON, which the object check
    // below also catches.
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    if (!table.is_object()) {
        throw std::runtime_error(fmt::format("{} is not a JSON object of id -> value", commonData.string()));
    }
    auto price = [&](int id) {
        auto found = table.find(std::to_string(id));
        if (found == table.end() || !found->is_number()) {
            throw std::runtime_error(fmt::format("{} has no number for id {}", commonData.string(), id));
        }
        double value = std::trunc(found->get<double>());
        // Fractions were cut off before, so 99.9 is 99. The negated test refuses NaN as well.
        if (!(value >= 0 && value <= std::numeric_limits<int32_t>::max())) {
            throw std::runtime_error(fmt::format("{}: id {} is not a price", commonData.string(), id));
        }
        return int32_t(value);
    };
    Economy economy;
    economy.drawPrice = price(210);
    economy.modeUnlockPrice = price(220);
    // Slot 1 reads id 230 into index 0, and slot 4 reads id 233 into index 3.
    for (int slot = 1; slot <= 4; ++slot) economy.slotPrices[slot - 1] = price(229 + slot);
    return economy;
}

}  // namespace qz::server
