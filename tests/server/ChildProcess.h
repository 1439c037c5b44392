// A child process of a test with its output in a pipe, read a line at a time: a program started by path,
// or a forked copy of the test that runs a script and ends there. Tests wait for the lines they expect,
// each with a limit, never for a fixed time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qz::server::testing {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    void Exec(std::vector<std::string> args);
    // The body's status is the child's; an exception ends it with a "failed:" line.
    void Fork(const std::function<int()>& body);
    void Kill();
    // Waits up to `seconds` for the child to end by itself: its exit status, or -1 when it did not end
    // (or ended by a signal).
    int Wait(double seconds);
    // A line to the child's standard input.
    void Send(const std::string& line);
    // The first line from now on that matches the pattern, or empty after `seconds`.
    std::string Expect(const std::string& pattern, double seconds = 60);
    // Every line read so far.
    std::string Seen() const;

private:
    template <typename F>
    void Spawn(F child);

    pid_t pid = -1;
    int output = -1, input = -1;
    std::string pending;
    std::vector<std::string> seen;
};

// One line to the test from inside a forked child.
void Say(const std::string& line);

// The line as `Expect` finds it; when none comes, a test failure that shows every line read.
std::string ExpectLine(ChildProcess& process, const std::string& pattern, double seconds = 60);

// Starts the service's own program, which lies beside the test's, on a loopback port (any free one for
// 0) with its data in `dataDir`. Returns the port it listens on, or 0 when it did not start.
uint16_t StartServiceProgram(ChildProcess& server, const std::filesystem::path& dataDir, uint16_t port = 0,
                             std::vector<std::string> more = {});

}  // namespace qz::server::testing
