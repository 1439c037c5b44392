// The two texts that key the save file's encryption. They are settings (the game's --save-key and
// --save-iv options, or the same keys in its configuration file); the defaults below are what every
// released build has used, so changing them makes existing save files unreadable.
#pragma once

#include <string>
#include <string_view>

namespace qz::save {

struct SaveEncryption {
    // 32 characters: the UTF-8 bytes make an AES-256 key.
    static constexpr std::string_view DefaultKey = "Qm7TzR4vLx9bNc2WkP8sHd3YgF6jAe5U";
    // 16 characters: one AES block.
    static constexpr std::string_view DefaultIv = "Vr3Kx8LmQ2tZb7Np";

    std::string key{DefaultKey};
    std::string iv{DefaultIv};
};

}  // namespace qz::save
