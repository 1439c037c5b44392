/*
 * Appends reports to one log file and hooks the places where errors surface: the engine's log,
 * scene loads, std::terminate and fatal signals. Ordinary writes go through WriteLocked with the
 * shared state's mutex held, and WriteLocked rotates the file first when it is full. The signal
 * handler takes no lock and formats nothing; it uses a separate copy of the descriptor. Start
 * opens the file before it adds hooks, and Stop removes the listeners before it closes the file.
 */
#include "shell/app/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace qz {
namespace {

// A negative fd means that no file is open, and a negative listener or sceneHandler that the hook
// is not registered.
struct State {
    std::mutex mutex;
    std::filesystem::path file;
    int fd = -1;
    int listener = -1;
    int sceneHandler = -1;
    std::map<std::string, std::string, std::less<>> keys;
    bool inside = false;  // a line about the log itself must not come back into it
};

State& Shared() {
    static State* state = new State();  // lives on for the fatal signal handler
    return *state;
}

// Copy of State::fd for OnFatalSignal, which cannot wait for a mutex that the crashed thread may
// hold. Whoever changes State::fd must change this too.
volatile int fatalFd = -1;

std::string StackTrace() {
    void* frames[48];
    int count = backtrace(frames, 48);
    char** names = backtrace_symbols(frames, count);
    std::string out;
    // Starts at 2 to leave out the innermost frames, which belong to the reporting itself. A null
    // names array gives an empty trace, and freeing null does nothing.
    for (int i = 2; i < count && names; ++i) out += fmt::format("  at {}\n", names[i]);
    std::free(names);
    return out;
}

void Rotate(State& state) {
    if (state.fd < 0) return;
    off_t size = ::lseek(state.fd, 0, SEEK_END);
    // A file of 524288 bytes or more is moved to crash.log.1, replacing the one before it; a
    // smaller one stays in use.
    if (size < static_cast<off_t>(CrashReporter::SizeLimit)) return;
    ::close(state.fd);
    std::filesystem::path old = state.file;
    old += ".1";
    std::error_code ec;
    // The error code keeps a failed rename from throwing; the open below then goes on appending to
    // the same file.
    std::filesystem::rename(state.file, old, ec);
    state.fd = ::open(state.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    fatalFd = state.fd;
}

void WriteLocked(State& state, std::string_view text) {
    // Without an open file the text is dropped, so callers may log before Start or after Stop.
    if (state.fd < 0) return;
    // A single report larger than a whole file is cut, so the limit holds.
    std::string_view body = text.substr(0, CrashReporter::SizeLimit / 2);
    Rotate(state);
    ssize_t written = ::write(state.fd, body.data(), body.size());
    (void)written;
}

// An exception that nothing caught ends the game: report it as fatal before the default handler runs.
std::terminate_handler previousTerminate = nullptr;

void OnTerminate() {
    std::string what = "terminated";
    // Rethrowing is the way to reach the exception's message; an exception not derived from
    // std::exception has none to read.
    if (std::exception_ptr error = std::current_exception()) try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = std::string("uncaught exception: ") + e.what();
        } catch (...) {
            what = "uncaught exception";
        }
    CrashReporter::LogException("fatal " + what);
    // The handler normally aborts. The resulting SIGABRT reaches OnFatalSignal while that is
    // installed, so a raw stack follows the report.
    if (previousTerminate) previousTerminate();
    std::abort();
}

void OnFatalSignal(int signal) {
    int fd = fatalFd;
    if (fd >= 0) {
        const char header[] = "fatal signal\n";
        ssize_t written = ::write(fd, header, sizeof header - 1);
        (void)written;
        void* frames[64];
        int count = backtrace(frames, 64);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate memory,
        // which may be corrupt by now.
        backtrace_symbols_fd(frames, count, fd);
    }
    // With the default action restored, raising the signal again ends the process with its
    // original cause instead of entering this handler once more.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void CrashReporter::Start(const std::filesystem::path& folder) {
    State& state = Shared();
    bool opened = false;
    {
        std::lock_guard lock(state.mutex);
        if (state.fd >= 0) ::close(state.fd);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        state.file = folder / FileName;
        state.fd = ::open(state.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        fatalFd = state.fd;
        opened = state.fd >= 0;
    }
    // Outside the lock: the log's listeners take it too.
    if (!opened) {
        engine::Log::Warning("the crash log {} cannot be written", (folder / FileName).string());
        return;
    }
    // Registered once and kept when a second Start moves the log, so an error is not reported
    // twice.
    if (state.listener < 0)
        state.listener = engine::Log::AddListener([](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) LogException(text);
        });
    if (state.sceneHandler < 0)
        state.sceneHandler = engine::SceneManager::Loaded().Subscribe([](engine::Scene& scene) {
            SetCustomKey("scene", scene.Name());
            Log("scene loaded: " + scene.Name());
        });
    SetCustomKey("scene", engine::SceneManager::ActiveName());
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, OnFatalSignal);
    // Taking OnTerminate as its own predecessor would make it call itself without end.
    if (std::get_terminate() != OnTerminate) previousTerminate = std::set_terminate(OnTerminate);
}

void CrashReporter::Stop() {
    State& state = Shared();
    if (state.listener >= 0) engine::Log::RemoveListener(state.listener);
    if (state.sceneHandler >= 0) engine::SceneManager::Loaded().Unsubscribe(state.sceneHandler);
    state.listener = state.sceneHandler = -1;
    std::lock_guard lock(state.mutex);
    fatalFd = -1;
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    state.keys.clear();
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
}

bool CrashReporter::IsStarted() {
    std::lock_guard lock(Shared().mutex);
    return Shared().fd >= 0;
}

std::filesystem::path CrashReporter::FilePath() {
    std::lock_guard lock(Shared().mutex);
    return Shared().file;
}

void CrashReporter::Log(std::string_view line) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    WriteLocked(state, fmt::format("{}\n", line));
}

void CrashReporter::SetCustomKey(std::string_view key, std::string_view value) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    // A later value replaces the earlier one, and keys set before Start are kept for the first
    // report.
    state.keys[std::string(key)] = std::string(value);
}

void CrashReporter::LogException(std::string_view message) {
    State& state = Shared();
    std::string trace = StackTrace();
    std::lock_guard lock(state.mutex);
    if (state.inside) return;
    state.inside = true;
    std::string keys;
    // With scene set to Title, the report begins "error [scene=Title]", then come the message and
    // the stack on lines of their own.
    for (const auto& [key, value] : state.keys) keys += fmt::format("[{}={}]", key, value);
    WriteLocked(state, fmt::format("error {}\n{}\n{}", keys, message, trace));
    state.inside = false;
}

}  // namespace qz
