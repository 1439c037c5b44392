// A wall clock that tests set by hand, and a fresh folder for each test's files.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "server/Economy.h"
#include "server/Store.h"

namespace qz::server::testing {

class TestClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // 2026-12-28 23:59:50 UTC unless told otherwise.
    TestClock();
    void Set(TimePoint when) { now = when.time_since_epoch().count(); }
    void Advance(std::chrono::seconds by) {
        now += std::chrono::duration_cast<TimePoint::duration>(by).count();
    }
    TimePoint Now() const { return TimePoint(TimePoint::duration(now.load())); }
    WallClock AsWallClock() {
        return [this] { return Now(); };
    }

    static TimePoint At(int year, unsigned month, unsigned day, int hour, int minute, int second);

private:
    std::atomic<TimePoint::rep> now;
};

// A folder under the system's temporary folder, removed with this object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The prices of the game's own table, as the service reads them.
Economy TestEconomy();

}  // namespace qz::server::testing
