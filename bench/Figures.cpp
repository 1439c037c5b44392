/*
 * Reduces repeated measurements to a median with its extremes, prints them as rows of a Markdown
 * table, and asks the system about the machine and this process. A caller collects its numbers in
 * a vector, passes them through SpreadOf and Describe, and hands the text to Row with its own
 * verdict on the target. Nothing is kept between calls, so no order is needed among them.
 */
#include "bench/Figures.h"

#include <fmt/format.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qz::bench {

Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count has no middle value, so the two around the middle are averaged: 4, 1, 3, 2
    // sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    s.runs = static_cast<int>(n);
    return s;
}

std::string Describe(const Spread& spread, int decimals) {
    if (spread.runs == 0) return "not measured";
    if (spread.runs == 1) return fmt::format("{:.{}f}", spread.median, decimals);
    return fmt::format("{:.{}f} ({:.{}f}–{:.{}f}, {} runs)", spread.median, decimals, spread.low, decimals,
                       spread.high, decimals, spread.runs);
}

void Row(const std::string& what, const std::string& target, const std::string& measured, bool met) {
    std::printf("| %s | %s | %s | %s |\n", what.c_str(), target.c_str(), measured.c_str(),
                met ? "met" : "NOT met");
    // Into a pipe stdio holds its output back in blocks; flushing lets a parent that waits line by
    // line see the row as soon as it is measured.
    std::fflush(stdout);
}

void Note(const std::string& what, const std::string& measured) {
    std::printf("| %s | – | %s | – |\n", what.c_str(), measured.c_str());
    std::fflush(stdout);
}

std::string Load() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "load unknown";
    return fmt::format("load {:.2f} {:.2f} {:.2f}", load[0], load[1], load[2]);
}

std::string Machine() {
    std::string model = "unknown processor";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return fmt::format("{}, {} of {} cores allowed, {}", model, allowed, online, Load());
}

std::string MemoryNow() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    const double residentMiB =
        static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576;
    // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so the
    // heap is the sum of both.
    const struct mallinfo2 heap = mallinfo2();
    return fmt::format("resident {:.0f} MiB (peak {:.0f}), heap {:.0f} MiB", residentMiB, PeakResidentMiB(),
                       static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576);
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace qz::bench
