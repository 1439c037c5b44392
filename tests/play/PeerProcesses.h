// Online tables between real processes: the service program, and each player the real game in a process
// of its own (OnlinePeer), told what to do a line at a time. The service is up once SetUp is over.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/play/ChildProcess.h"
#include "tests/server/TestClock.h"

namespace qz::play {

class PeerProcesses : public ::testing::Test {
protected:
    void SetUp() override { StartServer(); }
    // Starts the service program, or starts it again after a kill, at the port `at` it had then.
    void StartServer(uint16_t at = 0);
    // A player in a process of its own, serving the test's commands once it has started: in a headset or
    // at a flat screen, its game time `timeScale` times the wall clock's, drawing each frame when `draw`.
    std::unique_ptr<ChildProcess> Player(const std::string& name, bool headset = false,
                                         float timeScale = 4.0f, bool draw = false);
    // The room number a host reports once its table is open; empty when none came.
    static std::string Room(ChildProcess& host);

    server::testing::TempFolder folder;
    std::unique_ptr<ChildProcess> server;
    uint16_t port = 0;
};

}  // namespace qz::play
