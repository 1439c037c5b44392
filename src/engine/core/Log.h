// The engine's log: three levels, a filter that release builds raise to errors, and listeners (the crash
// log, tests) that see every line that passes the filter. Safe to call from any thread.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace qz::engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

using Listener = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view text);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Lines below `lowest` are dropped before they reach the console or any listener.
void SetFilter(LogLevel lowest);
LogLevel Filter();

// Whether lines also go to standard error (on by default; tests that expect errors may turn it off).
void SetConsole(bool on);

// Returns an id for RemoveListener. Listeners run on the writing thread, one line at a time.
int AddListener(Listener listener);
void RemoveListener(int id);

}  // namespace Log
}  // namespace qz::engine
