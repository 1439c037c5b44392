// A task of the game's own frame loop, run to its end in a test: frames go by on the stepped clock and
// background work comes back through each frame's posted work, for ten seconds at the most.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace qz::testing {

template <typename T>
void RunUntilDone(const engine::Task<T>& task) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.IsDone()) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the task did not finish";
        engine::Time::AdvanceFrame(1.0 / 60);
        engine::TaskScheduler::RunFrameWaits();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The task's result, once it has run to its end.
template <typename T>
auto Await(engine::Task<T> task) {
    RunUntilDone(task);
    return task.Result();
}

}  // namespace qz::testing
