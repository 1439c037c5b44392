// Whole-file reads and writes for the save file. A write goes to a temporary file beside the target,
// is flushed to the disk and then renamed over the target, so that a crash or a power cut at any moment
// leaves either the old content or the new one, never a torn file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qz::save {

// Throws std::system_error naming the path when the data cannot be written; the target is untouched
// then. `beforeRename` runs after the temporary file is complete and flushed (tests stop there).
void ReplaceFileContent(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        const std::function<void()>& beforeRename = {});

// The whole content, or nothing when no file exists. A file that exists but cannot be read throws.
std::optional<std::vector<uint8_t>> ReadFileContent(const std::filesystem::path& path);

// Renames the file to a free name beside it that tells what happened ("User-unreadable-20260102-
// 030405.sav") and returns the new path; nothing when there was no file. Throws when the rename fails.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view reason);

}  // namespace qz::save
