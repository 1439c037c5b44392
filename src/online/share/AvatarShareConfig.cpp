/*
 * Draws random transfer ids and points the share cache at a peer's own data folder.
 */
#include "online/share/AvatarShareConfig.h"

#include <random>

#include "online/avatars/AvatarShareCache.h"

namespace qz::network::avatarshare {

std::string AvatarShareConfig::NewTransferId() {
    static std::random_device device;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 4; ++word) {
        // One draw yields eight digits, lowest four bits first: 0x1F gives "f1000000".
        uint32_t bits = device();
        for (int i = 0; i < 8; ++i, bits >>= 4) id += Digits[bits & 0xF];
    }
    return id;
}

void ShareCacheFolder::Use() const {
    // Without a folder of its own, the cache stays where it was.
    if (folder) AvatarShareCache::SetDataFolder(*folder);
}

}  // namespace qz::network::avatarshare
