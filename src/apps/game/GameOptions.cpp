/*
 * Turns the command line and an optional TOML file into a GameOptions, with one CLI11 parser for
 * both. Options are bound by reference, so parsing writes straight into the caller's struct. The
 * window size's form and the rules between two options are checked afterwards, and fail through
 * the same error path as a bad flag.
 */
#include "apps/game/GameOptions.h"

#include <CLI/CLI.hpp>

#include <regex>

#include "engine/core/Version.h"
#include "shell/app/DataFolders.h"

namespace qz::apps {

std::optional<int> ParseOptions(int argc, char** argv, GameOptions& options) {
    CLI::App app{"Korvamel: grill meat at a table-top charcoal grill, alone or with friends.", "korvamel"};
    app.set_version_flag("--version", std::string(engine::ProgramVersion()));
    // The same keys may stand in the desktop's config folder, without their dashes: server = "host:port".
    std::string config;
    // If the config folder cannot be resolved, there is no default file and the game still starts
    // from its command line.
    try {
        config = (DataFolders::Resolve({}).config / "config.toml").string();
    } catch (const std::exception&) {
    }
    app.set_config("--config", config, "Read these options from FILE (TOML)");
    app.add_flag("--vr", options.vr, "Play in a headset");
    app.add_flag("--vr-sim", options.vrSim, "Play the headset game in a window, with mouse and keyboard");
    app.add_option("--server", options.server,
                   "Use the shared service at HOST:PORT instead of the built-in one");
    app.add_option("--data-dir", options.dataDir, "Keep saves, settings and logs in DIR");
    std::string size;
    app.add_option("--size", size, "Window size in points, WxH (default 1280x720)");
    app.add_flag("--fullscreen", options.fullscreen, "Start in desktop full screen (F11 toggles)");
    app.add_flag("--no-ads", options.noAds, "Show no posters of the restaurant between games");
    app.add_flag("--verbose", options.verbose, "Log everything, not only errors");
    app.add_option("--save-key", options.saveKey,
                   "The save file's key (a setting; the default never changes)");
    app.add_option("--save-iv", options.saveIv, "The save file's IV (a setting; the default never changes)");
    try {
        app.parse(argc, argv);
        if (!size.empty()) {
            std::smatch match;
            // Two to five digits a side: 800x600 gives {800, 600}, while 9x600 is refused. The
            // upper bound also keeps std::stoi from overflowing.
            if (!std::regex_match(size, match, std::regex(R"((\d{2,5})x(\d{2,5}))")))
                throw CLI::ValidationError("--size", "must look like 1280x720");
            options.size = {std::stoi(match[1]), std::stoi(match[2])};
        }
        if (options.vr && options.vrSim)
            throw CLI::ValidationError("--vr", "choose --vr or --vr-sim, not both");
        // Both or neither: MakeEnvironment looks only at the key before it passes on the pair.
        if (options.saveKey.empty() != options.saveIv.empty())
            throw CLI::ValidationError("--save-key", "--save-key and --save-iv go together");
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive here as ParseErrors, and exit returns 0 for them. By
        // now some options may already be written.
        return app.exit(error);
    }
    return std::nullopt;
}

}  // namespace qz::apps
