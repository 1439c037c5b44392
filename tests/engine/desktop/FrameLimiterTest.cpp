/*
 * Checks frame pacing against the real clock, and the opening of web addresses against a small
 * script put in the place of the system's opener. The script writes its arguments to a file, which
 * the test waits for and compares with the address it passed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/desktop/FrameLimiter.h"
#include "engine/desktop/OpenUrl.h"
#include "tests/engine/desktop/TestDisplay.h"

namespace qz::engine::desktop {
namespace {

using namespace std::chrono;

TEST(FrameLimiter, HoldsTheRateAndDoesNotCatchUpAfterALateFrame) {
    FrameLimiter limiter;
    limiter.SetRate(100);
    // The first call gives the limiter a starting point, so the ten that follow measure whole
    // periods: 10 times 10 ms, with 5 ms of slack.
    limiter.Wait();
    auto start = steady_clock::now();
    for (int i = 0; i < 10; ++i) limiter.Wait();
    EXPECT_GE(steady_clock::now() - start, milliseconds(95));

    std::this_thread::sleep_for(milliseconds(60));  // a slow frame
    start = steady_clock::now();
    limiter.Wait();  // no wait: it is late already
    limiter.Wait();  // then one whole period, not a burst of quick frames
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(9));

    limiter.SetRate(0);
    start = steady_clock::now();
    // A rate of 0 means no limit: a hundred calls must return almost at once.
    for (int i = 0; i < 100; ++i) limiter.Wait();
    EXPECT_LT(steady_clock::now() - start, milliseconds(20));
}

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
    for (const char* good : {"https://example.com/", "http://example.com/a?b=c&d=e", "HTTPS://example.com"})
        EXPECT_TRUE(IsOpenableUrl(good)) << good;
    // Refused are other schemes, an address without a host, spaces and line breaks, and text an
    // opener would take for an option.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "--help", "https://",
                            "https:///path", "https://example.com/a b", "https://example.com/\n", "ftp://x"})
        EXPECT_FALSE(IsOpenableUrl(bad)) << bad;
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
}

TEST(OpenUrl, TheAddressReachesTheOpenerAsOneArgument) {
    // A stand-in opener on PATH that writes down the arguments it got.
    auto folder = std::filesystem::temp_directory_path() / ("open-url-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto log = folder / "args";
    {
        // The block closes the script before it is run; Linux will not execute a file that is
        // still open for writing.
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << log.string() << "'\n";
    }
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    // The folder goes first so that its xdg-open is found ahead of an installed one.
    std::string path = folder.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    testing::ScopedEnv scopedPath("PATH", path);

    // Each of ; $ | ` and & means something to a shell, so the address arrives whole only if no
    // shell reads it.
    const std::string url = "https://example.com/a;touch$IFS/tmp/x|`id`&b=1";
    ASSERT_TRUE(OpenUrl(url));
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    // The shell creates the log before printf fills it, so its existence alone does not mean that
    // both lines are there.
    std::this_thread::sleep_for(milliseconds(50));
    std::ifstream in(log);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qz::engine::desktop
