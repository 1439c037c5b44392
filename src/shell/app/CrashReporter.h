// The crash log: errors with their stack, the scene that was running, chosen log lines and, on a fatal
// signal, the stack of the crash, written to a file in the state folder that never grows past its limit
// (the previous file is kept once as crash.log.1). Nothing leaves the machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qz {

class CrashReporter {
public:
    static constexpr size_t SizeLimit = 512 * 1024;  // bytes of one file
    static constexpr const char* FileName = "crash.log";

    // Opens the log in `folder` and hooks the engine's log, the scene loads and the fatal signals. A
    // second call moves the log to the new folder.
    static void Start(const std::filesystem::path& folder);
    static void Stop();
    static bool IsStarted();
    static std::filesystem::path FilePath();

    // One line in the log.
    static void Log(std::string_view line);
    // A named value written with every later report ("scene").
    static void SetCustomKey(std::string_view key, std::string_view value);
    // An error as a report: its message, a line break, and the stack trace.
    static void LogException(std::string_view message);
};

}  // namespace qz
