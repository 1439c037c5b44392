// Times every frame of the game, however it is stepped: from the start of its input to the end of the
// frame, its picture finished by the driver when it draws; with the heap allocations the frame made and
// the longest frame since the last reset, with what was happening then.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/Figures.h"

namespace qz::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class FrameClock {
public:
    // `finish` waits for the driver to finish the frame's picture before the frame counts as done.
    explicit FrameClock(bool finish = true);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // One stepped frame: its time in milliseconds.
    double Frame(const char* what);
    void Reset() {
        longest = 0;
        during.clear();
    }

    bool finish = true;
    bool recordSites = false;  // keeps the call stacks of the frames' allocations
    const char* phase = "";
    double last = 0, longest = 0;
    uint64_t lastAllocations = 0;
    std::string during;
    // Where the longest frame's time went: "input 0.2, steps 3.1, ..." in milliseconds.
    std::string longestParts;

private:
    int begin = -1, end = -1;
    std::vector<int> marks;
    // The start of each part of the frame: its input, steps, late steps, drawing, and the driver's finish.
    static constexpr int Parts = 5;
    Clock::time_point partStart[Parts]{};
    Clock::time_point start = Clock::now();
    uint64_t allocationsAtStart = 0;
};

// Batches of stepped frames: frames a second of each batch.
Spread FrameRate(FrameClock& clock, const char* what, int batches = 5, int frames = 120);

}  // namespace qz::bench

namespace qz::engine {
class FrameRenderer;
}

namespace qz::bench {

// The renderer that draws the game's frames; throws when none does.
engine::FrameRenderer& Renderer();
// Holds the renderer at a quality level and render scale: the governor is told to keep its hands off.
void HoldQuality(int level, float scale);
void ReleaseQuality();
// "98 draw calls, 27,770 triangles" of the last frame.
std::string DrawFigures();

}  // namespace qz::bench
