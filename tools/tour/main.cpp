// korvamel-tour DIR: plays through the real game with the scripted player, with no display, and writes
// a picture of every screen and mode into DIR, for looking at the game as a player sees it.
//   korvamel-tour DIR [--size WxH] [--language ja|en|zh-Hans|zh-Hant] [--only NAME]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Version.h"
#include "engine/scene/Scene.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"

int main(int argc, char** argv) {
    using namespace qz;
    CLI::App app{"Writes a picture of every screen and mode of Korvamel into a folder.", "korvamel-tour"};
    app.set_version_flag("--version", std::string(engine::ProgramVersion()));
    std::string folder, size = "1280x720", language = "en", only;
    app.add_option("DIR", folder, "Where the pictures go")->required();
    app.add_option("--size", size, "Picture size, WxH");
    app.add_option("--language", language, "ja, en, zh-Hans or zh-Hant");
    app.add_option("--only", only, "Take only the stops whose name contains this");
    CLI11_PARSE(app, argc, argv);

    std::smatch match;
    if (!std::regex_match(size, match, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
        std::fprintf(stderr, "korvamel-tour: --size must look like 1280x720\n");
        return 2;
    }
    engine::Log::SetFilter(engine::LogLevel::Warning);
    engine::IVec2 pixels{std::stoi(match[1]), std::stoi(match[2])};
    int taken = 0, failed = 0;
    for (const tour::Stop& stop : tour::Stops()) {
        if (!only.empty() && stop.name.find(only) == std::string::npos) continue;
        play::GamePlayer player({.size = pixels, .draw = true});
        tour::Context context{player, language};
        std::filesystem::path file = std::filesystem::path(folder) / (stop.name + ".png");
        try {
            stop.visit(context);
            const bool drawn = stop.picture ? stop.picture(file) : player.Screenshot(file);
            if (stop.leave) stop.leave();
            if (!drawn) throw std::runtime_error("nothing was drawn");
            std::printf("%s\n", file.string().c_str());
            ++taken;
        } catch (const std::exception& error) {
            if (stop.leave) stop.leave();
            std::fprintf(stderr, "korvamel-tour: %s: %s\n", stop.name.c_str(), error.what());
            ++failed;
        }
    }
    tour::Finish();
    std::printf("%d pictures, %d failed\n", taken, failed);
    return failed == 0 ? 0 : 1;
}
