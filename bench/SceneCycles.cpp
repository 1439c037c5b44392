// The heap of the title after each change back to it from the free table, without drawing: what a scene
// change leaves behind shows as a steady climb.
#include <fmt/format.h>
#include <malloc.h>

#include <cstdio>

#include "bench/Figures.h"
#include "content/Scenes.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "shell/app/SystemManager.h"
#include "tests/backend/BackendFixture.h"
#include "tests/play/GamePlayer.h"
#include "tests/shell/ShellFixture.h"

namespace qz::bench {

namespace {

double HeapKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

}  // namespace

std::vector<double> TitleHeapAfterChanges(int cycles, bool print) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    play::GamePlayer player;
    testing::ShellWorld world(true, "en_US.UTF-8");
    content::RegisterScenes();
    if (!testing::RunFramesUntil([] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }))
        throw std::runtime_error("the start-up did not finish");
    std::vector<double> heap;
    for (int i = 0; i < cycles; ++i) {
        player.Load("GameFree");
        player.Step(60);
        player.Load("Title");
        player.Step(60);
        heap.push_back(HeapKiB());
        if (print) std::printf("change %d: title heap %.1f KiB\n", 2 * (i + 1), heap.back());
    }
    return heap;
}

}  // namespace qz::bench
