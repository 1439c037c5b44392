/*
 * Reads and grows an inventory list in which the item id is the index and the value the count
 * owned; a missing list reads as zeros.
 */
#include "shell/app/NetDataCache.h"

#include <algorithm>

namespace qz {

int32_t NetDataCache::GetInventoryHasCount() const {
    if (!inventoryData || !inventoryData->inventory) return 0;
    const auto& list = *inventoryData->inventory;
    // Counts kinds, not pieces: {2, 0, 3} gives 2.
    return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](int32_t n) { return n > 0; }));
}

int32_t NetDataCache::GetInventory(int32_t id) const {
    if (!inventoryData || !inventoryData->inventory || id < 0) return 0;
    const auto& list = *inventoryData->inventory;
    return static_cast<size_t>(id) < list.size() ? list[static_cast<size_t>(id)] : 0;
}

int32_t NetDataCache::AddInventory(int32_t id) {
    if (id < 0) return 0;
    if (!inventoryData) inventoryData.emplace();
    if (!inventoryData->inventory) inventoryData->inventory.emplace();
    auto& list = *inventoryData->inventory;
    // Adding id 5 to an empty list makes six entries, and the call returns 1.
    if (list.size() <= static_cast<size_t>(id)) list.resize(static_cast<size_t>(id) + 1, 0);
    return ++list[static_cast<size_t>(id)];
}

}  // namespace qz
