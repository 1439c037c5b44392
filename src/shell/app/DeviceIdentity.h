// This installation's own identifier: random, made once per data folder and kept in a file that only
// its owner may read. It is the player's credential with the backend, so it is never logged.
#pragma once

#include <filesystem>
#include <string>

namespace qz {

class DeviceIdentity {
public:
    static constexpr const char* FileName = "device-id";

    // Reads the folder's id, or makes and stores a new one. Throws std::runtime_error naming the file
    // when it can be neither read nor written.
    static std::string LoadOrCreate(const std::filesystem::path& folder);
};

}  // namespace qz
