// A long, seeded session of random input over the whole game: the real game started as the program
// starts it (flat, or in the scripted headset), with its built-in service, on a stepped clock so that game
// time runs as fast as the machine allows. It moves and clicks the pointer, drags meat, leans the pad's
// stick, taps its buttons, presses keys (Escape among them) and, in the headset, swings and points the
// hands and pulls their triggers and grips, favouring what the screen offers to press. It notes every
// scene change, every error line of the game's log and the memory after each change, and when a screen
// has not changed for a while it looks for a way out of it: a screen that no input leaves is a fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qz::play {

struct SoakOptions {
    uint64_t seed = 1;
    bool headset = false;
    bool draw = false;         // draw every frame offscreen (slower; the renderer is exercised too)
    double gameSeconds = 120;  // game time to play
    double wallSeconds = 0;    // stop earlier once this much real time has passed; 0: no limit
    // Game seconds a real second at most: the service and the network answer in real time, and a game
    // much faster than that would see every answer late.
    double maxSpeed = 8;
    double stuckSeconds = 40;       // game time on one screen before a way out is looked for
    std::filesystem::path dataDir;  // the game's data folder; empty: a fresh temporary one
    std::filesystem::path logFile;  // every warning and error line of the game; empty: none
    // Progress lines for a person watching (scene changes, faults); none by default.
    std::function<void(const std::string&)> progress;
};

// The memory of the process a moment after a scene came up.
struct MemorySample {
    int change = 0;  // the scene change it follows
    std::string scene;
    double gameSeconds = 0;
    size_t residentBytes = 0;  // resident set of the process
    size_t heapBytes = 0;      // bytes allocated and not yet freed
    size_t objects = 0;        // live scene objects, the persistent ones included
    size_t tasks = 0;          // suspended tasks
};

struct SoakReport {
    uint64_t seed = 0;
    bool headset = false;
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t frames = 0;
    int sceneChanges = 0;
    std::map<std::string, int> scenes;  // loads of each scene
    size_t screens = 0;                 // distinct screens seen
    int wayOutChecks = 0;               // screens that had to be left on purpose
    std::vector<MemorySample> memory;
    std::vector<std::string> faults;  // what makes the run fail, in the order found
};

// Scene changes before memory is judged: the first loads of each scene fill caches.
inline constexpr int WarmUpChanges = 20;

// Plays one seeded session to its end. Throws only when the game cannot be started at all.
SoakReport RunSoak(const SoakOptions& options);

// Whether memory stayed flat after the first `warmup` scene changes: the median of the last third of the
// samples against that of the first third, for the heap and for each scene's own object count. Nothing
// when flat, or when there are too few samples to tell; otherwise what grew.
std::vector<std::string> JudgeMemory(const std::vector<MemorySample>& samples, int warmup);

// Error lines of the game's log that are part of its normal life (the service or a peer not answering
// in time, a lobby that is gone); any other error line is a fault.
bool IsExpectedError(const std::string& line);

// A human-readable summary of a run, several lines.
std::string Describe(const SoakReport& report);

}  // namespace qz::play
