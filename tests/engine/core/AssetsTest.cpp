/*
 * Loads small files from a temporary folder through Assets and checks the handles that come back.
 * A load finishes while frames go by, so the tests call WaitFor before they read a status or
 * result. The loader for .word files is registered in SetUp and turns bytes into a Word, or throws
 * to make a load fail. Assets made in code skip both the file and the wait.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace qz::engine {
namespace {

class Word : public Asset {
public:
    std::string text;
};

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("assets-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "words");
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before anything loads it.
        std::ofstream(folder / "words" / "hello.word") << "hello";
        std::ofstream(folder / "words" / "broken.word") << "";
        std::ofstream(folder / "table.json") << "{}";
        Assets::SetRoot(folder);
        Assets::RegisterLoader<Word>({".word"}, [](const std::string&, std::vector<uint8_t> bytes) {
            // The message thrown here has to reach the log line that the failure test reads.
            if (bytes.empty()) throw std::runtime_error("an empty word");
            auto word = std::make_shared<Word>();
            word->text.assign(bytes.begin(), bytes.end());
            return word;
        });
        Log::SetConsole(false);
    }
    void TearDown() override {
        Log::SetConsole(true);
        // Assets lets go of its root and loaders before the folder is removed.
        Assets::Reset();
        std::filesystem::remove_all(folder);
        TaskScheduler::DestroyAll();
    }
    // Sleeps in real time for the loading thread and runs frames for the waiting tasks. It gives
    // up after 500 rounds, so the handle may still be unfinished and callers check its status.
    static void WaitFor(const AssetHandle& handle) {
        for (int i = 0; i < 500 && !handle.IsDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Time::AdvanceFrame(0.016);
            TaskScheduler::RunFrameWaits();
        }
    }
    std::filesystem::path folder;
};

TEST_F(AssetsTest, LoadsByAddressOffTheMainThreadWithTheLoaderOfItsType) {
    AssetHandle handle = Assets::Load("words/hello.word");
    EXPECT_FALSE(handle.IsDone());
    WaitFor(handle);
    ASSERT_EQ(handle.GetStatus(), AssetHandle::Status::Succeeded);
    EXPECT_EQ(handle.Result<Word>()->text, "hello");
    EXPECT_EQ(handle.Result<BinaryAsset>(), nullptr);  // not of that type
    AssetHandle table = Assets::Load("table.json");
    WaitFor(table);
    // No loader is registered for .json here, and the file comes back as plain bytes.
    EXPECT_EQ(table.Result<BinaryAsset>()->Text(), "{}");
    // A released handle turns invalid and gives a null result; it can still be asked.
    handle.Release();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Result<Word>(), nullptr);
}

TEST_F(AssetsTest, FailuresNameTheAddressAndTheReason) {
    std::vector<std::string> errors;
    int listener = Log::AddListener([&](LogLevel, std::string_view line) { errors.emplace_back(line); });
    // A file that is not there, a loader that throws, a path that climbs out of the root and an
    // absolute path. The last usually exists on Unix, so it must fail for being outside the root.
    for (const char* address : {"words/missing.word", "words/broken.word", "../escape.word", "/etc/passwd"}) {
        AssetHandle handle = Assets::Load(address);
        WaitFor(handle);
        EXPECT_EQ(handle.GetStatus(), AssetHandle::Status::Failed) << address;
        EXPECT_FALSE(handle.Error().empty());
    }
    // The listener writes to a local vector, so it is removed before that goes out of scope.
    Log::RemoveListener(listener);
    // One line for each failure, in the order of the addresses, since each load is waited for
    // before the next. The checks below index into the list, hence the assert.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[1].find("words/broken.word"), std::string::npos);
    EXPECT_NE(errors[1].find("an empty word"), std::string::npos);
}

TEST_F(AssetsTest, AssetsMadeInCodeWinOverFiles) {
    Assets::RegisterMaker("words/hello.word", [](const std::string&) {
        auto word = std::make_shared<Word>();
        word->text = "made";
        return word;
    });
    AssetHandle handle = Assets::Load("words/hello.word");
    // No WaitFor: an asset from a maker is ready when Load returns.
    ASSERT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Result<Word>()->text, "made");
    // The maker did not set the address; loading did.
    EXPECT_EQ(handle.Result<Word>()->Address(), "words/hello.word");
}

}  // namespace
}  // namespace qz::engine
