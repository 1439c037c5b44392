/*
 * Keeps an item count map and a slot list, both optional, and stores each as a length followed by
 * 32-bit integers. A length of -1 stands for an absent container, so absent and empty stay
 * distinct across a save and load.
 */
#include "shell/save/ProgressSaveData.h"

#include <limits>

namespace qz::save {

void ProgressSaveData::Format() {
    EnsureInitialized();
}

void ProgressSaveData::EnsureInitialized() {
    if (!inventory) inventory.emplace();
    if (!collection_slots) collection_slots.emplace(SlotsOnStart, -1);
}

int32_t ProgressSaveData::AddInventory(int32_t id) {
    if (!inventory) inventory.emplace();
    // A new id starts at 0 here, so its first add returns 1.
    int32_t& count = (*inventory)[id];
    count = count == std::numeric_limits<int32_t>::max() ? 0 : count + 1;
    return count;
}

void ProgressSaveData::WriteTo(RecordWriter& out) const {
    BinaryWriter& items = out.Slot(1);
    items.WriteInt32(inventory ? static_cast<int32_t>(inventory->size()) : -1);
    if (inventory)
        for (auto [id, count] : *inventory) {
            items.WriteInt32(id);
            items.WriteInt32(count);
        }
    BinaryWriter& slots = out.Slot(2);
    slots.WriteInt32(collection_slots ? static_cast<int32_t>(collection_slots->size()) : -1);
    if (collection_slots)
        for (int32_t item : *collection_slots) slots.WriteInt32(item);
}

void ProgressSaveData::ReadFrom(const RecordReader& in) {
    auto count = [](BinaryReader& r) {
        int32_t n = r.ReadInt32();
        // Checked before the list is filled: with 20 bytes left, at most 20 / 4 = 5 integers can
        // follow, so a length of 6 throws. -1 counts as 0 and passes.
        if (n < -1 || static_cast<size_t>(n < 0 ? 0 : n) > r.Remaining() / 4)
            throw SaveFormatError("list length out of range");
        return n;
    };
    if (auto r = in.Slot(1)) {
        int32_t n = count(*r);
        if (n < 0) {
            inventory.reset();
        } else {
            inventory.emplace();
            for (int32_t i = 0; i < n; ++i) {
                // Read in its own statement, because C++ leaves the order of two reads within one
                // argument list open.
                int32_t id = r->ReadInt32();
                if (!inventory->emplace(id, r->ReadInt32()).second) throw SaveFormatError("repeated item id");
            }
        }
    }
    if (auto r = in.Slot(2)) {
        int32_t n = count(*r);
        if (n < 0) {
            collection_slots.reset();
        } else {
            collection_slots.emplace();
            for (int32_t i = 0; i < n; ++i) collection_slots->push_back(r->ReadInt32());
        }
    }
}

}  // namespace qz::save
