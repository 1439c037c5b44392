// The game's save file through a kill or a full disk at every step of a save: the next start reads the
// old save or the new one, whole, and never puts it aside as unreadable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "foundation/save/SaveCodec.h"
#include "foundation/save/SaveController_Standalone.h"
#include "foundation/save/SaveFile.h"
#include "foundation/save/SaveManager.h"
#include "shell/app/DeviceIdentity.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/save/SaveEncryption.h"
#include "tests/foundation/save/FrameTasks.h"

namespace qz::save {
namespace {

namespace fs = std::filesystem;
using testing::Await;
using testing::RunUntilDone;
constexpr std::string_view Key = SaveEncryption::DefaultKey;
constexpr std::string_view Iv = SaveEncryption::DefaultIv;
// Each system write takes at most this much, so that a save has several write steps.
constexpr size_t Piece = 16;

std::shared_ptr<SaveDataContainer> Data(const std::string& name, int language) {
    auto data = std::make_shared<SaveDataContainer>();
    data->Format();
    data->settings->playerName = name;
    data->settings->language = language;
    return data;
}

class SaveDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / fmt::format("korvamel-durable-{}", ::getpid());
        fs::remove_all(folder);
        controller = std::make_shared<SaveController_Standalone>(folder);
        store.Initialize("Korvamelo", "User", controller);
        Await(store.SaveAsync(oldData, std::string(Key), std::string(Iv)));
    }
    void TearDown() override {
        SetWriteFaults({});
        engine::TaskScheduler::DestroyAll();
        fs::remove_all(folder);
    }

    // What the next start finds, read as the start-up reads it (an unreadable file would be put aside).
    std::string NextStartName() {
        SaveManager next;
        next.Initialize("Korvamelo", "User", std::make_shared<SaveController_Standalone>(folder));
        std::shared_ptr<SaveDataContainer> loaded =
            Await(next.LoadKeepingUnreadableAsync<SaveDataContainer>(std::string(Key), std::string(Iv)));
        if (!loaded || !loaded->settings || !loaded->settings->playerName) return "(nothing)";
        return *loaded->settings->playerName;
    }

    // No file beside the save but, after a kill, the temporary one.
    void ExpectNothingPutAside() {
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "User.sav" || name == "User.sav.tmp") << name;
        }
    }

    // The steps of one save of the new data, in order.
    std::vector<WriteStep> StepsOfASave() {
        fs::path other = folder / "steps";
        std::vector<WriteStep> steps;
        SetWriteFaults([&](WriteStep step, size_t& size) {
            steps.push_back(step);
            size = std::min(size, Piece);
            return 0;
        });
        ReplaceFileContent(other / "User.sav", EncodeSave(*newData, Key, Iv));
        SetWriteFaults({});
        fs::remove_all(other);
        return steps;
    }

    fs::path folder;
    std::shared_ptr<SaveController_Standalone> controller;
    SaveManager store;
    std::shared_ptr<SaveDataContainer> oldData = Data("Old Grill", 1);
    std::shared_ptr<SaveDataContainer> newData = Data("New Grill", 2);
};

TEST_F(SaveDurabilityTest, AKillAtAnyStepOfASaveLeavesTheOldSaveOrTheNewOne) {
    const std::vector<WriteStep> steps = StepsOfASave();
    ASSERT_GT(std::count(steps.begin(), steps.end(), WriteStep::Write), 3);
    const std::vector<uint8_t> bytes = EncodeSave(*newData, Key, Iv);
    bool renamed = false;
    // Killed before step k runs, for every k; and once more after the last.
    for (size_t k = 0; k <= steps.size(); ++k) {
        SCOPED_TRACE(fmt::format("killed before step {} of {}", k, steps.size()));
        pid_t child = ::fork();
        if (child == 0) {
            size_t seen = 0;
            SetWriteFaults([&](WriteStep, size_t& size) {
                if (seen++ == k) ::raise(SIGKILL);
                size = std::min(size, Piece);
                return 0;
            });
            SaveController_Standalone own(folder);
            own.Initialize("Korvamelo", "User");
            own.Save(bytes);
            ::raise(SIGKILL);  // after the save: killed all the same, before any clean exit
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (k > 0 && steps[k - 1] == WriteStep::Rename) renamed = true;
        EXPECT_EQ(NextStartName(), renamed ? "New Grill" : "Old Grill");
        ExpectNothingPutAside();
        // Back to the old save for the next round.
        ReplaceFileContent(controller->FILE_PATH(), EncodeSave(*oldData, Key, Iv));
    }
    EXPECT_TRUE(renamed);

    // A stale temporary file does not stand in the way of the next save.
    Await(store.SaveAsync(newData, std::string(Key), std::string(Iv)));
    EXPECT_EQ(NextStartName(), "New Grill");
}

TEST_F(SaveDurabilityTest, AFullDiskAtAnyStepFailsTheSaveAndKeepsTheOldOne) {
    const std::vector<WriteStep> steps = StepsOfASave();
    for (size_t k = 0; k < steps.size(); ++k) {
        // A write that is cut short and then refused, as a filling disk does, or a step refused outright.
        for (bool shortFirst : {false, true}) {
            if (shortFirst && steps[k] != WriteStep::Write) continue;
            SCOPED_TRACE(fmt::format("the disk is full at step {} of {}{}", k, steps.size(),
                                     shortFirst ? ", after a short write" : ""));
            size_t seen = 0;
            SetWriteFaults([&](WriteStep, size_t& size) {
                size_t now = seen++;
                size = std::min(size, Piece);
                if (shortFirst && now + 1 == k) size = Piece / 3;
                return now == k ? ENOSPC : 0;
            });
            engine::Task<> save = store.SaveAsync(newData, std::string(Key), std::string(Iv));
            RunUntilDone(save);
            SetWriteFaults({});
            if (steps[k] == WriteStep::SyncFolder) {
                // The new file has its name already: the save has happened.
                EXPECT_FALSE(save.IsFaulted());
                EXPECT_EQ(NextStartName(), "New Grill");
            } else {
                ASSERT_TRUE(save.IsFaulted());
                try {
                    save.Result();
                } catch (const std::system_error& error) {
                    EXPECT_EQ(error.code().value(), ENOSPC) << error.what();
                }
                EXPECT_FALSE(store.IsSaving());
                EXPECT_EQ(NextStartName(), "Old Grill");
                EXPECT_FALSE(fs::exists(folder / "User.sav.tmp")) << "the failed write was not cleared";
            }
            ExpectNothingPutAside();
            // Once there is room again, the same data saves.
            Await(store.SaveAsync(newData, std::string(Key), std::string(Iv)));
            EXPECT_EQ(NextStartName(), "New Grill");
            Await(store.SaveAsync(oldData, std::string(Key), std::string(Iv)));
        }
    }
}

// The kernel's own limit on a file's size: the write stops part-way, as on a disk with no room left.
TEST_F(SaveDurabilityTest, AFileSizeLimitPartWayThroughASaveKeepsTheOldOne) {
    std::shared_ptr<SaveDataContainer> big = Data(std::string(4000, 'x'), 3);
    const std::vector<uint8_t> bytes = EncodeSave(*big, Key, Iv);
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
        rlimit limit{bytes.size() / 2, bytes.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SaveController_Standalone own(folder);
        own.Initialize("Korvamelo", "User");
        try {
            own.Save(bytes);
        } catch (const std::system_error& error) {
            ::_exit(error.code().value() == EFBIG ? 3 : 4);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the save did not fail with the size limit";
    EXPECT_EQ(NextStartName(), "Old Grill");
    EXPECT_FALSE(fs::exists(folder / "User.sav.tmp"));
    ExpectNothingPutAside();
}

// A real disk that fills up: a small memory file system, mounted where only a child process sees it, is
// filled to the last byte around the old save. The new save, larger than the room left, fails and the old
// one stays whole; a save written over the old file would have torn it. Skipped where the process may
// not mount file systems.
TEST_F(SaveDurabilityTest, ARealFullDiskFailsTheSaveAndKeepsTheOldOne) {
    const fs::path disk = folder / "disk";
    fs::create_directories(disk);
    const std::vector<uint8_t> before = EncodeSave(*oldData, Key, Iv);
    const std::vector<uint8_t> after = EncodeSave(*Data(std::string(12000, 'x'), 3), Key, Iv);
    ASSERT_GT(after.size(), before.size() + 8192);  // more than the room a rewrite in place would free
    // The child's findings, as its exit status.
    enum Outcome {
        Kept = 0,
        NoMount = 10,
        NotFilled,
        SaveGotThrough,
        WrongError,
        OldChanged,
        TempLeft,
        RoomAgainFailed
    };
    pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(NoMount);
        SaveController_Standalone own(disk);
        own.Initialize("Korvamelo", "User");
        own.Save(before);
        // Every byte that is left goes to another file.
        {
            const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const std::vector<uint8_t> chunk(512, 0);
            while (::write(filler, chunk.data(), chunk.size()) > 0) {
            }
            while (::write(filler, chunk.data(), 1) > 0) {
            }
            const bool full = errno == ENOSPC;
            ::close(filler);
            if (!full) ::_exit(NotFilled);
        }
        int outcome = SaveGotThrough;
        try {
            own.Save(after);
        } catch (const std::system_error& error) {
            outcome = error.code().value() == ENOSPC ? Kept : WrongError;
        }
        if (outcome != Kept) ::_exit(outcome);
        if (ReadFileContent(disk / "User.sav") != before) ::_exit(OldChanged);
        if (fs::exists(disk / "User.sav.tmp")) ::_exit(TempLeft);
        // With room again, the same save goes through.
        fs::remove(disk / "filler");
        try {
            own.Save(after);
        } catch (const std::system_error&) {
            ::_exit(RoomAgainFailed);
        }
        ::_exit(ReadFileContent(disk / "User.sav") == after ? Kept : RoomAgainFailed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int outcome = WEXITSTATUS(status);
    if (outcome == NoMount) GTEST_SKIP() << "this process may not mount a file system of its own";
    EXPECT_NE(outcome, NotFilled) << "the disk did not fill up";
    EXPECT_NE(outcome, SaveGotThrough) << "a save larger than the room left did not fail";
    EXPECT_NE(outcome, WrongError) << "the save failed, but not for want of room";
    EXPECT_NE(outcome, OldChanged) << "the old save is not whole";
    EXPECT_NE(outcome, TempLeft) << "the failed write was not cleared";
    EXPECT_NE(outcome, RoomAgainFailed) << "the save did not go through once there was room";
    EXPECT_EQ(outcome, Kept);
}

// The player's credential lives in its own file: kept across starts, and a damaged file is put aside,
// never written over.
TEST_F(SaveDurabilityTest, TheDeviceIdIsKeptAndADamagedOneIsPutAside) {
    const std::string id = DeviceIdentity::LoadOrCreate(folder);
    EXPECT_EQ(DeviceIdentity::LoadOrCreate(folder), id);
    const fs::path file = folder / DeviceIdentity::FileName;
    ReplaceFileContent(file, std::vector<uint8_t>{'n', 'o', 't', '\n'});
    const std::string fresh = DeviceIdentity::LoadOrCreate(folder);
    EXPECT_NE(fresh, id);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("device-id-unreadable-")) {
            ++aside;
            EXPECT_EQ(ReadFileContent(entry.path()), (std::vector<uint8_t>{'n', 'o', 't', '\n'}));
        }
    EXPECT_EQ(aside, 1);
    EXPECT_FALSE(fs::exists(folder / "device-id.tmp"));
}

}  // namespace
}  // namespace qz::save
