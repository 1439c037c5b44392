// What the player can choose when starting the game, from the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace qz::apps {

struct GameOptions {
    bool vr = false;
    bool vrSim = false;
    std::string server;  // HOST:PORT, or empty for the service inside the game
    std::filesystem::path dataDir;
    engine::IVec2 size{1280, 720};
    bool noAds = false;
    bool verbose = false;
    std::string saveKey, saveIv;
    bool fullscreen = false;
};

// Parses the command line. Returns an exit status when the program should end at once (after --help,
// --version or a bad option, each already reported), nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, GameOptions& options);

}  // namespace qz::apps
