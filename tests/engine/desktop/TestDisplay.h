// Helpers for window tests: a private X server for one test, and environment variables set for the
// length of a scope.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine::desktop::testing {

// Sets (or with nothing, removes) an environment variable and puts the old value back at the end.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// An X server of its own, on a free display number, with DISPLAY pointing at it while it lives and
// the video driver left to choose. Error() says why it could not start.
class XvfbDisplay {
public:
    explicit XvfbDisplay(IVec2 size = {1280, 720});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Started() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const std::string& Name() const { return name; }
    // Writes what the whole screen shows to a PNG file; false if that failed.
    bool Capture(const std::string& path) const;
    // Asks the window of that title to close, as a window manager's close button does.
    bool RequestClose(const std::string& title) const;

private:
    pid_t pid = -1;
    std::string name;
    std::string error;
    std::optional<ScopedEnv> display, driver, wayland;
};

// An input method for one display: an IBus daemon with the Anthy engine for Japanese, on a session
// bus of its own, with its settings in a folder of its own. While it lives, windows opened in this
// process type through it.
class InputMethod {
public:
    explicit InputMethod(const XvfbDisplay& display);
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    bool Started() const { return error.empty(); }
    const std::string& Error() const { return error; }

private:
    pid_t group = -1;
    std::string folder;
    std::string error;
    std::optional<ScopedEnv> config, cache, module;
};

// Runs a program with its arguments (no shell), waits for it and returns its exit status; -1 if it
// could not be started. The second form also gives what it wrote to standard output.
int RunProgram(const std::vector<std::string>& arguments);
int RunProgram(const std::vector<std::string>& arguments, std::string& output);

}  // namespace qz::engine::desktop::testing
