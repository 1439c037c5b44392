/*
 * Works out the three folders without touching the disk, then makes them in a separate step.
 * Resolve prefers the override, then each XDG variable, then a default under HOME; Create can be
 * called once the choice is made.
 */
#include "shell/app/DataFolders.h"

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

namespace qz {

DataFolders DataFolders::Resolve(const std::filesystem::path& overrideFolder,
                                 std::function<std::optional<std::string>(const char*)> environment) {
    if (!overrideFolder.empty()) {
        // Made absolute so that a later change of working directory does not move the files.
        std::filesystem::path all = std::filesystem::absolute(overrideFolder);
        return {all, all, all};
    }
    if (!environment)
        environment = [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
    auto base = [&](const char* variable, const char* fallback) {
        // The desktop's rules: only an absolute path counts.
        if (std::optional<std::string> value = environment(variable);
            value && !value->empty() && (*value)[0] == '/')
            return std::filesystem::path(*value);
        // HOME is read only when the variable gives no absolute path. With HOME=/home/player and
        // XDG_DATA_HOME unset or "data", the data folder becomes
        // /home/player/.local/share/korvamel.
        std::optional<std::string> home = environment("HOME");
        if (!home || home->empty())
            throw std::runtime_error(
                fmt::format("neither ${} nor $HOME is set; name a folder with --data-dir", variable));
        return std::filesystem::path(*home) / fallback;
    };
    return {base("XDG_DATA_HOME", ".local/share") / "korvamel",
            base("XDG_STATE_HOME", ".local/state") / "korvamel",
            base("XDG_CONFIG_HOME", ".config") / "korvamel"};
}

void DataFolders::Create() const {
    for (const std::filesystem::path& folder : {data, state, config}) {
        std::error_code ec;
        bool made = std::filesystem::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error(
                fmt::format("cannot make the folder {}: {}", folder.string(), ec.message()));
        // False for a folder that was already there, whose permissions stay as the player set
        // them.
        if (made)
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
    }
}

}  // namespace qz
