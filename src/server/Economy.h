// The prices the service charges, read from the same table of tuning values that the game reads, and
// the shape of a player's inventory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qz::server {

struct Economy {
    int32_t drawPrice = 0;                // one lottery draw
    int32_t modeUnlockPrice = 0;          // each mode bit newly unlocked
    std::array<int32_t, 4> slotPrices{};  // display slots 1 to 4; slot 0 is free
    int itemCount = 24;                   // collectibles, ids 0 to itemCount - 1
    int slotCount = 5;                    // display slots
    int32_t knownModeFlags = 15;          // TimeAttack 1, Combo 2, GrillMaster 4, BestFriend 8

    // The price of opening display slot `slot`: nothing for the first.
    int32_t SlotPrice(int slot) const {
        return slot >= 1 && size_t(slot) <= slotPrices.size() ? slotPrices[size_t(slot - 1)] : 0;
    }

    // Reads the prices from the JSON table of tuning values (an object of id -> number). Throws
    // std::runtime_error naming the file and what is wrong with it.
    static Economy Load(const std::filesystem::path& commonData);
};

// The table's file under an assets folder.
std::filesystem::path CommonDataFile(const std::filesystem::path& assets);

}  // namespace qz::server
