/*
 * Gives window tests a private X server and, on top of it, a running input method, both as child
 * processes that end with their owning objects. The two share state through the process
 * environment: variables are overridden here, then inherited by programs started later. The
 * display has to be up before the input method is built. Constructors report failure through an
 * error text instead of throwing.
 */
#include "TestDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Xlib's macros (None, Success, Bool) stay inside this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

extern char** environ;

namespace qz::engine::desktop::testing {

// Keeps the old value before changing the variable, and keeps "not set" apart from "set but empty"
// so that the destructor can restore either. Overrides of the same variable must end in reverse
// order.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name(std::move(name)) {
    // The parameter hides the member and has been moved from, so the member needs this->.
    if (const char* old = std::getenv(this->name.c_str())) previous = old;
    if (value) {
        setenv(this->name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(this->name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous) {
        setenv(name.c_str(), previous->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

namespace {

// Looks the program up on PATH and returns its pid, or -1 if it could not be started. The argv
// pointers borrow from the arguments, which must outlive the call. The caller has to wait for the
// child.
pid_t Spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

}  // namespace

XvfbDisplay::XvfbDisplay(IVec2 size) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return;
    }
    // Xvfb writes the display number it found free to the descriptor it is given, and goes when the
    // test does, however the test ends.
    std::string screen = std::to_string(size.x) + "x" + std::to_string(size.y) + "x24";
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[1], 3);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early shows up as end of file instead
    // of using up the whole timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        error = "could not start Xvfb";
        return;
    }
    std::string number;
    // The ten seconds apply to each byte, not to the whole number. Reading "99" and a newline
    // gives the name ":99".
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start (is it installed?)";
        return;
    }
    name = ":" + number;
    // Set only once the server has answered, so a failed start leaves the environment as it was.
    // With the other two variables cleared, SDL is not steered to another driver or a Wayland
    // session.
    display.emplace("DISPLAY", name);
    driver.emplace("SDL_VIDEODRIVER", std::nullopt);
    wayland.emplace("WAYLAND_DISPLAY", std::nullopt);
}

XvfbDisplay::~XvfbDisplay() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

bool XvfbDisplay::Capture(const std::string& path) const {
    Display* x = XOpenDisplay(name.c_str());
    if (!x) return false;
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, root, &attributes);
    XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    bool written = false;
    if (image) {
        std::vector<unsigned char> rgb;
        rgb.reserve(size_t(attributes.width) * attributes.height * 3);
        for (int y = 0; y < attributes.height; ++y) {
            for (int x0 = 0; x0 < attributes.width; ++x0) {
                // Takes red, green and blue from the high to the low byte, as in a 24-bit screen:
                // 0x40804d becomes 64, 128, 77.
                unsigned long pixel = XGetPixel(image, x0, y);
                rgb.push_back((pixel >> 16) & 0xff);
                rgb.push_back((pixel >> 8) & 0xff);
                rgb.push_back(pixel & 0xff);
            }
        }
        written = stbi_write_png(path.c_str(), attributes.width, attributes.height, 3, rgb.data(),
                                 attributes.width * 3) != 0;
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return written;
}

// Asks the window to close as a window manager would, with a WM_DELETE_WINDOW message. Only direct
// children of the root are searched, and the first exact title match gets it; false means nothing
// was sent.
bool XvfbDisplay::RequestClose(const std::string& title) const {
    Display* x = XOpenDisplay(name.c_str());
    if (!x) return false;
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
        Atom remove = XInternAtom(x, "WM_DELETE_WINDOW", False);
        for (unsigned i = 0; i < count && !sent; ++i) {
            char* windowName = nullptr;
            if (XFetchName(x, children[i], &windowName) && windowName && title == windowName) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = long(remove);
                event.xclient.data.l[1] = CurrentTime;
                sent = XSendEvent(x, children[i], False, NoEventMask, &event) != 0;
            }
            if (windowName) XFree(windowName);
        }
        if (children) XFree(children);
    }
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

InputMethod::InputMethod(const XvfbDisplay& display) {
    if (!display.Started()) {
        error = "no display";
        return;
    }
    if (access("/usr/bin/ibus-daemon", X_OK) != 0 || access("/usr/libexec/ibus-engine-anthy", X_OK) != 0 ||
        access("/usr/bin/dbus-run-session", X_OK) != 0) {
        error = "IBus with Anthy is not installed";
        return;
    }
    char pattern[] = "/tmp/input-method-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "no folder for the input method's settings";
        return;
    }
    folder = pattern;
    // These must be set before the fork so that the daemon inherits them.
    config.emplace("XDG_CONFIG_HOME", folder);
    cache.emplace("XDG_CACHE_HOME", folder + "/cache");
    module.emplace("SDL_IM_MODULE", "ibus");

    group = fork();
    if (group == 0) {
        setpgid(0, 0);  // the daemon and all it starts go together
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        // The engine is a script for the system's own Python, whatever else is on PATH.
        setenv("PATH", "/usr/bin:/bin", 1);
        execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", "ibus-daemon", "--xim", "--replace",
              "--cache=refresh", "--panel=disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (group < 0) {
        error = "could not start IBus";
        return;
    }
    // Parent and child both set the group, so it exists whichever of them runs first.
    setpgid(group, group);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string engine;
    // The daemon needs time to come up, so the request is repeated until the engine reported back
    // is the one asked for. The answer is cleared each round because RunProgram appends to it.
    while (std::chrono::steady_clock::now() < end) {
        RunProgram({"ibus", "engine", "anthy"});
        engine.clear();
        RunProgram({"ibus", "engine"}, engine);
        if (engine == "anthy\n") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error = "IBus did not take the Anthy engine (it said '" + engine + "')";
}

InputMethod::~InputMethod() {
    if (group > 0) {
        // The negative pid signals the whole group, so the daemon goes along with the session that
        // started it.
        kill(-group, SIGTERM);
        int status = 0;
        waitpid(group, &status, 0);
    }
    if (!folder.empty()) {
        std::error_code ignored;
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder, ignored);
    }
}

// Appends the program's standard output to the string; standard error is left alone. Returns the
// exit code, or -1 if the program could not start or was ended by a signal.
int RunProgram(const std::vector<std::string>& arguments, std::string& output) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t pid = Spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the read loop would never see end of file, as the parent itself would still
    // hold a write end.
    close(fds[1]);
    char buffer[256];
    ssize_t got = 0;
    while (pid > 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(got));
    close(fds[0]);
    if (pid < 0) return -1;
    int status = 0;
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // otherwise block for good.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& arguments) {
    pid_t pid = Spawn(arguments, nullptr);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qz::engine::desktop::testing
