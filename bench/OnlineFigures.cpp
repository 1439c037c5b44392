// The figures of a full four-player table: a host in this program, drawn offscreen at 1280 x 720, and
// three guests as programs of their own, all on the service's own program on this machine. Flat, the
// host's frame rate; in a headset, each eye's draw calls, and the frame without drawing with its heap
// allocations while the table is at rest.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/Figures.h"
#include "bench/FrameClock.h"
#include "engine/core/Log.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"

namespace qz::bench {

namespace {

using play::ChildProcess;

// The exception leaves RunOnlineSection and is caught by RunSection in main, which prints the
// reason and returns 1 without the line that says the section is done.
void Require(bool done, const std::string& what) {
    if (!done) throw std::runtime_error("did not come up: " + what);
}

}  // namespace

// Runs in a process of its own, started by RunOnlineSection through main's guest mode. Serve
// answers the commands the host sends, and its result becomes the exit status.
int RunGuest(uint16_t port, const std::string& name, const std::string& dataDir, bool headset) {
    play::OnlinePeer peer(play::OnlinePeerOptions{
        .port = port, .dataDir = dataDir, .name = name, .timeScale = 1.0f, .headset = headset});
    engine::Log::SetFilter(engine::LogLevel::Warning);
    return peer.Serve();
}

// Brings up the service, the guests and the host in that order, since each needs the one before. A
// missed target only shows in its row and the result is still 0; a table that does not come up
// throws.
int RunOnlineSection(bool headset) {
    // Declared first and so destroyed last, after the processes and the host whose data lies under
    // it.
    server::testing::TempFolder folder;
    ChildProcess server;
    const uint16_t port = play::StartServiceProgram(server, folder.Path() / "service");
    Require(port != 0, "the service");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::unique_ptr<ChildProcess>> guests;
    // Names in kanji and hanzi: their tags over the guests' heads are the table's first such glyphs.
    for (const char* name : {"焼肉", "小笼包", "阿明"}) {
        auto& guest = guests.emplace_back(std::make_unique<ChildProcess>());
        // The order is the one main reads back: port, name, data directory, headset. With the
        // program and the mode that makes the six arguments main asks for.
        guest->Exec({self, "guest", std::to_string(port), name, (folder.Path() / name).string(),
                     headset ? "1" : "0"});
        Require(!guest->Expect("^started$", 60).empty(), std::string("the guest ") + name);
    }
    play::OnlinePeer host(play::OnlinePeerOptions{.port = port,
                                                  .dataDir = folder.Path() / "host",
                                                  .name = "Sora",
                                                  .timeScale = 1.0f,
                                                  .draw = true,
                                                  .size = {1280, 720},
                                                  .headset = headset});
    engine::Log::SetConsole(false);
    engine::Log::SetFilter(engine::LogLevel::Error);
    // Needs the host, which was built to draw: without a renderer this throws.
    HoldQuality(2, 1.0f);
    FrameClock clock;
    const char* kind = headset ? "headset" : "flat";

    // The host opens a free table and the guests sit down at it.
    clock.phase = "the table filling";
    host.Play(OnlineMode::FreeMulti_Host);
    // The room's name must be there before it can be sent to the guests below.
    Require(host.RunUntil(
                [] { return !play::TableRoom().empty() && GameManager::Instance()->isNetInitialized; }, 60),
            "the host's table");
    for (auto& guest : guests) guest->Send("play free_client " + play::TableRoom());
    std::vector<bool> ready;
    Require(host.SeatGuests(guests, 4, 90, ready),
            fmt::format("four seated avatars ({} seated of {}, guests ready {}{}{})", play::SeatedAvatars(),
                        engine::World::FindAll<PlayerAvatarSync>().size(), ready[0] ? 1 : 0, ready[1] ? 1 : 0,
                        ready[2] ? 1 : 0));
    host.RunFor(2.0);

    if (!headset) {
        // Everyone grills and eats while the host's frames are counted.
        for (auto& guest : guests) guest->Send("eat");
        // Forgets the frames of the table filling, so that the longest frame reported is one of
        // the guests eating.
        clock.Reset();
        const Spread rate = FrameRate(clock, "the guests eating");
        Row("four-player flat table, host's frames a second (quality 2, scale 1)", "70",
            Describe(rate) + ", " + DrawFigures(), rate.median >= 70);
        Note("four-player flat table, longest frame, ms",
             fmt::format("{:.1f} ({})", clock.longest, clock.longestParts));
    } else {
        // Drawn: what each eye costs.
        for (int i = 0; i < 30; ++i) host.Frame();
        const engine::RenderStats& stats = Renderer().Stats();
        const engine::Frame& frame = engine::RenderSystem::LastFrame();
        int most = 0;
        std::string eyes;
        // The statistics have counters for CountedViews views at most, so further views are left
        // out.
        for (size_t v = 0; v < std::min(frame.views.size(), engine::RenderStats::CountedViews); ++v) {
            eyes += fmt::format("{}{}: {} draws, {} triangles", eyes.empty() ? "" : "; ", frame.views[v].name,
                                stats.viewDrawCalls[v], stats.viewTriangles[v]);
            // Only the first two views are held against the target; a third is listed in the text
            // but does not raise the number.
            if (v < 2) most = std::max(most, stats.viewDrawCalls[v]);
        }
        Row("four-player headset table, draw calls an eye", "200",
            fmt::format("{} ({}; shadow map {} in {})", most, eyes, stats.shadowTriangles,
                        stats.shadowDrawCalls),
            most <= 200);
        const Spread drawn = FrameRate(clock, "the headset table, drawn", 3, 60);
        Note("four-player headset table, frames a second with both eyes drawn", Describe(drawn));

        // Without drawing, at rest: nothing is made or taken, the guests sit and glance about.
        engine::RenderSystem::SetPaused(true);
        // Nothing is drawn now, so a wait for the driver would only add to the time being
        // measured.
        clock.finish = false;
        // These frames go by uncounted, so that what the switch from drawing sets off in them
        // stays out of the figures.
        for (int i = 0; i < 60; ++i) host.Frame();
        std::vector<double> means;
        uint64_t allocations = 0;
        int frames = 0, allocating = 0;
        for (int batch = 0; batch < 5; ++batch) {
            double total = 0;
            for (int i = 0; i < 300; ++i) {
                host.Frame();
                total += clock.last;
                allocations += clock.lastAllocations;
                // Tells a burst from a trickle: 300 allocations in one frame and one in each of
                // 300 frames both average 0.20 over the 1500.
                allocating += clock.lastAllocations > 0 ? 1 : 0;
                ++frames;
            }
            // Each batch gives one mean, and the median of the five is judged, so a single
            // disturbed batch does not decide the row.
            means.push_back(total / 300);
        }
        const Spread cost = SpreadOf(means);
        Row("four-player headset table, one frame without drawing, ms", "0.3", Describe(cost, 3),
            cost.median <= 0.3);
        // The verdict uses the whole count, not the rounded average: 3 allocations in 1500 frames
        // print as 0.00 and still miss the target.
        Row("the same, heap allocations a frame at rest", "0",
            fmt::format("{:.2f} ({} in {} frames; {} frames allocated)",
                        static_cast<double>(allocations) / frames, allocations, frames, allocating),
            allocations == 0);
        // The call stacks are taken in a second pass of as many frames, so that recording them
        // does not weigh on the times above. The lines begin with "allocation " because Section in
        // main looks for that and keeps them until after the table.
        if (allocations > 0) {
            ClearAllocationSites();
            clock.recordSites = true;
            for (int i = 0; i < 1500; ++i) host.Frame();
            clock.recordSites = false;
            for (const std::string& site : AllocationSites(24)) std::printf("allocation %s\n", site.c_str());
        }
        engine::RenderSystem::SetPaused(false);
    }
    Note(fmt::format("peak memory of the {} host, MiB resident", kind),
         fmt::format("{:.0f}", PeakResidentMiB()));
    ReleaseQuality();
    // All are told to quit before any is waited for, so they close side by side.
    for (auto& guest : guests) guest->Send("quit");
    for (auto& guest : guests) guest->Wait(20);
    return 0;
}

}  // namespace qz::bench
