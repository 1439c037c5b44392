/*
 * Tests that a save file is replaced as a whole or not at all. ReplaceFileContent writes to
 * "User.sav.tmp" and then renames it over the target, so the tests block that temporary name, or
 * kill a child process at the rename or at varied times, and read the file back from the parent.
 * The last test covers MoveFileAside, which frees the path and keeps the content.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "foundation/save/SaveFile.h"

namespace qz::save {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; what an earlier process with the same id left is removed first.
        folder = fs::temp_directory_path() / fmt::format("korvamel-savefile-{}", ::getpid());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "User.sav";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<fs::path> Files() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        std::ranges::sort(names);
        return names;
    }

    // Runs `body` in a child process and returns how it ended.
    template <typename Body>
    static int InChild(Body body, std::chrono::milliseconds killAfter = {}) {
        pid_t child = ::fork();
        // The child must not return into the test runner. It ends by _exit, which skips the exit
        // handlers and buffered output it shares with the parent, and only its wait status gets
        // back.
        if (child == 0) {
            body();
            ::_exit(0);
        }
        // A zero killAfter means the body ends the child by itself.
        if (killAfter.count() > 0) {
            std::this_thread::sleep_for(killAfter);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    fs::path folder, path;
};

TEST_F(SaveFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
    // A missing file reads as nullopt, while the empty file further down reads as empty bytes;
    // callers can tell the two apart.
    EXPECT_EQ(ReadFileContent(path), std::nullopt);
    ReplaceFileContent(path, Bytes(1000, 1));
    ReplaceFileContent(path, Bytes{1, 2, 3});
    EXPECT_EQ(ReadFileContent(path), (Bytes{1, 2, 3}));
    ReplaceFileContent(path, Bytes{});
    EXPECT_EQ(ReadFileContent(path), Bytes{});
    EXPECT_EQ(Files(), std::vector<fs::path>{"User.sav"});
}

TEST_F(SaveFileTest, CreatesAMissingDataFolder) {
    fs::path nested = folder / "a" / "b" / "User.sav";
    ReplaceFileContent(nested, Bytes{9});
    EXPECT_EQ(ReadFileContent(nested), Bytes{9});
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldFile) {
    ReplaceFileContent(path, Bytes{1, 2, 3});
    fs::create_directory(folder / "User.sav.tmp");  // the temporary name is taken by a folder
    EXPECT_THROW(ReplaceFileContent(path, Bytes{4, 5}), std::system_error);
    EXPECT_EQ(ReadFileContent(path), (Bytes{1, 2, 3}));
}

TEST_F(SaveFileTest, AProcessKilledBeforeTheRenameLeavesTheOldContent) {
    ReplaceFileContent(path, Bytes{1, 2, 3});
    int status = InChild([&] {
        // Set in the child only, so the parent's own writes stay without the hook. It returns 0
        // for the steps before the rename, which then run as usual.
        SetWriteFaults([](WriteStep step, size_t&) {
            if (step == WriteStep::Rename) ::raise(SIGKILL);
            return 0;
        });
        ReplaceFileContent(path, Bytes(50000, 7));
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileContent(path), (Bytes{1, 2, 3}));

    // The next save runs over the stale temporary file.
    ReplaceFileContent(path, Bytes{4});
    EXPECT_EQ(ReadFileContent(path), Bytes{4});
    EXPECT_EQ(Files(), std::vector<fs::path>{"User.sav"});
}

TEST_F(SaveFileTest, AProcessKilledAtAnyMomentLeavesOneWholeVersion) {
    // The versions differ in fill byte and by 5 bytes in length, so a mixed or partly written file
    // equals neither.
    const Bytes first(3 << 20, 0xA1), second((3 << 20) + 5, 0xB2);
    ReplaceFileContent(path, first);
    for (int round = 0; round < 8; ++round) {
        // The child writes without end until it is killed, after 5 ms in the first round and 54 ms
        // in the last, to hit different points of a write.
        int status = InChild(
            [&] {
                for (int i = 0;; ++i) ReplaceFileContent(path, i % 2 ? first : second);
            },
            std::chrono::milliseconds(5 + 7 * round));
        ASSERT_TRUE(WIFSIGNALED(status));
        std::optional<Bytes> now = ReadFileContent(path);
        ASSERT_TRUE(now);
        EXPECT_TRUE(*now == first || *now == second) << "round " << round << ": " << now->size() << " bytes";
    }
}

TEST_F(SaveFileTest, MovesAFileAsideUnderAFreshName) {
    EXPECT_EQ(MoveFileAside(path, "unreadable"), std::nullopt);
    ReplaceFileContent(path, Bytes{1});
    std::optional<fs::path> first = MoveFileAside(path, "unreadable");
    ReplaceFileContent(path, Bytes{2});
    std::optional<fs::path> second = MoveFileAside(path, "unreadable");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(first->filename().string().starts_with("User-unreadable-"));
    EXPECT_EQ(first->extension(), ".sav");
    EXPECT_EQ(ReadFileContent(*first), Bytes{1});
    EXPECT_EQ(ReadFileContent(*second), Bytes{2});
}

}  // namespace
}  // namespace qz::save
