/*
 * Starts child processes for tests and talks to them line by line through pipes, one for the
 * child's input and one that carries both its output and its errors. Exec and Fork differ only in
 * what the child runs; Spawn does the rest. Wait and Expect read from the same pipe into pending,
 * so output that arrives during a Wait is still there for a later Expect. Expect moves whole lines
 * on to seen, which supplies the text for a failure message.
 */
#include "tests/server/ChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>

namespace qz::server::testing {

using Clock = std::chrono::steady_clock;

// The callable must not return: the child would otherwise carry on in the test's own code. Exec
// and Fork both end theirs with _exit.
template <typename F>
void ChildProcess::Spawn(F child) {
    int fds[2], in[2];
    if (pipe(fds) != 0 || pipe(in) != 0) throw std::runtime_error("no pipe");
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        dup2(in[0], 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        // Were the child to keep this end, its input would stay open through its own copy and it
        // would never see the end of it.
        close(in[1]);
        child();
    }
    // The parent gives up its write end, so that a read reports the end once no child holds one.
    close(fds[1]);
    close(in[0]);
    output = fds[0];
    input = in[1];
}

void ChildProcess::Exec(std::vector<std::string> args) {
    Spawn([&] {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    });
}

void ChildProcess::Fork(const std::function<int()>& body) {
    Spawn([&] {
        // Stays 2 when the body throws, so the parent can tell that from a normal return.
        int code = 2;
        try {
            code = body();
        } catch (const std::exception& error) {
            Say(std::string("failed: ") + error.what());
        }
        _exit(code);
    });
}

void ChildProcess::Kill() {
    // The test matters, since kill with -1 would signal every process it may reach. waitpid then
    // clears away the ended child, and with the fields reset a second Kill does nothing.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    if (output >= 0) close(output);
    if (input >= 0) close(input);
    output = input = -1;
}

// Returns the exit code, or -1 when there is no child, when a signal ended it or when time runs
// out. After a timeout pid is kept, so the caller can wait again or kill.
int ChildProcess::Wait(double seconds) {
    if (pid <= 0) return -1;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() > until) return -1;
        // Keep reading what it says, so that a full pipe never holds it up.
        pollfd fd{output, POLLIN, 0};
        if (output >= 0 && poll(&fd, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got > 0)
                pending.append(buffer, size_t(got));
            else {
                close(output);
                output = -1;
            }
        } else if (output < 0) {
            // With the pipe closed there is nothing to poll, so this pause keeps the loop from
            // spinning until the child can be collected.
            poll(nullptr, 0, 20);
        }
    }
}

void ChildProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    // The setting holds for the whole test process and stays in force after this call.
    signal(SIGPIPE, SIG_IGN);  // a child that has ended must not end the test
    if (input >= 0) (void)!write(input, text.data(), text.size());
}

std::string ChildProcess::Expect(const std::string& pattern, double seconds) {
    const std::regex wanted(pattern);
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Lines that have already arrived are searched before the time is checked. Each is used
        // up, matching or not, and an unfinished tail stays: "abc\nde" gives "abc" and leaves
        // "de".
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            seen.push_back(line);
            if (std::regex_search(line, wanted)) return line;
        }
        const int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (left <= 0 || output < 0) return {};
        pollfd fd{output, POLLIN, 0};
        if (poll(&fd, 1, left) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got <= 0) {
            close(output);
            output = -1;
            continue;
        }
        pending.append(buffer, size_t(got));
    }
}

std::string ChildProcess::Seen() const {
    std::string all;
    for (const auto& line : seen) all += line + "\n";
    return all;
}

// Writes straight to the descriptor, because a forked child leaves through _exit, which would drop
// text still held in a stdio buffer.
void Say(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(1, text.data(), text.size());
}

std::string ExpectLine(ChildProcess& process, const std::string& pattern, double seconds) {
    std::string line = process.Expect(pattern, seconds);
    EXPECT_FALSE(line.empty()) << "waited for \"" << pattern << "\"; saw:\n" << process.Seen();
    return line;
}

// Finds the program beside the running test binary, whatever the working directory, and returns
// the port the service reports, or 0 if no such line comes within 30 seconds.
uint16_t StartServiceProgram(ChildProcess& server, const std::filesystem::path& dataDir, uint16_t port,
                             std::vector<std::string> more) {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvamel-server";
    std::vector<std::string> args = {program.string(), "--listen", "127.0.0.1:" + std::to_string(port),
                                     "--data-dir", dataDir.string()};
    args.insert(args.end(), more.begin(), more.end());
    server.Exec(std::move(args));
    const std::string line = server.Expect("listening on https://127\\.0\\.0\\.1:(\\d+)", 30);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(":(\\d+)$"))) return 0;
    return uint16_t(std::stoi(match[1]));
}

}  // namespace qz::server::testing
