// Holds a data folder for one process: a second process that asks for the same folder is told who holds
// it. The lock ends with the object or the process, however the process ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qz::server {

class FolderLock {
public:
    // Takes the lock file `name` in `folder` (made if missing). On failure, `error` says why, naming
    // the process that holds it when that is known.
    static std::optional<FolderLock> TryTake(const std::filesystem::path& folder, std::string& error,
                                             const std::string& name = "korvamel.lock");

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd(fd) {}
    int fd = -1;
};

}  // namespace qz::server
