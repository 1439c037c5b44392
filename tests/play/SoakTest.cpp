// A short run of the long random-input session: a few seeds on the flat screen and in the headset, each a
// couple of minutes of game time. No crash, no error in the log, and every screen it meets can be left.
#include <gtest/gtest.h>

#include "tests/play/SoakRun.h"

namespace qz::play {
namespace {

struct Case {
    uint64_t seed;
    bool headset;
};

class SoakTest : public ::testing::TestWithParam<Case> {};

TEST_P(SoakTest, RandomInputFindsNoFault) {
    SoakOptions options;
    options.seed = GetParam().seed;
    options.headset = GetParam().headset;
    options.gameSeconds = 150;
    options.wallSeconds = 100;  // a slow machine plays less, never longer
    const SoakReport report = RunSoak(options);
    EXPECT_TRUE(report.faults.empty()) << Describe(report);
    // It got past the splash and played: a driver that never leaves the first screen tests nothing.
    EXPECT_GE(report.sceneChanges, 2) << Describe(report);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest,
                         // 11 and 16 once left a table as it opened, and the cancelled opening was logged as
                         // a failure.
                         ::testing::Values(Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true},
                                           Case{11, false}, Case{16, true}),
                         [](const auto& info) {
                             return std::string(info.param.headset ? "Headset" : "Flat") +
                                    std::to_string(info.param.seed);
                         });

TEST(SoakMemory, GrowthAfterWarmUpIsCaughtAndAPlateauIsNot) {
    auto samples = [](size_t growPerChange, size_t objectsPerChange) {
        std::vector<MemorySample> out;
        for (int change = 0; change < 120; ++change) {
            const size_t c = static_cast<size_t>(change);
            // Caches fill over the first changes, then level off; a leak keeps on.
            const size_t cache = std::min<size_t>(c, 30) * 1024 * 1024;
            out.push_back({change, change % 2 ? "Title" : "GameFree", change * 30.0, 0,
                           200u * 1024 * 1024 + cache + c * growPerChange, 900 + c * objectsPerChange, 10});
        }
        return out;
    };
    EXPECT_TRUE(JudgeMemory(samples(0, 0), 20).empty());
    EXPECT_FALSE(JudgeMemory(samples(1024 * 1024, 0), 20).empty());  // a MiB each change
    const auto objects = JudgeMemory(samples(0, 3), 20);             // three objects left behind each change
    ASSERT_FALSE(objects.empty());
    EXPECT_NE(objects.front().find("objects"), std::string::npos);
    EXPECT_TRUE(JudgeMemory(samples(1024 * 1024, 3), 200).empty());  // too few samples to tell
}

TEST(SoakLog, OnlyTheLinesOfNormalPlayAreExpected) {
    EXPECT_FALSE(IsExpectedError("qz::Meat on 'Meat': bad_function_call"));
    EXPECT_FALSE(IsExpectedError("building scene 'Title' failed: boom"));
}

}  // namespace
}  // namespace qz::play
