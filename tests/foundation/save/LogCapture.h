// Collects the log lines written while it lives, for tests that expect a warning or its absence.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace qz::testing {

class LogCapture {
public:
    // The listener holds this object's address until the destructor removes it by its id. The text
    // arrives as a view, so it is copied to outlast the call.
    LogCapture() {
        id = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex);
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(id); }

    // Matches the whole line and its level, not a part of the text.
    bool Has(engine::LogLevel level, std::string_view text) const {
        std::lock_guard lock(mutex);
        return std::ranges::any_of(
            lines, [&](const Line& line) { return line.level == level && line.text == text; });
    }
    int Count(engine::LogLevel level) const {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::ranges::count(lines, level, &Line::level));
    }

private:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    // Guards the lines between a thread that logs and the test that reads; mutable so that the
    // const queries can lock it.
    mutable std::mutex mutex;
    std::vector<Line> lines;
    int id = 0;
};

}  // namespace qz::testing
