// Whole-file reads and writes for the save file. A write goes to a temporary file beside the target,
// is flushed to the disk and then renamed over the target, so that a crash or a power cut at any moment
// leaves either the old content or the new one, never a torn file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qz::save {

// Throws std::system_error naming the path when the data cannot be written; the target is untouched
// then. The file gets `mode` (less the process's umask) when it is made.
void ReplaceFileContent(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        mode_t mode = 0644);

// The steps of a replacement, in their order. The write step comes once for each system write.
enum class WriteStep { Create, Write, Flush, Close, Rename, SyncFolder };

// Stands in for the system's answer at each step, so that tests can fail or stop a replacement at any
// of them. It is called before the step runs and answers 0 to let it run, or an errno value that the
// step then fails with as the system's own would. At a write it may lower `size`, and the system then
// writes only that much (a short write, as on a disk that is filling up).
using WriteFaults = std::function<int(WriteStep step, size_t& size)>;
// For the whole process; an empty function puts the system's own answers back.
void SetWriteFaults(WriteFaults faults);

// The whole content, or nothing when no file exists. A file that exists but cannot be read throws.
std::optional<std::vector<uint8_t>> ReadFileContent(const std::filesystem::path& path);

// Renames the file to a free name beside it that tells what happened ("User-unreadable-20260102-
// 030405.sav") and returns the new path; nothing when there was no file. Throws when the rename fails.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view reason);

}  // namespace qz::save
