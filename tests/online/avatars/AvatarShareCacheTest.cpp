/*
 * Checks a file cache that names its files by their SHA-256 digest. A file is first written under
 * a temporary path, then completed with the digest and size it should have, and after that found
 * by digest. The cache is static and works in the folder the fixture sets, so that folder is set
 * before a test and removed after it. Pins are counted and keep a file from being pruned.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "online/avatars/AvatarShareCache.h"

namespace qz::network::avatarshare {
namespace {

namespace fs = std::filesystem;

class AvatarShareCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("avatar-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        AvatarShareCache::SetDataFolder(folder);
        engine::Log::SetConsole(false);
    }
    void TearDown() override {
        engine::Log::SetConsole(true);
        fs::remove_all(folder);
    }
    // A temporary file of `size` bytes filled with `fill`, and its digest.
    std::pair<fs::path, std::string> Temp(size_t size, char fill) {
        fs::path temp = *AvatarShareCache::CreateTempPath();
        std::ofstream(temp, std::ios::binary) << std::string(size, fill);
        // The digest is read back from disk, which works because the stream above is already
        // closed.
        return {temp, AvatarShareCache::ComputeSha256(temp)};
    }
    // Takes a file through the normal path with its true digest and size, so what it returns is a
    // valid cache entry.
    fs::path Store(size_t size, char fill) {
        auto [temp, digest] = Temp(size, fill);
        fs::path stored;
        EXPECT_TRUE(AvatarShareCache::CompleteTempFile(temp, digest, static_cast<int64_t>(size), stored));
        return stored;
    }
    fs::path folder;
};

TEST_F(AvatarShareCacheTest, FilesAreStoredUnderTheirDigestAndFoundByAnyCase) {
    auto [temp, digest] = Temp(100, 'a');
    fs::path stored;
    ASSERT_TRUE(AvatarShareCache::CompleteTempFile(temp, digest, 100, stored));
    EXPECT_EQ(stored.filename(), digest + ".vrm");
    EXPECT_FALSE(fs::exists(temp));
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    fs::path found;
    EXPECT_TRUE(AvatarShareCache::TryGetPath(upper, found));
    EXPECT_EQ(found, stored);
    EXPECT_FALSE(AvatarShareCache::TryGetPath(digest.substr(1), found));  // 63 characters
    EXPECT_FALSE(AvatarShareCache::TryGetPath(digest, found, 99));        // wrong size: kept, not found
    EXPECT_TRUE(fs::exists(stored));
}

TEST_F(AvatarShareCacheTest, DamagedOrBadlySizedFilesAreRefusedAndNothingIsLeftBehind) {
    fs::path stored = Store(64, 'b');
    std::string digest = stored.stem().string();
    // Opening the file truncates it, so 8 new bytes stand under a name that still promises the old
    // content.
    std::ofstream(stored, std::ios::binary) << "tampered";
    fs::path found;
    EXPECT_FALSE(AvatarShareCache::TryGetPath(digest, found));
    EXPECT_FALSE(fs::exists(stored));  // dropped at first use
    // The digest is right in each round, so the stated size alone causes the refusal: zero, over
    // the limit, or 63 for a file of 64 bytes. Each round needs a new temporary file because a
    // refusal deletes it.
    for (int64_t size : {int64_t{0}, AvatarShareCache::MaxFileBytes + 1, int64_t{63}}) {
        auto [temp, d] = Temp(64, 'c');
        fs::path out;
        EXPECT_FALSE(AvatarShareCache::CompleteTempFile(temp, d, size, out)) << size;
        EXPECT_FALSE(fs::exists(temp));
    }
    auto [temp, d] = Temp(10, 'd');
    fs::path out;
    EXPECT_FALSE(AvatarShareCache::CompleteTempFile(temp, std::string(64, '0'), 10, out));  // wrong digest
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AvatarShareCacheTest, PruningDropsTheLeastRecentlyUsedUnpinnedFiles) {
    std::vector<fs::path> files;
    for (int i = 0; i < 16; ++i) {
        // A different fill byte gives each file its own digest; equal content would end up under
        // one name.
        files.push_back(Store(1 << 20, static_cast<char>('A' + i)));
        // Sets the age by hand: file 0 is 100 hours old and file 15 is 85, so a lower index means
        // longer unused.
        fs::last_write_time(files.back(), fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
    }
    AvatarShareCache::Pin(files[0].stem().string());
    AvatarShareCache::Pin(files[0].stem().string());
    AvatarShareCache::Unpin(files[0].stem().string());  // pinned twice, unpinned once: still pinned
    Store(1 << 20, 'z');                                // the seventeenth
    EXPECT_TRUE(fs::exists(files[0]));                  // pinned, though the oldest
    EXPECT_FALSE(fs::exists(files[1]));                 // the oldest unpinned one went
    EXPECT_TRUE(fs::exists(files[2]));
    // This matches the second Pin, so the count reaches zero and no pin is left for later tests.
    AvatarShareCache::Unpin(files[0].stem().string());
    EXPECT_FALSE(AvatarShareCache::IsPinned(files[0].stem().string()));
}

}  // namespace
}  // namespace qz::network::avatarshare
