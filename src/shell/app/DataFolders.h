// Where the game keeps its files: saves and its own service's database in the data folder, the crash log
// in the state folder, and settings in the config folder, each under the desktop's usual place
// ($XDG_DATA_HOME, $XDG_STATE_HOME, $XDG_CONFIG_HOME, or their defaults under the home folder) in a
// "korvamel" folder of its own; or all three in one folder that the player names.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qz {

struct DataFolders {
    std::filesystem::path data;
    std::filesystem::path state;
    std::filesystem::path config;

    // `overrideFolder` holds everything when given. `environment` reads a variable (getenv by default).
    // Throws std::runtime_error when no home folder is known and no override is given.
    static DataFolders Resolve(const std::filesystem::path& overrideFolder,
                               std::function<std::optional<std::string>(const char*)> environment = {});
    // Makes the folders, readable by their owner only when new; throws std::runtime_error naming the
    // folder that could not be made.
    void Create() const;
};

}  // namespace qz
