// The player's server-held data as this run last heard it: meat points, unlocked modes, the item
// inventory and the collection's display slots. Filled by every check-in, updated by purchases, never
// saved.
#pragma once

#include <cstdint>
#include <optional>

#include "backend/InventoryData.h"
#include "backend/PlayfabManagerEx.h"

namespace qz {

class NetDataCache {
public:
    int32_t meatPoint = 0;
    UnlockFlags unlockFlags = UnlockFlags::None;
    std::optional<InventoryData> inventoryData;
    // The cache may differ from the server: set by a resync, cleared by every good check-in.
    bool NeedsResync = false;

    // Items of which at least one is owned.
    int32_t GetInventoryHasCount() const;
    int32_t GetInventory(int32_t id) const;
    // Adds one item and returns the new count.
    int32_t AddInventory(int32_t id);
};

}  // namespace qz
