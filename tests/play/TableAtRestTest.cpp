// A full four-player headset table at rest allocates nothing from frame to frame: the host in this
// process, three headset guests as programs of their own on the service's own program. Every heap
// allocation between the start of a frame's input and its end is counted with the same operator new that
// the benchmark counts with; when one is found, its call stacks say where.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/HeapCount.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"

namespace qz::play {
namespace {

using engine::FrameLoop;

// The allocations made inside frames, from the first hook of a frame's input to the last of its end.
class FrameAllocations {
public:
    FrameAllocations() {
        begin = FrameLoop::AddHook(FrameLoop::Phase::Input, [this] { atStart = Allocations(); }, -1'000'000);
        end = FrameLoop::AddHook(
            FrameLoop::Phase::EndOfFrame,
            [this] {
                const uint64_t made = Allocations() - atStart;
                total += made;
                allocating += made > 0 ? 1 : 0;
                ++frames;
            },
            1'000'000);
    }
    ~FrameAllocations() {
        FrameLoop::RemoveHook(begin);
        FrameLoop::RemoveHook(end);
    }
    void Reset() { total = frames = allocating = 0; }

    uint64_t total = 0, frames = 0, allocating = 0;

private:
    int begin = -1, end = -1;
    uint64_t atStart = 0;
};

TEST(TableAtRestTest, AFullHeadsetTableAtRestAllocatesNothingAFrame) {
    server::testing::TempFolder folder;
    ChildProcess service;
    const uint16_t port = StartServiceProgram(service, folder.Path() / "service");
    ASSERT_NE(port, 0) << service.Seen();
    // The guests first: they are forks of this process, made before it runs a game of its own.
    std::vector<std::unique_ptr<ChildProcess>> guests;
    for (const char* name : {"kai", "mio", "ren"}) {
        auto& guest = guests.emplace_back(std::make_unique<ChildProcess>());
        OnlinePeerOptions options{port, folder.Path() / name, name, 1.0f};
        options.headset = true;
        guest->Fork([options] { return OnlinePeer(options).Serve(); });
        ASSERT_FALSE(guest->Expect("^started$", 120).empty()) << guest->Seen();
    }
    OnlinePeer host(OnlinePeerOptions{
        .port = port, .dataDir = folder.Path() / "host", .name = "sora", .timeScale = 1.0f, .headset = true});
    host.Play(OnlineMode::FreeMulti_Host);
    ASSERT_TRUE(
        host.RunUntil([] { return !TableRoom().empty() && GameManager::Instance()->isNetInitialized; }, 120));
    for (auto& guest : guests) guest->Send("play free_client " + TableRoom());
    std::vector<bool> ready;
    ASSERT_TRUE(host.SeatGuests(guests, 4, 180, ready)) << SeatedAvatars() << " seated";

    // Past the scene's first seconds, whose start-up work (finding its parts, building tags) may allocate.
    FrameAllocations counted;
    host.RunFor(12.0);
    counted.Reset();
    ClearAllocationSites();
    // Each frame's stacks are kept while they are counted; keeping them allocates nothing.
    const int begin =
        FrameLoop::AddHook(FrameLoop::Phase::Input, [] { RecordAllocationSites(true); }, -999'999);
    const int end =
        FrameLoop::AddHook(FrameLoop::Phase::EndOfFrame, [] { RecordAllocationSites(false); }, 999'999);
    while (counted.frames < 600) host.Frame();
    FrameLoop::RemoveHook(begin);
    FrameLoop::RemoveHook(end);
    RecordAllocationSites(false);

    std::string where;
    for (const std::string& site : AllocationSites(8)) where += site + "\n";
    EXPECT_EQ(counted.total, 0u) << counted.allocating << " of " << counted.frames
                                 << " frames allocated; the commonest call stacks (addr2line -f -C -e):\n"
                                 << where;
    EXPECT_EQ(SeatedAvatars(), 4);
    for (auto& guest : guests) guest->Send("quit");
    for (auto& guest : guests) guest->Wait(30);
}

}  // namespace
}  // namespace qz::play
