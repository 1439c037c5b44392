// A player's collectibles as the game sends them: the count owned of each item id, and the item shown in
// each display slot (-2 locked, -1 empty).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::server {

struct Inventory {
    std::vector<int32_t> counts;
    std::vector<int32_t> slots;

    static constexpr int32_t Locked = -2;
    static constexpr int32_t Empty = -1;

    // A new player: nothing owned, the first slot open and the other four locked.
    static Inventory Fresh(int slotCount);

    int32_t Count(int32_t id) const { return id >= 0 && size_t(id) < counts.size() ? counts[size_t(id)] : 0; }
};

// Reads {"inventory": [...], "collection_slots": [...]}; on failure says why in `error`.
std::optional<Inventory> ParseInventory(std::string_view json, std::string& error);
std::string InventoryJson(const Inventory& inventory);

}  // namespace qz::server
