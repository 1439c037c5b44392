#include "foundation/save/SaveFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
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

void SyncFolder(const std::filesystem::path& folder) {
    Descriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);  // makes the rename itself durable; not every file system allows it
}

}  // namespace

void ReplaceFileContent(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        const std::function<void()>& beforeRename) {
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) Fail(error.value(), "cannot create the folder of", path);
    }

    std::filesystem::path temporary = path;
    temporary += ".tmp";
    Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.fd < 0) Fail(errno, "cannot create", temporary);

    auto discard = [&](int error, std::string_view what) {
        ::close(file.Release());
        ::unlink(temporary.c_str());
        Fail(error, what, temporary);
    };
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t step = ::write(file.fd, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step < 0) discard(errno, "cannot write");
        written += static_cast<size_t>(step);
    }
    if (::fsync(file.fd) != 0) discard(errno, "cannot flush");
    if (::close(file.Release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        Fail(error, "cannot close", temporary);
    }

    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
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
