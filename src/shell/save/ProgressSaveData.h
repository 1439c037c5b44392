// Collection progress kept on the device: how many of each item the player holds and what fills each
// collection slot. The save file's root does not hold it, so it is never written today.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "foundation/save/BinaryFormat.h"
#include "foundation/save/ISaveData.h"

namespace qz::save {

class ProgressSaveData : public ISaveData {
public:
    static constexpr int SlotCount = 3;  // slot 0 is empty
    static constexpr int SlotsOnStart = 5;

    std::optional<std::map<int32_t, int32_t>> inventory;   // count by item id
    std::optional<std::vector<int32_t>> collection_slots;  // item id by slot, -1 for empty

    void Format() override;
    void EnsureInitialized() override;
    // One more of the item; the new count (a count past the 32-bit range becomes 0).
    int32_t AddInventory(int32_t id);

    void WriteTo(RecordWriter& out) const;
    void ReadFrom(const RecordReader& in);
};

}  // namespace qz::save
