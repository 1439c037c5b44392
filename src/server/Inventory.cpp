/*
 * Converts an inventory between JSON text and its two integer lists, and makes the starting one.
 * Parsing checks the shape and that each number fits 32 bits. It does not check list lengths or
 * whether an id or count makes sense, which is left to the caller.
 */
#include "server/Inventory.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace qz::server {
namespace {

// Appends to `out` as it goes, so after a false return the list may be partly filled and must be
// thrown away. A number written as 1.0 is a float and is refused.
bool ReadInts(const nlohmann::json& list, std::vector<int32_t>& out) {
    if (!list.is_array()) return false;
    for (const nlohmann::json& item : list) {
        if (!item.is_number_integer()) return false;
        int64_t value = item.get<int64_t>();
        // Checked as unsigned first, because 18446744073709551615 read as int64_t would turn into
        // -1, which is Empty.
        if (item.is_number_unsigned() &&
            item.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        out.push_back(int32_t(value));
    }
    return true;
}

}  // namespace

Inventory Inventory::Fresh(int slotCount) {
    Inventory inventory;
    // Fresh(5) gives the slots -1, -2, -2, -2, -2. The counts stay empty, which Count reads as
    // zero for every id.
    inventory.slots.assign(size_t(slotCount), Locked);
    if (slotCount > 0) inventory.slots[0] = Empty;
    return inventory;
}

std::optional<Inventory> ParseInventory(std::string_view json, std::string& error) {
    nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded()) {
        error = "the inventory is not JSON";
        return std::nullopt;
    }
    if (!value.is_object()) {
        error = "the inventory is not a JSON object";
        return std::nullopt;
    }
    Inventory inventory;
    auto counts = value.find("inventory");
    auto slots = value.find("collection_slots");
    if (counts == value.end() || slots == value.end()) {
        error = "the inventory needs \"inventory\" and \"collection_slots\"";
        return std::nullopt;
    }
    if (!ReadInts(*counts, inventory.counts) || !ReadInts(*slots, inventory.slots)) {
        error = "\"inventory\" and \"collection_slots\" must be arrays of 32-bit integers";
        return std::nullopt;
    }
    return inventory;
}

std::string InventoryJson(const Inventory& inventory) {
    // The ordered type writes the keys in the order set here, where plain json would sort them.
    nlohmann::ordered_json out;
    out["inventory"] = inventory.counts;
    out["collection_slots"] = inventory.slots;
    return out.dump();
}

}  // namespace qz::server
