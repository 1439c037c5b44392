/*
 * Guards a folder with flock on a file in it. The lock lives as long as the open descriptor that
 * the object owns, so a lock file left on disk does not by itself mean the folder is taken.
 */
#include "server/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace qz::server {

std::optional<FolderLock> FolderLock::TryTake(const std::filesystem::path& folder, std::string& error,
                                              const std::string& name) {
    std::error_code ec;
    // A failure here is not reported at once: the open below then fails and gives the reason.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path file = folder / name;
    // Opened without O_TRUNC, since the file may hold the process id of the current holder, which
    // is read below.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = fmt::format("cannot open {}: {}", file.string(), std::strerror(errno));
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char holder[32] = {};
        ssize_t size = ::pread(fd, holder, sizeof holder - 1, 0);
        std::string pid = size > 0 ? std::string(holder, size_t(size)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        error = pid.empty() ? fmt::format("{} is in use by another process", folder.string())
                            : fmt::format("{} is in use by another process (pid {})", folder.string(), pid);
        ::close(fd);
        return std::nullopt;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // Only the holder of the lock gets here to write. The id merely serves the error message, so
    // failing to store it leaves the lock in force.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        engine::Log::Warning("cannot write the process id into {}", file.string());
    }
    return FolderLock(fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd(other.fd) {
    // Without this, the destructor of `other` would close the descriptor and end the lock.
    other.fd = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    // Assigning to itself would otherwise close the very descriptor it keeps.
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);
}

}  // namespace qz::server
