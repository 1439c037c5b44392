#include "tests/server/TestClock.h"

#include <unistd.h>

#include <random>

namespace qz::server::testing {

TestClock::TestClock() {
    Set(At(2026, 12, 28, 23, 59, 50));
}

TestClock::TimePoint TestClock::At(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return TimePoint(date) + hours(hour) + minutes(minute) + seconds(second);
}

TempFolder::TempFolder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           fmt::format("korvamel-server-test-{}-{:08x}", getpid(), random());
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Economy TestEconomy() {
    Economy economy;
    economy.drawPrice = 100;
    economy.modeUnlockPrice = 300;
    economy.slotPrices = {200, 400, 800, 1600};
    return economy;
}

}  // namespace qz::server::testing
