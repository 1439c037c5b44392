/*
 * Keeps avatar files on disk under the SHA-256 of their content and checks them against that name
 * again on lookup. New content enters through a temporary file in the same folder: CreateTempPath
 * picks the name, ImportFile or another caller fills it, and CompleteTempFile checks size and
 * digest before renaming it to its stored name. Digests are brought to lower case first, so that
 * file names and the pin table agree. Pruning follows a successful store and goes by modification
 * time, which lookups and stores refresh.
 */
#include "online/avatars/AvatarShareCache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace qz::network::avatarshare {
namespace fs = std::filesystem;
namespace {

// Relative to the working directory until SetDataFolder replaces it.
fs::path dataFolder = ".";

// Keyed by lower-case digest. An entry exists only while its count is at least 1, which is why
// IsPinned and Prune test for presence and don't look at the number.
std::map<std::string, int>& PinCounts() {
    static std::map<std::string, int> pins;
    return pins;
}

// The file's recency for pruning: kept as its modification time, which the cache sets itself on every
// store and successful lookup, so that no file system's access-time policy matters.
void Touch(const fs::path& file) {
    // A failure here is ignored on purpose: the file merely looks older to Prune, and the lookup
    // or store still succeeds.
    std::error_code ignored;
    fs::last_write_time(file, fs::file_time_type::clock::now(), ignored);
}

// Turns the error code into an exception, so that callers handle a failed size query in the same
// catch as a failed digest.
int64_t SizeOf(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    if (error) throw std::runtime_error(error.message());
    return static_cast<int64_t>(size);
}

}  // namespace

void AvatarShareCache::SetDataFolder(fs::path folder) {
    dataFolder = std::move(folder);
}

fs::path AvatarShareCache::CacheDirectory() {
    return dataFolder / "Cache" / "AvatarShare";
}

// 64 hex digits stand for the 32 bytes of a digest. Separators and dots are refused, so an
// accepted text can become a file name without leading into another folder.
bool AvatarShareCache::IsValidSha256(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::optional<std::string> AvatarShareCache::NormalizeSha256(std::string_view text) {
    if (!IsValidSha256(text)) return std::nullopt;
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return lower;
}

std::string AvatarShareCache::ToHex(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // High half first: the byte 0xAF gives "af".
    for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

std::string AvatarShareCache::ComputeSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::vector<char> buffer(1 << 16);
    // The last, partly filled read sets the stream's fail state but still reports its byte count,
    // so those bytes are hashed before the loop ends. An empty file yields the digest of no data.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end also sets the fail bit, so the bad bit alone tells a real read error from a
    // normal end.
    if (in.bad()) throw std::runtime_error("cannot read " + file.string());
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return ToHex({digest, length});
}

bool AvatarShareCache::TryEnsureDirectory() {
    std::error_code error;
    fs::create_directories(CacheDirectory(), error);
    if (error) {
        engine::Log::Warning("[AvatarShareCache] キャッシュフォルダを作成できません: {}", error.message());
        return false;
    }
    return true;
}

// Hashes the whole file on each lookup that finds one, so a hit costs a full read. `path` is
// written only on success.
bool AvatarShareCache::TryGetPath(std::string_view sha256, fs::path& path, int64_t expectedSize) {
    std::optional<std::string> digest = NormalizeSha256(sha256);
    if (!digest || !TryEnsureDirectory()) return false;
    fs::path candidate = CacheDirectory() / (*digest + ".vrm");
    std::error_code error;
    if (!fs::exists(candidate, error)) return false;
    try {
        // Content that no longer matches its name is useless and is deleted, so a later transfer
        // can store it afresh. A wrong size below only refuses, because there the content is right
        // and the caller's expectation is not.
        if (ComputeSha256(candidate) != *digest) {
            fs::remove(candidate, error);
            return false;
        }
        if (expectedSize >= 0 && SizeOf(candidate) != expectedSize) return false;
    } catch (const std::exception& e) {
        engine::Log::Warning("[AvatarShareCache] キャッシュ検証に失敗しました: {}", e.what());
        return false;
    }
    Touch(candidate);
    path = candidate;
    return true;
}

// Picks a name without creating the file. The name lies in the cache folder so that the final
// rename stays within one folder, and its ".tmp" ending keeps it out of Prune, which counts ".vrm"
// files.
std::optional<fs::path> AvatarShareCache::CreateTempPath() {
    if (!TryEnsureDirectory()) return std::nullopt;
    std::random_device device;
    std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
    uint8_t bytes[16];
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return CacheDirectory() / (ToHex(bytes) + ".tmp");
}

void AvatarShareCache::DeleteTempFile(const fs::path& temp) {
    if (temp.empty()) return;
    std::error_code error;
    if (!fs::exists(temp, error)) return;
    // `remove` also returns false when the file has vanished since the check above; that isn't
    // worth a warning, so the error code decides.
    if (!fs::remove(temp, error) && error)
        engine::Log::Warning("[AvatarShareCache] tmp削除に失敗しました: {}", error.message());
}

// Takes over `temp`: it is renamed into place, or deleted when refused or when a good copy is
// already stored. `cachePath` is cleared first and stays empty on failure.
bool AvatarShareCache::CompleteTempFile(const fs::path& temp, std::string_view sha256, int64_t expectedSize,
                                        fs::path& cachePath) {
    cachePath.clear();
    std::optional<std::string> digest = NormalizeSha256(sha256);
    std::error_code error;
    if (!digest || !fs::exists(temp, error) || expectedSize < 1 || expectedSize > MaxFileBytes) {
        DeleteTempFile(temp);
        return false;
    }
    try {
        // The size is compared first because it is cheap; the digest needs the whole file read.
        if (SizeOf(temp) != expectedSize || ComputeSha256(temp) != *digest || !TryEnsureDirectory()) {
            DeleteTempFile(temp);
            return false;
        }
        fs::path target = CacheDirectory() / (*digest + ".vrm");
        if (fs::exists(target)) {
            // The same digest means the same content, so a stored copy that passes the check is
            // kept and the new one dropped. A copy that cannot be read counts as damaged and is
            // replaced.
            bool good = false;
            try {
                good = SizeOf(target) == expectedSize && ComputeSha256(target) == *digest;
            } catch (const std::exception&) {
            }
            if (good) {
                DeleteTempFile(temp);
            } else {
                fs::remove(target);
                fs::rename(temp, target);
            }
        } else {
            fs::rename(temp, target);
        }
        Touch(target);
        cachePath = target;
    } catch (const std::exception& e) {
        DeleteTempFile(temp);
        engine::Log::Warning("[AvatarShareCache] キャッシュ確定に失敗しました: {}", e.what());
        return false;
    }
    // The file just stored is never the one pruned away.
    Pin(*digest);
    // The file is already stored, so a failure to prune must not turn the result into a failure.
    try {
        Prune();
    } catch (...) {
    }
    // Pins are counted, so this takes back just the one added above: a file pinned twice elsewhere
    // goes from 2 to 3 and back to 2.
    Unpin(*digest);
    return true;
}

// Works on a copy, so `source` stays untouched and the bytes that are verified are the ones that
// get stored.
bool AvatarShareCache::ImportFile(const fs::path& source, std::string_view sha256, int64_t expectedSize,
                                  fs::path& cachePath) {
    std::error_code error;
    if (!fs::exists(source, error)) return false;
    std::optional<fs::path> temp = CreateTempPath();
    if (!temp) return false;
    try {
        // With `none`, an existing target is an error and is not overwritten.
        fs::copy_file(source, *temp, fs::copy_options::none);
    } catch (const std::exception& e) {
        DeleteTempFile(*temp);
        engine::Log::Warning("[AvatarShareCache] ファイル取込に失敗しました: {}", e.what());
        return false;
    }
    return CompleteTempFile(*temp, sha256, expectedSize, cachePath);
}

void AvatarShareCache::Pin(std::string_view sha256) {
    if (auto digest = NormalizeSha256(sha256)) ++PinCounts()[*digest];
}

// Balances Pin: a file pinned twice needs two calls before it can be pruned. A call without a
// matching Pin finds no entry and changes nothing, so a count cannot go negative.
void AvatarShareCache::Unpin(std::string_view sha256) {
    auto digest = NormalizeSha256(sha256);
    if (!digest) return;
    auto& pins = PinCounts();
    auto it = pins.find(*digest);
    if (it == pins.end()) return;
    if (--it->second < 1) pins.erase(it);
}

bool AvatarShareCache::IsPinned(std::string_view sha256) {
    auto digest = NormalizeSha256(sha256);
    return digest && PinCounts().contains(*digest);
}

void AvatarShareCache::Prune() {
    if (!TryEnsureDirectory()) return;
    try {
        struct Entry {
            fs::path path;
            fs::file_time_type time;
            int64_t size;
        };
        // The files are collected before the first removal, so the folder is not changed while it
        // is being iterated.
        std::vector<Entry> files;
        for (const auto& item : fs::directory_iterator(CacheDirectory()))
            if (item.is_regular_file() && item.path().extension() == ".vrm")
                files.push_back(
                    {item.path(), item.last_write_time(), static_cast<int64_t>(item.file_size())});
        std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
        int64_t total = 0;
        int count = static_cast<int>(files.size());
        for (const Entry& e : files) total += e.size;
        for (const Entry& e : files) {
            // Both limits must hold before it stops. With 18 small unpinned files the two oldest
            // go, and the third round ends the loop at 16.
            if (count <= MaxFiles && total <= MaxTotalBytes) break;
            std::string stem = e.path.stem().string();
            for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Pinned files are skipped but still count towards both limits, so the cache can stay
            // above them while many files are pinned.
            if (PinCounts().contains(stem)) continue;
            fs::remove(e.path);
            total -= e.size;
            --count;
        }
    } catch (const std::exception& e) {
        engine::Log::Warning("[AvatarShareCache] LRU整理に失敗しました: {}", e.what());
    }
}

}  // namespace qz::network::avatarshare
