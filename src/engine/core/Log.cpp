/*
 * Passes each line that clears the filter to standard error and then to the listeners, in the
 * order they were added. One mutex guards the listener list and is held while a line goes out, so
 * lines from different threads don't interleave. The filter and console switch are atomics that
 * can change without that lock.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace qz::engine::Log {
namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

Sinks& TheSinks() {
    // Built on first use, so logging also works while other static objects are still being
    // constructed.
    static Sinks sinks;
    return sinks;
}

std::atomic<LogLevel> filter{LogLevel::Info};
std::atomic<bool> console{true};

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
    // Relies on the enum running from least to most severe; a dropped line never takes the lock.
    if (level < filter.load()) return;
    Sinks& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    if (console.load()) fmt::print(stderr, "{}{}\n", Prefix(level), text);
    // The mutex isn't recursive, so a listener must not log, add or remove listeners itself.
    for (auto& [id, listener] : sinks.listeners) listener(level, text);
}

void SetFilter(LogLevel lowest) {
    filter.store(lowest);
}
LogLevel Filter() {
    return filter.load();
}
void SetConsole(bool on) {
    console.store(on);
}

int AddListener(Listener listener) {
    Sinks& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.listeners.emplace_back(sinks.nextId, std::move(listener));
    // Ids count up from 1 and aren't reused, so a stale id can't remove a later listener.
    return sinks.nextId++;
}

void RemoveListener(int id) {
    Sinks& sinks = TheSinks();
    // Waits for a line in progress; an unknown id changes nothing.
    std::lock_guard lock(sinks.mutex);
    std::erase_if(sinks.listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace qz::engine::Log
