/*
 * Runs SaveManager through the standalone controller on a real file: saving, loading, queued
 * saves, failures and the exit path. Work goes on in tasks that need frames to finish, so the
 * tests drive them with Await or RunUntilDone and then look at the task, the log lines and the
 * file's bytes. Loads tell three cases apart: nothing stored, a file that fails to decrypt, and
 * one that decrypts but is no valid record.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "foundation/save/SaveController_Standalone.h"
#include "foundation/save/SaveFile.h"
#include "foundation/save/SaveManager.h"
#include "tests/foundation/save/FrameTasks.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz::save {
namespace {

namespace fs = std::filesystem;
using testing::Await;
using testing::RunUntilDone;
using Bytes = std::vector<uint8_t>;
using engine::LogLevel;

// A small stand-in for the game's save data.
struct Note {
    static constexpr int SlotCount = 2;
    std::optional<std::string> text;
    int32_t count = 0;
    void WriteTo(RecordWriter& out) const {
        out.Slot(0).WriteText(text);
        out.Slot(1).WriteInt32(count);
    }
    void ReadFrom(const RecordReader& in) {
        if (auto r = in.Slot(0)) text = r->ReadText();
        if (auto r = in.Slot(1)) count = r->ReadInt32();
    }
};

constexpr const char* Key = "k3yOfThirtyTwoCharactersExactly0";
constexpr const char* Iv = "SixteenCharsIV00";

class SaveManagerTest : public ::testing::Test {
protected:
    // The folder is removed and not made again, so a first save also has to create it.
    void SetUp() override {
        folder = fs::temp_directory_path() / fmt::format("korvamel-savestore-{}", ::getpid());
        fs::remove_all(folder);
        controller = std::make_shared<SaveController_Standalone>(folder);
        store.Initialize("Korvamelo", "User", controller);
    }
    // The scheduler is cleared before the folder goes, and while the store and controller still
    // exist.
    void TearDown() override {
        engine::TaskScheduler::DestroyAll();
        fs::remove_all(folder);
    }

    fs::path File() const { return folder / "User.sav"; }

    static std::shared_ptr<Note> MakeNote(std::string text, int32_t count) {
        return std::make_shared<Note>(Note{std::move(text), count});
    }

    fs::path folder;
    std::shared_ptr<SaveController_Standalone> controller;
    SaveManager store;
};

TEST_F(SaveManagerTest, SavesAndLoadsThroughTheEncryptedFile) {
    EXPECT_EQ(controller->FILE_PATH(), File());
    testing::LogCapture log;
    Await(store.SaveAsync(MakeNote("焼き鳥", 3), Key, Iv));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Save Async Start"));
    EXPECT_FALSE(store.IsSaving());

    std::optional<Bytes> file = ReadFileContent(File());
    ASSERT_TRUE(file);
    // Encoding and encryption give the same bytes for the same note, key and iv, so the file can
    // be compared whole.
    EXPECT_EQ(*file, EncryptAes(Serialize(Note{"焼き鳥", 3}), Key, Iv));

    std::shared_ptr<Note> back = Await(store.LoadAsync<Note>(Key, Iv));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "焼き鳥");
    EXPECT_EQ(back->count, 3);
    EXPECT_TRUE(log.Has(LogLevel::Info, "SaveData Load Finish"));
}

// An empty key turns encryption off, even when an iv is given as here.
TEST_F(SaveManagerTest, WithoutAKeyTheBytesAreStoredAsTheyAre) {
    Await(store.SaveAsync(MakeNote("plain", 1), "", Iv));
    EXPECT_EQ(ReadFileContent(File()), Serialize(Note{"plain", 1}));
    std::shared_ptr<Note> back = Await(store.LoadAsync<Note>("", ""));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "plain");
}

TEST_F(SaveManagerTest, SavesRunOneAtATimeAndWriteTheDataAsItIsWhenTheirTurnComes) {
    auto first = MakeNote("first", 1), second = MakeNote("second", 2);
    engine::Task<> a = store.SaveAsync(first, Key, Iv);
    engine::Task<> b = store.SaveAsync(second, Key, Iv);
    EXPECT_TRUE(store.IsSaving());
    // The store holds the shared note and serializes it only when its turn comes, so 22 and not 2
    // reaches the file. A caller that needs the earlier state has to save a copy.
    second->count = 22;  // changed while its save waits
    RunUntilDone(b);
    EXPECT_TRUE(a.IsDone());
    EXPECT_FALSE(a.IsFaulted() || b.IsFaulted());
    std::shared_ptr<Note> back = Await(store.LoadAsync<Note>(Key, Iv));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "second");
    EXPECT_EQ(back->count, 22);
}

TEST_F(SaveManagerTest, NothingStoredLoadsAsNothingWithoutALine) {
    testing::LogCapture log;
    auto missing = Await(store.LoadWithStatusAsync<Note>(Key, Iv));
    EXPECT_EQ(missing.status, SaveLoadStatus::Missing);
    // An empty file counts as nothing stored. It has to be caught before decryption, which throws
    // on empty input.
    ReplaceFileContent(File(), Bytes{});
    EXPECT_EQ(Await(store.LoadAsync<Note>(Key, Iv)), nullptr);
    EXPECT_FALSE(log.Has(LogLevel::Info, "SaveData Load Finish"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(SaveManagerTest, DamagedOrWronglyKeyedFilesFailTheLoadAndStayAsTheyAre) {
    Await(store.SaveAsync(MakeNote("kept", 5), Key, Iv));
    Bytes good = *ReadFileContent(File());

    // Five bytes fewer leave no whole number of cipher blocks.
    Bytes truncated(good.begin(), good.end() - 5);
    ReplaceFileContent(File(), truncated);
    EXPECT_THROW(Await(store.LoadAsync<Note>(Key, Iv)), SaveCryptoError);
    EXPECT_EQ(ReadFileContent(File()), truncated);

    ReplaceFileContent(File(), good);
    // This key has the right length, so the failure comes from decrypting; the short iv below
    // fails on its size. Neither load touches the file.
    EXPECT_THROW(Await(store.LoadAsync<Note>("other key of thirty-two chars!!!", Iv)), SaveCryptoError);
    EXPECT_THROW(Await(store.LoadAsync<Note>(Key, "short")), SaveCryptoError);
    EXPECT_EQ(ReadFileContent(File()), good);
}

TEST_F(SaveManagerTest, ContentThatIsNotSaveDataLoadsAsNothingWithAWarning) {
    // Properly encrypted, so decryption passes and the record fails: it claims 2 slots of 40 bytes
    // with a single byte behind them. This is a status and a warning, not an exception.
    Bytes garbage = EncryptAes(Bytes{2, 40, 40, 1}, Key, Iv);
    ReplaceFileContent(File(), garbage);
    testing::LogCapture log;
    auto result = Await(store.LoadWithStatusAsync<Note>(Key, Iv));
    EXPECT_EQ(result.status, SaveLoadStatus::Unreadable);
    EXPECT_FALSE(result.data);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Savedata Deserialize Failed"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "SaveData Load Finish"));
    EXPECT_EQ(ReadFileContent(File()), garbage);
}

TEST_F(SaveManagerTest, TheStartUpKeepsAnUnreadableFileAsideAndGoesOn) {
    // The two contents fail at different stages: the first as a record, the second in decryption,
    // since 37 is no multiple of 16. The start-up treats both alike.
    for (Bytes content : {EncryptAes(Bytes{2, 40, 40, 1}, Key, Iv), Bytes(37, 0xAB)}) {
        ReplaceFileContent(File(), content);
        testing::LogCapture log;
        std::vector<std::string> errors;
        int id = engine::Log::AddListener([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        EXPECT_EQ(Await(store.LoadKeepingUnreadableAsync<Note>(Key, Iv)), nullptr);
        // Removed ahead of the ASSERT lines, which can leave the test while the listener still
        // refers to errors.
        engine::Log::RemoveListener(id);
        EXPECT_FALSE(fs::exists(File()));

        ASSERT_EQ(errors.size(), 1u);
        std::smatch kept;
        // The path is read out of the error line up to the first blank, so the wording "kept as"
        // and a temporary folder without blanks matter here.
        ASSERT_TRUE(std::regex_search(errors[0], kept, std::regex("kept as (\\S+)"))) << errors[0];
        EXPECT_EQ(ReadFileContent(kept[1].str()), content);

        // The next save writes a new file and leaves the kept one alone.
        Await(store.SaveAsync(MakeNote("fresh", 0), Key, Iv));
        EXPECT_EQ(ReadFileContent(kept[1].str()), content);
        fs::remove(File());
    }
    // A readable file loads as usual and stays.
    Await(store.SaveAsync(MakeNote("good", 9), Key, Iv));
    std::shared_ptr<Note> good = Await(store.LoadKeepingUnreadableAsync<Note>(Key, Iv));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->count, 9);
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(SaveManagerTest, AFailedSaveReportsItsErrorAndFreesTheStore) {
    // Needed because create_directory makes one level only and SetUp leaves no folder.
    fs::create_directories(folder);
    fs::create_directory(folder / "User.sav.tmp");  // nowhere to write
    engine::Task<> failing = store.SaveAsync(MakeNote("lost", 1), Key, Iv);
    // RunUntilDone and not Await, so that the task is kept and its error comes out at Result,
    // inside the EXPECT_THROW.
    RunUntilDone(failing);
    EXPECT_THROW(failing.Result(), std::system_error);
    EXPECT_FALSE(store.IsSaving());

    // The temporary name is still blocked, yet the error is the key's: encryption comes before the
    // write.
    engine::Task<> badKey = store.SaveAsync(MakeNote("x", 1), "too short", Iv);
    RunUntilDone(badKey);
    EXPECT_THROW(badKey.Result(), SaveCryptoError);

    fs::remove(folder / "User.sav.tmp");
    // Works only if both failures gave up their turn; otherwise this save would wait until Await
    // runs out of time.
    Await(store.SaveAsync(MakeNote("next", 2), Key, Iv));
    EXPECT_EQ(Await(store.LoadAsync<Note>(Key, Iv))->text, "next");
}

TEST_F(SaveManagerTest, ExitWaitsForTheWriteUnderWayAndWritesTheNewestWaitingSave) {
    // Two megabytes give the first write some length. The other two saves queue behind it.
    engine::Task<> running = store.SaveAsync(MakeNote(std::string(2 << 20, 'a'), 1), Key, Iv);
    auto waiting = MakeNote("waiting", 2), newest = MakeNote("newest", 3);
    engine::Task<> second = store.SaveAsync(waiting, Key, Iv);
    engine::Task<> third = store.SaveAsync(newest, Key, Iv);
    newest->count = 33;

    // Waits for the running write, then writes the newest waiting note with its current count, 33.
    // The second save is skipped, since the third would replace it anyway.
    store.FinishBeforeExit();  // no frame has run: the first write is still in the background
    std::optional<Bytes> file = ReadFileContent(File());
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, EncryptAes(Serialize(Note{"newest", 33}), Key, Iv));

    // If frames run on after all, the waiting saves end without writing again.
    RunUntilDone(third);
    RunUntilDone(second);
    RunUntilDone(running);
    EXPECT_FALSE(running.IsFaulted() || second.IsFaulted() || third.IsFaulted());
    // Equal to the content read right after the exit call, so neither late save wrote its own note
    // over it.
    EXPECT_EQ(ReadFileContent(File()), file);
}

TEST_F(SaveManagerTest, NicknamesAreFourDigitsBelow9999) {
    std::regex form("USER_[0-9]{4}");
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        std::string name = store.GetNickName();
        ASSERT_TRUE(std::regex_match(name, form)) << name;
        // The digits start after the five characters of "USER_".
        int number = std::stoi(name.substr(5));
        ASSERT_GE(number, 1000);
        ASSERT_LE(number, 9998);
        // About a hundred numbers lie in each of the two end ranges. With even odds, 20000 draws
        // hit each some 200 times, so a miss points to a narrowed range and not to chance.
        sawLow = sawLow || number < 1100;
        sawHigh = sawHigh || number > 9900;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
}  // namespace qz::save
