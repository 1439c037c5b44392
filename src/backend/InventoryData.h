// The player's items as the server keeps them: how many of each item id, and which item stands in each
// display slot of the collection (-1 empty, -2 locked). Travels as the JSON text
// {"inventory": [...], "collection_slots": [...]}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qz {

struct InventoryData {
    std::optional<std::vector<int32_t>> inventory;
    std::optional<std::vector<int32_t>> collection_slots;

    std::string ToJson() const;
    // Absent lists are written as empty ones. None when the text is not a JSON object. Lists that are absent,
    // null or not lists of 32-bit integers stay absent.
    static std::optional<InventoryData> FromJson(const std::string& text);
};

}  // namespace qz
