/*
 * Times frames through hooks in the frame loop, so a frame is measured whether Frame or other code
 * steps it. One hook starts the clock at the front of the input phase, three more stamp the later
 * parts, and the last closes the frame and works out its time, its allocations and, for a new
 * longest frame, the text that breaks it down. FrameRate gathers such frames into a Spread, while
 * HoldQuality keeps the renderer's settings still.
 */
#include "bench/FrameClock.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <stdexcept>

#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "shell/app/PerformanceGovernor.h"

namespace qz::bench {

using engine::FrameLoop;

FrameClock::FrameClock(bool finish) : finish(finish) {
    begin = FrameLoop::AddHook(
        FrameLoop::Phase::Input,
        [this] {
            start = partStart[0] = Clock::now();
            allocationsAtStart = Allocations();
            if (recordSites) RecordAllocationSites(true);
        },
        -1'000'000);
    end = FrameLoop::AddHook(
        FrameLoop::Phase::EndOfFrame,
        [this] {
            RecordAllocationSites(false);
            partStart[4] = Clock::now();
            // Inside the constructor a bare finish would name the parameter; the member is read
            // anew each frame, so a caller can switch the wait off later.
            if (this->finish) glFinish();
            const Clock::time_point done = Clock::now();
            last = Since(start);
            // Taken before the text below is built, so the clock's own strings are not counted
            // against the frame.
            lastAllocations = Allocations() - allocationsAtStart;
            if (last > longest) {
                longest = last;
                during = phase;
                static constexpr const char* Names[Parts] = {"input", "steps", "late steps", "drawing",
                                                             "the driver finishing"};
                longestParts.clear();
                for (int i = 0; i < Parts; ++i) {
                    // A part ends where the next begins, the last one at done. Stamps at 0, 0.2,
                    // 3.3, 3.5 and 8.0 ms with done at 9.1 give 0.2, 3.1, 0.2, 4.5 and 1.1.
                    const Clock::time_point to = i + 1 < Parts ? partStart[i + 1] : done;
                    longestParts +=
                        fmt::format("{}{} {:.1f}", i ? ", " : "", Names[i],
                                    std::chrono::duration<double, std::milli>(to - partStart[i]).count());
                }
                longestParts += " ms";
                // What the drawing did: a kept picture drawn again, the shadow map, the amount.
                if (const engine::FrameRenderer* renderer = engine::RenderSystem::Current()) {
                    const engine::RenderStats& stats = renderer->Stats();
                    longestParts +=
                        fmt::format("; {} draw calls, {} triangles, kept pictures drawn again {}{}",
                                    stats.drawCalls, stats.triangles, stats.staticCacheDrawn,
                                    stats.shadowMapDrawn ? ", shadow map drawn" : "");
                }
            }
        },
        1'000'000);
    // The parts' starts, first thing in their phases.
    const std::pair<FrameLoop::Phase, int> parts[] = {
        {FrameLoop::Phase::Step, 1}, {FrameLoop::Phase::LateStep, 2}, {FrameLoop::Phase::Render, 3}};
    for (const auto& [when, part] : parts)
        marks.push_back(
            FrameLoop::AddHook(when, [this, part] { partStart[part] = Clock::now(); }, -1'000'000));
}

// The hooks hold this, so they must be gone before the clock is.
FrameClock::~FrameClock() {
    FrameLoop::RemoveHook(begin);
    FrameLoop::RemoveHook(end);
    for (int mark : marks) FrameLoop::RemoveHook(mark);
}

double FrameClock::Frame(const char* what) {
    phase = what;
    FrameLoop::RunFrame(1.0 / 60);
    // Set by the end hook while RunFrame ran.
    return last;
}

Spread FrameRate(FrameClock& clock, const char* what, int batches, int frames) {
    std::vector<double> rates;
    for (int b = 0; b < batches; ++b) {
        double total = 0;
        for (int i = 0; i < frames; ++i) total += clock.Frame(what);
        // The total is the sum of the frames' own times, without what passes between them: 120
        // frames in 1500 ms make 80 a second.
        rates.push_back(1000.0 * frames / total);
    }
    return SpreadOf(rates);
}

engine::FrameRenderer& Renderer() {
    engine::FrameRenderer* renderer = engine::RenderSystem::Current();
    if (!renderer) throw std::runtime_error("nothing draws");
    return *renderer;
}

void HoldQuality(int level, float scale) {
    // The governor gets two setters that do nothing and a reader that answers with the held level,
    // so it cannot undo the settings made next.
    MobilePerformanceGovernor::outputOverride =
        MobilePerformanceGovernor::Output{[](float) {}, [](int) {}, [level] { return level; }};
    Renderer().SetQualityLevel(level);
    Renderer().SetRenderScale(scale);
}

void ReleaseQuality() {
    MobilePerformanceGovernor::outputOverride.reset();
}

std::string DrawFigures() {
    const engine::RenderStats& stats = Renderer().Stats();
    return fmt::format("{} draw calls, {} triangles", stats.drawCalls, stats.triangles);
}

}  // namespace qz::bench
