#include "foundation/save/SaveFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <system_error>

namespace qz::save {
namespace {

[[noreturn]] void Fail(int error, std::string_view what, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), fmt::format("{} {}", what, path.string()));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Release() {
        int taken = fd;
        fd = -1;
        return taken;
    }
};

std::mutex faultsMutex;
WriteFaults faults;

// The stand-in's answer for a step: 0 to go on, else the error to fail with.
int Fault(WriteStep step, size_t& size) {
    WriteFaults current;
    {
        std::lock_guard lock(faultsMutex);
        if (!faults) return 0;
        current = faults;
    }
    return current(step, size);
}

int Fault(WriteStep step) {
    size_t none = 0;
    return Fault(step, none);
}

void SyncFolder(const std::filesystem::path& folder) {
    if (Fault(WriteStep::SyncFolder) != 0) return;
    Descriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // Makes the rename itself durable; not every file system allows it. Whether it does or not, the
    // folder now names either the old file or the new one, both whole.
    if (dir.fd >= 0) ::fsync(dir.fd);
}

}  // namespace

void SetWriteFaults(WriteFaults standIn) {
    std::lock_guard lock(faultsMutex);
    faults = std::move(standIn);
}

void ReplaceFileContent(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode) {
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) Fail(error.value(), "cannot create the folder of", path);
    }

    // The new content goes to a temporary file beside the target and is flushed to the disk before it
    // takes the target's name, so the name always stands for one whole version.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    if (int error = Fault(WriteStep::Create)) Fail(error, "cannot create", temporary);
    Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)};
    if (file.fd < 0) Fail(errno, "cannot create", temporary);

    auto discard = [&](int error, std::string_view what) {
        ::close(file.Release());
        ::unlink(temporary.c_str());
        Fail(error, what, temporary);
    };
    size_t written = 0;
    while (written < bytes.size()) {
        size_t size = bytes.size() - written;
        if (int error = Fault(WriteStep::Write, size)) discard(error, "cannot write");
        ssize_t step = ::write(file.fd, bytes.data() + written, std::min(size, bytes.size() - written));
        if (step < 0 && errno == EINTR) continue;
        if (step < 0) discard(errno, "cannot write");
        if (step == 0) discard(ENOSPC, "cannot write");  // no progress: the disk takes no more
        written += static_cast<size_t>(step);
    }
    if (int error = Fault(WriteStep::Flush)) discard(error, "cannot flush");
    if (::fsync(file.fd) != 0) discard(errno, "cannot flush");
    if (int error = Fault(WriteStep::Close)) discard(error, "cannot close");
    if (::close(file.Release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        Fail(error, "cannot close", temporary);
    }

    int renameFault = Fault(WriteStep::Rename);
    if (renameFault != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = renameFault != 0 ? renameFault : errno;
        ::unlink(temporary.c_str());
        Fail(error, "cannot replace", path);
    }
    SyncFolder(folder);
}

std::optional<std::vector<uint8_t>> ReadFileContent(const std::filesystem::path& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail(errno, "cannot open", path);
    }
    std::vector<uint8_t> content;
    uint8_t buffer[16384];
    for (;;) {
        ssize_t step = ::read(file.fd, buffer, sizeof buffer);
        if (step < 0 && errno == EINTR) continue;
        if (step < 0) Fail(errno, "cannot read", path);
        if (step == 0) break;
        content.insert(content.end(), buffer, buffer + step);
    }
    return content;
}

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view reason) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string stem = fmt::format("{}-{}-{}", path.stem().string(), reason, stamp);

    for (int attempt = 1;; ++attempt) {
        std::string name = attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt);
        std::filesystem::path target = path.parent_path() / (name + path.extension().string());
        // link() refuses an existing name, so another file is never replaced; then the old name goes.
        if (::link(path.c_str(), target.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) Fail(errno, "cannot remove", path);
            SyncFolder(path.parent_path());
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EXDEV || errno == ENOTSUP) {
            // A file system without hard links: rename after checking the name is free.
            if (std::filesystem::exists(target, error)) continue;
            if (::rename(path.c_str(), target.c_str()) != 0) Fail(errno, "cannot move aside", path);
            return target;
        }
        Fail(errno, "cannot move aside", path);
    }
}

}  // namespace qz::save
