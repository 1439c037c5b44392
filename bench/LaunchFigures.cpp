// The game's own program, launched as a player launches it (a first start, a window of 1280 x 720 on
// SDL's offscreen driver, the service's own program on this machine): how long until its first frame,
// until its start-up is done, and until the splash has given way to the title.
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "bench/Figures.h"
#include "bench/FrameClock.h"
#include "tests/play/ChildProcess.h"
#include "tests/server/TestClock.h"

namespace qz::bench {

namespace {

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

void RunLaunchSection(int launches) {
    server::testing::TempFolder folder;
    play::ChildProcess server;
    const uint16_t port = play::StartServiceProgram(server, folder.Path() / "service");
    if (port == 0) {
        Note("launch", "the service did not start");
        return;
    }
    const std::string game =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvamel").string();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::vector<double> firstFrame, startup, title, titleFrame;
    std::string failure;
    for (int i = 0; i < launches && failure.empty(); ++i) {
        play::ChildProcess player;
        const auto launched = Clock::now();
        player.Exec({game, "--server", fmt::format("127.0.0.1:{}", port), "--data-dir",
                     (folder.Path() / fmt::format("player{}", i)).string(), "--size", "1280x720", "--no-ads",
                     "--verbose"});
        if (player.Expect("\\[Game\\] first frame shown", 30).empty()) {
            failure = "no first frame";
            break;
        }
        firstFrame.push_back(Seconds(launched));
        if (player.Expect("\\[Game\\] start-up done", 30).empty()) {
            failure = "the start-up did not finish";
            break;
        }
        startup.push_back(Seconds(launched));
        const std::string line = player.Expect("\\[Game\\] scene Title shown", 30);
        if (line.empty()) {
            failure = "the title did not come";
            break;
        }
        title.push_back(Seconds(launched));
        std::smatch took;
        if (std::regex_search(line, took, std::regex("took ([0-9.]+) ms")))
            titleFrame.push_back(std::stod(took[1]));
        player.Kill();
    }
    ::unsetenv("SDL_VIDEODRIVER");
    if (!failure.empty()) Note("launch", failure);
    const Spread first = SpreadOf(firstFrame), done = SpreadOf(startup), shown = SpreadOf(title);
    Row("launch to the first frame, s", "0.4", Describe(first, 2), first.runs > 0 && first.high <= 0.4);
    // The splash shows for 2.5 s from its first frame, and gives way only once the start-up is done.
    Row("launch to the start-up done, s", "within the splash's 2.5 s",
        Describe(done, 2) + "; the title shown at " + Describe(shown, 2),
        done.runs > 0 && first.runs > 0 && done.high <= first.low + 2.5);
    const Spread change = SpreadOf(titleFrame);
    Row("splash to title, the frame that builds the title, ms", "100", Describe(change, 0),
        change.runs > 0 && change.high <= 100);
}

}  // namespace qz::bench
