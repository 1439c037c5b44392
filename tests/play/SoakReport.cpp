/*
 * Turns what a soak run gathered into verdicts and text. JudgeMemory sets early samples against
 * late ones and returns one sentence for each growth beyond its allowance, IsExpectedError decides
 * whether a logged error may pass, and Describe lays out the finished report for reading. Nothing
 * is kept between calls but the list of patterns, which is built on first use.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <regex>

#include "tests/play/SoakRun.h"

namespace qz::play {
namespace {

// Works on a copy, so the caller's order survives the sort. An even count gives the upper of the
// two middle values: {1, 2, 3, 4} gives values[2], which is 3.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

std::vector<std::string> JudgeMemory(const std::vector<MemorySample>& samples, int warmup) {
    std::vector<MemorySample> kept;
    for (const MemorySample& sample : samples)
        if (sample.change >= warmup) kept.push_back(sample);
    std::vector<std::string> out;
    // Fewer than thirty samples after warm-up give no verdict at all, neither on the heap nor on
    // the object counts.
    if (kept.size() < 30) return out;
    // The middle third is left out: of 100 samples, 0 to 32 are set against 67 to 99.
    const size_t third = kept.size() / 3;
    std::vector<double> early, late;
    for (size_t i = 0; i < third; ++i) early.push_back(static_cast<double>(kept[i].heapBytes));
    for (size_t i = kept.size() - third; i < kept.size(); ++i)
        late.push_back(static_cast<double>(kept[i].heapBytes));
    const double before = Median(early), after = Median(late);
    // Caches fill as new texts and pictures show; a leak keeps growing past them.
    const double allowed = 16.0 * 1024 * 1024 + 0.1 * before;
    // From 200 MiB the allowance is 16 + 20 = 36 MiB, so 236 MiB passes and 237 MiB is reported.
    if (after - before > allowed)
        out.push_back(fmt::format("the heap grew from {:.1f} MiB to {:.1f} MiB after warm-up",
                                  before / 1048576, after / 1048576));
    std::map<std::string, std::vector<double>> byScene;
    for (const MemorySample& sample : kept)
        byScene[sample.scene].push_back(static_cast<double>(sample.objects));
    for (const auto& [scene, counts] : byScene) {
        if (counts.size() < 6) continue;
        // With seven counts half is 3, and the fourth count is in neither median.
        const size_t half = counts.size() / 2;
        const double first = Median({counts.begin(), counts.begin() + static_cast<ptrdiff_t>(half)});
        const double last = Median({counts.end() - static_cast<ptrdiff_t>(half), counts.end()});
        // A scene that came up with 400 objects may gain 20 + 20 = 40, so 441 is reported.
        if (last - first > 20 + 0.05 * first)
            out.push_back(
                fmt::format("{} came up with {:.0f} objects early and {:.0f} later", scene, first, last));
    }
    return out;
}

bool IsExpectedError(const std::string& line) {
    static const std::vector<std::regex> expected = [] {
        std::vector<std::regex> out;
        for (const char* pattern : std::initializer_list<const char*>{
                 // Placeholder: filled as the runs show which lines belong to normal play.
                 "^$"})
            out.emplace_back(pattern);
        return out;
    }();
    return std::any_of(expected.begin(), expected.end(),
                       [&](const std::regex& pattern) { return std::regex_search(line, pattern); });
}

std::string Describe(const SoakReport& report) {
    std::string out = fmt::format(
        "seed {} ({}): {:.0f} s of game time in {:.0f} s, {} frames, {} scene changes, {} screens, {} "
        "way-out "
        "checks\n",
        report.seed, report.headset ? "headset" : "flat", report.gameSeconds, report.wallSeconds,
        report.frames, report.sceneChanges, report.screens, report.wayOutChecks);
    out += "scenes:";
    for (const auto& [scene, loads] : report.scenes) out += fmt::format(" {} {}", scene, loads);
    out += "\n";
    auto line = [&](const char* when, const MemorySample& s) {
        out += fmt::format(
            "memory {}: change {}, {}, resident {:.1f} MiB, heap {:.1f} MiB, {} objects, {} tasks\n", when,
            s.change, s.scene, s.residentBytes / 1048576.0, s.heapBytes / 1048576.0, s.objects, s.tasks);
    };
    if (!report.memory.empty()) {
        line("at start", report.memory.front());
        const auto warm = std::find_if(report.memory.begin(), report.memory.end(),
                                       [](const MemorySample& s) { return s.change >= WarmUpChanges; });
        // A run that ended before the warm-up was over has no such sample, and the line is left
        // out.
        if (warm != report.memory.end()) line("after warm-up", *warm);
        line("at the end", report.memory.back());
    }
    out += fmt::format("{} faults\n", report.faults.size());
    for (const std::string& fault : report.faults) out += "  " + fault + "\n";
    return out;
}

}  // namespace qz::play
