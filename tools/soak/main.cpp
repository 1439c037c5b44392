// korvamel-soak: plays the real game with seeded random input for a long while, with no display, and says
// what went wrong: a crash, an error in the log, a screen with no way out, memory that keeps growing.
//   korvamel-soak [--seed N] [--minutes M] [--wall-minutes M] [--speed X] [--headset] [--draw]
//                 [--stuck SECONDS] [--log FILE] [--data-dir DIR] [--quiet]
// Build it in the asan preset to play under the sanitizers. The exit status is 0 for a clean run, 1 when
// it found faults, 2 for a bad option.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "engine/core/Version.h"
#include "tests/play/SoakRun.h"

int main(int argc, char** argv) {
    using namespace qz;
    CLI::App app{"Plays Korvamel with seeded random input and reports what breaks.", "korvamel-soak"};
    app.set_version_flag("--version", std::string(engine::ProgramVersion()));
    play::SoakOptions options;
    double minutes = 10;
    std::string log, data;
    bool quiet = false;
    app.add_option("--seed", options.seed, "Seed of the random input");
    app.add_option("--minutes", minutes, "Minutes of game time to play")->check(CLI::Range(0.1, 100000.0));
    app.add_option("--wall-minutes", options.wallSeconds, "Stop after this many real minutes as well")
        ->check(CLI::Range(0.0, 100000.0));
    app.add_flag("--headset", options.headset, "Play in the scripted headset");
    app.add_flag("--draw", options.draw, "Draw every frame offscreen");
    app.add_option("--speed", options.maxSpeed, "Game seconds a real second at most")
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("--stuck", options.stuckSeconds, "Seconds on one screen before looking for a way out")
        ->check(CLI::Range(5.0, 3600.0));
    app.add_option("--log", log, "Write the game's warnings and errors here");
    app.add_option("--data-dir", data, "The game's data folder (default: a fresh temporary one)");
    app.add_flag("--quiet", quiet, "Print only the summary");
    CLI11_PARSE(app, argc, argv);

    options.gameSeconds = minutes * 60;
    options.wallSeconds *= 60;
    options.logFile = log;
    options.dataDir = data;
    if (!quiet)
        options.progress = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    try {
        const play::SoakReport report = play::RunSoak(options);
        std::printf("%s", play::Describe(report).c_str());
        return report.faults.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvamel-soak: %s\n", error.what());
        return 1;
    }
}
