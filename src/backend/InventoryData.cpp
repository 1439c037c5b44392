/*
 * Turns the two optional item lists into JSON text and back; text that is not a JSON object gives
 * no result, while a bad list is dropped alone.
 */
#include "backend/InventoryData.h"

#include <nlohmann/json.hpp>

namespace qz {
namespace {

// An absent list is written as [], so after a round trip it reads back as present and empty.
nlohmann::json ListOrNull(const std::optional<std::vector<int32_t>>& list) {
    return list ? nlohmann::json(*list) : nlohmann::json::array();
}

std::optional<std::vector<int32_t>> ReadList(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return std::nullopt;
    std::vector<int32_t> out;
    for (const nlohmann::json& item : *found) {
        // One unfit element rejects its whole list: [1, 2.5] gives none, not [1].
        if (!item.is_number_integer()) return std::nullopt;
        int64_t value = item.get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        out.push_back(static_cast<int32_t>(value));
    }
    return out;
}

}  // namespace

std::string InventoryData::ToJson() const {
    nlohmann::ordered_json out;
    out["inventory"] = ListOrNull(inventory);
    out["collection_slots"] = ListOrNull(collection_slots);
    return out.dump();
}

std::optional<InventoryData> InventoryData::FromJson(const std::string& text) {
    // The false turns off exceptions, so malformed text comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return InventoryData{ReadList(parsed, "inventory"), ReadList(parsed, "collection_slots")};
}

}  // namespace qz
